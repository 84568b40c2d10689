/*
 * Keeps five numbers by key and hands them to the image tools, for one colour or a whole image.
 * The position in c_Keys is also the index into m_Values and the argument order in both Apply
 * methods, so all of these must change together.
 */
#include "ColorAdjustment.h"

#include "ImageTools.h"
#include "Util.h"

namespace
{
// In the order of CImageTools::ChangeColor's parameters.
const char* const c_Keys[] = {"hue", "saturation", "value", "brightness", "contrast"};

// The key's place in c_Keys; -1 for any other key.
int IndexOf(const wxString& key)
{
    for (int i = 0; i < 5; ++i)
        if (key.CmpNoCase(c_Keys[i]) == 0)
            return i;
    return -1;
}
} // namespace

bool CColorAdjustment::Set(const wxString& key, const wxString& value)
{
    const int index = IndexOf(key);
    // False lets the caller try the key elsewhere, as CElementBitmap::Set does.
    if (index < 0)
        return false;
    m_Values[index] = CUtil::ToDouble(value);
    return true;
}

bool CColorAdjustment::Get(const wxString& key, wxString& text) const
{
    const int index = IndexOf(key);
    if (index < 0)
        return false;
    text = CUtil::FromDouble(m_Values[index], 6);
    return true;
}

wxColour CColorAdjustment::Apply(const wxColour& colour) const
{
    return CImageTools::ChangeColor(colour, m_Values[0], m_Values[1], m_Values[2], m_Values[3], m_Values[4]);
}

void CColorAdjustment::Apply(wxImage& image) const
{
    CImageTools::ChangeImage(image, m_Values[0], m_Values[1], m_Values[2], m_Values[3], m_Values[4]);
}
