/*
 * Turns an image file into the frames of a skin element, on the first request rather than when the
 * attributes are set. GetBitmap calls Load, which resolves the language in the location, decodes
 * the image, applies opacity and colour adjustments, and lets CutFrames split, premultiply and
 * rotate it. The element owns the frames and keeps them until an attribute changes, which drops
 * them for a new load. A failed load is remembered, so painting does not go back to the file each
 * time.
 */
#include "ElementBitmap.h"

#include "Config.h"
#include "CoreServices.h"
#include "ImageTools.h"
#include "Log.h"
#include "Util.h"

#include <wx/filesys.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/rawbmp.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{
const wchar_t* W(const wxString& text)
{
    return static_cast<const wchar_t*>(text.wc_str());
}

// Both the placeholder and its percent-encoded form, which it takes inside
// an encoded location.
bool HasLanguagePlaceholder(const wxString& location)
{
    return location.Contains("%L") || location.Contains("%25L");
}

wxString ReplaceLanguage(const wxString& location, const wxString& language)
{
    wxString result = location;
    result.Replace("%25L", language);
    result.Replace("%L", language);
    return result;
}

bool CanOpen(const wxString& location)
{
    // Probing for a file that is not there is normal here, so the toolkit's messages are held back
    // while this object lives.
    wxLogNull quiet;
    wxFileSystem fs;
    std::unique_ptr<wxFSFile> file(fs.OpenFile(location, wxFS_READ));
    return file != nullptr;
}

// The configured language wins over the locale. The result is a language name as used in file
// names, such as "Chinese (Traditional)", and is empty when there is neither a setting nor a
// locale.
wxString GetLanguageName()
{
    const CConfig* config = GetCoreConfig();
    if (config && !config->m_SkinLanguage.m_Value.empty())
        return config->m_SkinLanguage.m_Value;
    const wxLocale* locale = wxGetLocale();
    if (!locale)
        return wxEmptyString;
    const wxString canonical = locale->GetCanonicalName();
    if (canonical == "zh_TW")
        return "Chinese (Traditional)";
    if (canonical == "zh_CN")
        return "Chinese (Simplified)";
    const wxString name = wxLocale::GetLanguageName(locale->GetLanguage());
    return name.empty() ? locale->GetName() : name;
}

// A program bitmap (premultiplied) from a straight-colour image.
wxBitmap* ToProgramBitmap(const wxImage& image)
{
    // Opacity and colour changes work on straight colours, so they must be finished on the image
    // before this step, and premultiplying must happen only once.
    wxBitmap* bitmap = new wxBitmap(image, 32);
    CImageTools::PreMultiplyAlpha(*bitmap);
    return bitmap;
}
} // namespace

CElementBitmap::CElementBitmap(const wxString& id) : CElement(id) {}

CElementBitmap::~CElementBitmap()
{
    ClearFrames();
}

// Pointers handed out by GetBitmap end here. Clearing the failure mark allows a new attempt at
// loading.
void CElementBitmap::ClearFrames()
{
    for (wxBitmap* bitmap : m_Frames)
        delete bitmap;
    m_Frames.clear();
    m_LoadFailed = false;
}

void CElementBitmap::Set(const wxString& key, const wxString& value)
{
    if (key.CmpNoCase("file") == 0)
        m_File = value;
    else if (key.CmpNoCase("opacity") == 0)
        m_Opacity = ToWhole(value);
    else if (key.CmpNoCase("frames") == 0)
        m_FrameCount = ToWhole(value);
    else if (key.CmpNoCase("rotate") == 0)
        m_Rotate = CUtil::ToDouble(value);
    else if (!m_Adjustment.Set(key, value))
    {
        // An unknown key returns before ClearFrames, so the loaded frames stay.
        CElement::Set(key, value);
        return;
    }
    ClearFrames();
}

wxString CElementBitmap::Get(const wxString& key)
{
    if (key.CmpNoCase("file") == 0)
        return m_File;
    if (key.CmpNoCase("opacity") == 0)
        return wxString::Format("%i", m_Opacity);
    wxString text;
    if (m_Adjustment.Get(key, text))
        return text;
    if (key.CmpNoCase("frames") == 0)
        return wxString::Format("%i", m_FrameCount);
    if (key.CmpNoCase("rotate") == 0)
        return CUtil::FromDouble(m_Rotate, 6);
    return CElement::Get(key);
}

wxBitmap* CElementBitmap::GetBitmap(int index)
{
    // An empty list means not loaded yet. Frames put in by SetBitmap fill the list, and then the
    // file is not read.
    if (m_Frames.empty())
    {
        if (m_LoadFailed || !Load())
            return nullptr;
    }
    if (index < 0 || index >= static_cast<int>(m_Frames.size()))
    {
        CLog::ErrorArgs(L"Bitmap (%s) with frame %i couldn't be found.", W(m_ID), index);
        return nullptr;
    }
    return m_Frames[index];
}

// Loads the frames if needed. An index out of range or an empty slot gives false without the error
// that GetBitmap logs for a bad index.
bool CElementBitmap::HasBitmap(int index)
{
    if (m_Frames.empty())
        GetBitmap(0);
    return index >= 0 && index < static_cast<int>(m_Frames.size()) && m_Frames[index] != nullptr;
}

// Takes ownership of the bitmap in every case, which is why a negative index deletes it. Slots
// skipped when the list grows are null.
void CElementBitmap::SetBitmap(wxBitmap* bitmap, int index)
{
    if (index < 0)
    {
        delete bitmap;
        return;
    }
    if (index >= static_cast<int>(m_Frames.size()))
        m_Frames.resize(index + 1, nullptr);
    delete m_Frames[index];
    m_Frames[index] = bitmap;
    m_LoadFailed = false;
}

// Tries the full language name, then its first word, then English: "Chinese (Traditional)",
// "Chinese", "English". The outcome replaces m_File, so the placeholder is gone afterwards and
// Get("file") returns the resolved location.
void CElementBitmap::ResolveLanguage()
{
    const wxString language = GetLanguageName();
    if (!language.empty())
    {
        const wxString candidate = ReplaceLanguage(m_File, language);
        if (CanOpen(candidate))
        {
            m_File = candidate;
            return;
        }
        const wxArrayString words = CUtil::ParseStrings(language, L" ", false);
        if (!words.empty())
        {
            const wxString first = ReplaceLanguage(m_File, words[0]);
            if (CanOpen(first))
            {
                m_File = first;
                return;
            }
        }
    }
    // This last choice is not probed; if it cannot be opened, Load reports it.
    m_File = ReplaceLanguage(m_File, "English");
}

bool CElementBitmap::Load()
{
    // Whatever happens below, a failure is not tried again on the next paint.
    m_LoadFailed = true;
    if (m_File.empty())
    {
        CLog::Error("Bitmap is missing a filename.");
        return false;
    }
    if (HasLanguagePlaceholder(m_File))
        ResolveLanguage();

    wxFileSystem fs;
    std::unique_ptr<wxFSFile> file;
    {
        wxLogNull quiet;
        file.reset(fs.OpenFile(m_File, wxFS_READ | wxFS_SEEKABLE));
    }
    if (!file || !file->GetStream())
    {
        CLog::ErrorArgs(L"Unable to open file: %s", W(m_File));
        return false;
    }
    wxImage image;
    {
        wxLogNull quiet;
        image.LoadFile(*file->GetStream(), CUtil::GetBitmapType(m_File));
    }
    file.reset();
    if (!image.IsOk())
    {
        CLog::ErrorArgs(L"Unable to create bitmap: %s", W(m_File));
        return false;
    }
    // Without an alpha plane the toolkit would make a bitmap without an
    // alpha buffer.
    if (!image.HasAlpha())
        image.InitAlpha();
    // An opacity of 50 multiplies the alpha plane by 0.5; 100 would change nothing and is skipped.
    if (m_Opacity != 100)
        CImageTools::MultiplyAlpha(m_Opacity / 100.0, image);
    m_Adjustment.Apply(image);

    if (!CutFrames(image))
        return false;
    m_LoadFailed = false;
    return true;
}

// A single image is frame 0. With two or more frames, slot 0 stays null and the cells count from
// 1: a 90 x 20 image with 3 frames gives cells 30 wide at x 0, 30 and 60 as frames 1 to 3. With
// m_IgnoreFirstFrame the cell at 30 becomes frame 1. A square image is cut from top to bottom.
bool CElementBitmap::CutFrames(const wxImage& image)
{
    if (m_FrameCount < 2)
    {
        m_Frames.push_back(Rotate(ToProgramBitmap(image)));
        return true;
    }
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    const bool horizontal = width > height;
    const int cellWidth = horizontal ? width / m_FrameCount : width;
    const int cellHeight = horizontal ? height : height / m_FrameCount;
    // An uneven size is logged but still cut: 100 pixels in 3 frames give cells of 33, and the
    // last pixel is left out.
    if (horizontal && cellWidth * m_FrameCount != width)
        CLog::ErrorArgs(L"Bitmap \"%s\" has illegal width (%i). Unable to divide it to %i frames.", W(m_File),
                        width, m_FrameCount);
    else if (!horizontal && cellHeight * m_FrameCount != height)
        CLog::ErrorArgs(L"Bitmap \"%s\" has illegal height (%i). Unable to divide it to %i frames.",
                        W(m_File), height, m_FrameCount);

    // This entry also keeps the list from being empty, so an image too small to cut is not loaded
    // again on each request.
    m_Frames.push_back(nullptr);
    // More frames than pixels: every cell is empty, and a frame asked for is
    // not there (no entries are made for them: the count may be huge).
    if (cellWidth < 1 || cellHeight < 1)
    {
        CLog::WarningArgs(L"Bitmap \"%s\" is too small for %i frames.", W(m_File), m_FrameCount);
        return true;
    }
    for (int cell = m_IgnoreFirstFrame ? 1 : 0; cell < m_FrameCount; ++cell)
    {
        const wxRect rect(horizontal ? cell * cellWidth : 0, horizontal ? 0 : cell * cellHeight, cellWidth,
                          cellHeight);
        m_Frames.push_back(Rotate(ToProgramBitmap(image.GetSubImage(rect))));
    }
    return true;
}

// Takes over the bitmap and returns either the same one or a new one in its place, so the caller
// must go on with the returned pointer.
wxBitmap* CElementBitmap::Rotate(wxBitmap* bitmap)
{
    if (m_Rotate == 0 || !bitmap)
        return bitmap;
    const int w = bitmap->GetWidth();
    const int h = bitmap->GetHeight();
    // The skin format's pi: with it a quarter turn of a 40 x 20 image still
    // gives 20 x 40 once truncated.
    const double a = m_Rotate * 3.14159265 / 180;
    // The new size is the box around the turned image: 40 x 20 at 45 degrees needs 28.28 + 14.14,
    // so 42 x 42. The centres of both bitmaps are then laid on each other.
    const int newWidth = static_cast<int>(std::fabs(w * std::cos(a)) + std::fabs(h * std::sin(a)));
    const int newHeight = static_cast<int>(std::fabs(h * std::cos(a)) + std::fabs(w * std::sin(a)));
    wxBitmap* rotated = new wxBitmap(CImageTools::CreateBitmap(newWidth, newHeight, 0));
    if (rotated->IsOk())
        CImageTools::RotateBlit(a, *bitmap, wxPoint(w / 2, h / 2), *rotated,
                                wxPoint(static_cast<int>(newWidth * 0.5), static_cast<int>(newHeight * 0.5)),
                                CImageTools::MODE_SMOOTH);
    delete bitmap;
    return rotated;
}

// Each pixel takes four numbers, red, green, blue and alpha; an incomplete group at the end is
// ignored.
wxBitmap CElementBitmap::MakeStrip(const std::vector<int>& rgba, bool vertical)
{
    const int count = static_cast<int>(rgba.size() / 4);
    wxBitmap bitmap = CImageTools::CreateBitmap(vertical ? 1 : count, vertical ? count : 1, 0);
    if (!bitmap.IsOk())
        return bitmap;
    // A new bitmap that no DC has seen: its raw buffer is ours to fill.
    wxAlphaPixelData data(bitmap);
    if (!data)
        return wxBitmap();
    wxAlphaPixelData::Iterator p(data);
    for (int i = 0; i < count; ++i)
    {
        p.MoveTo(data, vertical ? 0 : i, vertical ? i : 0);
        // Only the low 8 bits of each number count. The colours are premultiplied here: 200 with
        // alpha 128 is stored as 25600 >> 8 = 100, and no colour can exceed its alpha.
        const int a = rgba[i * 4 + 3] & 0xFF;
        p.Red() = static_cast<unsigned char>(((rgba[i * 4] & 0xFF) * a) >> 8);
        p.Green() = static_cast<unsigned char>(((rgba[i * 4 + 1] & 0xFF) * a) >> 8);
        p.Blue() = static_cast<unsigned char>(((rgba[i * 4 + 2] & 0xFF) * a) >> 8);
        p.Alpha() = static_cast<unsigned char>(a);
    }
    return bitmap;
}
