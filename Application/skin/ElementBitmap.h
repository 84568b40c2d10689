#pragma once

#include "Element.h"

#include <wx/bitmap.h>

#include <vector>

class wxImage;

// An image, optionally chosen by language, with opacity, colour filters and
// rotation, cut into equal frames on first use.
//
// Frame numbers: a single-frame element holds only frame 0, the whole image.
// A multi-frame element keeps frame 0 empty and holds its cells from 1 on,
// so callers ask for frame n and fall back to frame 0.
class CElementBitmap : public CElement
{
public:
    explicit CElementBitmap(const wxString& id);
    ~CElementBitmap() override;

    void Set(const wxString& key, const wxString& value) override;
    wxString Get(const wxString& key) override;

    // The frame, loaded on first use; null when there is no such frame. The
    // element keeps the bitmap; it stays valid until the element changes.
    virtual wxBitmap* GetBitmap(int index);
    bool HasBitmap(int index);
    // Stores a ready program bitmap (premultiplied) as a frame; the element
    // takes it. Frames stored this way are never loaded from the file.
    void SetBitmap(wxBitmap* bitmap, int index);
    // Turns the bitmap by the element's angle; the bitmap passed in is
    // deleted when a new one is returned.
    wxBitmap* Rotate(wxBitmap* bitmap);

    // The first cell of the strip is not used (set by the XML reader).
    void SetIgnoreFirstFrame(bool ignore) { m_IgnoreFirstFrame = ignore; }
    bool GetIgnoreFirstFrame() const { return m_IgnoreFirstFrame; }

protected:
    void ClearFrames();
    // A program bitmap one pixel wide (vertical) or high holding the given
    // straight colours (r, g, b, a, four ints a pixel) premultiplied as the
    // skin format does it: each colour channel (c * a) >> 8.
    static wxBitmap MakeStrip(const std::vector<int>& rgba, bool vertical);

    std::vector<wxBitmap*> m_Frames;
    bool m_IgnoreFirstFrame = false;
    wxString m_File;
    int m_Opacity = 100;
    double m_Hue = 0;
    double m_Saturation = 0;
    double m_Value = 0;
    double m_Brightness = 0;
    double m_Contrast = 0;
    int m_FrameCount = 1;
    double m_Rotate = 0;

private:
    bool Load();
    // Replaces the language placeholder of the file location by the user's
    // skin language when a file exists there, else by "English".
    void ResolveLanguage();
    bool CutFrames(const wxImage& image);

    // Items ask for their frames on every paint: a file that failed to load
    // is reported once and not tried again until the element changes.
    bool m_LoadFailed = false;
};
