#pragma once

#include <wx/colour.h>
#include <wx/string.h>

class wxImage;

// The five adjustments a skin gives a named colour or a bitmap element:
// hue, saturation, value, brightness and contrast, each 0 until set.
class CColorAdjustment
{
public:
    // Takes the value (a number) when the key, in any case, names one of the
    // five; false for any other key.
    bool Set(const wxString& key, const wxString& value);
    // The value as "%f" when the key names one of the five; false otherwise.
    bool Get(const wxString& key, wxString& text) const;

    wxColour Apply(const wxColour& colour) const;
    // In place; the alpha plane stays.
    void Apply(wxImage& image) const;

private:
    // Hue, saturation, value, brightness, contrast.
    double m_Values[5] = {0, 0, 0, 0, 0};
};
