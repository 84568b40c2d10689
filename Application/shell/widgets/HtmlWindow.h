#pragma once

#include <wx/html/htmlwin.h>

// The program's HTML display (the About dialog, the skin descriptions of
// the options dialog): fixed font sizes, and links that leave the program.
// Web and mail links go to the desktop's programs through the opener; any
// other link (a page of the same book, an anchor) is followed inside the
// view.
class CHtmlWindow : public wxHtmlWindow
{
public:
    CHtmlWindow(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style,
                const wxString& name);

    void OnLinkClicked(const wxHtmlLinkInfo& link) override;
};
