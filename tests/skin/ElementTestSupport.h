#pragma once

// Helpers shared by the skin tests: pixels of program bitmaps, image
// fixtures written into a test folder, a skin with nothing but the base
// class.

#include "Skin.h"

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/rawbmp.h>
#include <wx/string.h>

#include <ostream>

// One pixel of a program bitmap as stored (premultiplied).
struct Px
{
    int r, g, b, a;
    bool operator==(const Px& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

inline std::ostream& operator<<(std::ostream& out, const Px& p)
{
    return out << "(" << p.r << "," << p.g << "," << p.b << " a" << p.a << ")";
}

inline Px PixelAt(const wxBitmap& bitmap, int x, int y)
{
    wxAlphaPixelData data(const_cast<wxBitmap&>(bitmap));
    wxAlphaPixelData::Iterator p(data);
    p.MoveTo(data, x, y);
    return Px{p.Red(), p.Green(), p.Blue(), p.Alpha()};
}

// An image whose pixel (x, y) has red x, green y, blue `blue`, opaque;
// with alpha, every pixel's alpha is `alpha`.
inline wxImage GradientImage(int width, int height, int blue, int alpha = -1)
{
    wxImage image(width, height, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetRGB(x, y, x & 0xFF, y & 0xFF, blue);
    if (alpha >= 0)
    {
        image.SetAlpha();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.SetAlpha(x, y, static_cast<unsigned char>(alpha));
    }
    return image;
}

// The base class with the reader-specific operations doing nothing.
class TestSkin : public CSkin
{
public:
    explicit TestSkin(const wxString& name = "Test") : CSkin(name) {}
    bool LoadSkin(bool) override { return true; }
    void ReadCategories(bool) override {}
    CWindowContainer* CreateWindow(const wxString&) override { return nullptr; }
    CWindowTooltip* CreateTooltip() override { return nullptr; }
    void InitializeTrayIcon(CTrayIcon&) override {}
    CWindowAlarm* CreateAlarm() override { return nullptr; }
    SkinInfo* GetSkinInfo() override { return nullptr; }
    void LoadScripts(lua_State*) override {}
};
