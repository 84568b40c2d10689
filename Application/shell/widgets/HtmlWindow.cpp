#include "HtmlWindow.h"

#include "Opener.h"

namespace
{
// Points of the seven HTML font sizes.
const int c_FontSizes[7] = {9, 10, 12, 14, 18, 24, 32};
} // namespace

CHtmlWindow::CHtmlWindow(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style,
                         const wxString& name)
    : wxHtmlWindow(parent, id, pos, size, style, name)
{
    SetFonts(wxEmptyString, wxEmptyString, c_FontSizes);
}

void CHtmlWindow::OnLinkClicked(const wxHtmlLinkInfo& link)
{
    const wxString href = link.GetHref();
    // Web and mail addresses leave the program and the page stays. The
    // opener takes http, https and mailto only, as one argument of
    // xdg-open: an address that merely begins with "http" goes nowhere.
    if (href.StartsWith("http") || href.StartsWith("mailto:"))
    {
        COpener::OpenURL(href);
        return;
    }
    wxHtmlWindow::OnLinkClicked(link);
}
