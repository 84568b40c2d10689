#pragma once

#include <wx/colour.h>
#include <wx/string.h>

// A named skin colour: a base colour and five adjustments (hue, saturation,
// value, brightness, contrast). The effective colour is the base colour with
// the adjustments applied, recomputed from the base after every change.
class CColor
{
public:
    explicit CColor(const wxString& id);

    // Keys, any case: "color" (r, g, b and an optional alpha), "hue",
    // "saturation", "value", "brightness", "contrast".
    void Set(const wxString& key, const wxString& value);
    // "color" gives the effective colour as "r,g,b,a"; the adjustments "%f".
    wxString Get(const wxString& key) const;
    void Recalc();

    const wxString& GetID() const { return m_ID; }
    // The effective colour; the base colour (opaque black) while no value
    // has ever been set.
    const wxColour& GetColor() const { return m_EffectiveColor.IsOk() ? m_EffectiveColor : m_Color; }

private:
    wxString m_ID;
    wxColour m_Color;
    wxColour m_EffectiveColor;
    double m_Hue = 0;
    double m_Saturation = 0;
    double m_Value = 0;
    double m_Brightness = 0;
    double m_Contrast = 0;
};
