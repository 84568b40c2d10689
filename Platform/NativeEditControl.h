#pragma once

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxFont;

// What a native edit field reports back to the item that owns it. The edit
// item implements it; the field calls it on the main thread.
class INativeEditClient
{
public:
    virtual ~INativeEditClient() = default;

    // The user pressed Return in the field.
    virtual void onEditEnter() = 0;
    // The user changed the field's text (not called for text set through
    // SetText).
    virtual void onEditUpdate() = 0;
};

// A single-line text field that the window layer lays over a skin window.
// Rectangles are in window points. Deleting the object removes the field
// from its window.
class CNativeEditControl
{
public:
    virtual ~CNativeEditControl() = default;

    virtual void Show(bool show) = 0;
    // Takes (true) or gives up (false) the keyboard focus.
    virtual void SetFocus(bool focus) = 0;
    virtual bool HasFocus() = 0;
    virtual void SetRect(const wxRect& rect) = 0;
    // Replaces the text without reporting a change to the client.
    virtual void SetText(const wxString& text) = 0;
    // The placeholder shown while the field is empty.
    virtual void SetInfoText(const wxString& text) = 0;
    virtual wxString GetText() = 0;
    virtual wxString GetInfoText() = 0;
    // Colours of the typed text, of the placeholder and of the background.
    virtual void SetColors(const wxColour& text, const wxColour& info, const wxColour& background) = 0;
    // Null leaves the font as it is.
    virtual void SetFont(wxFont* font) = 0;
};
