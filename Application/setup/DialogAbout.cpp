/*
 * Builds the About dialog: an HTML page put together in memory takes the place of a placeholder
 * control in the dialog's resource. The check button starts a download thread whose answer returns
 * later as a custom event. Between the two, m_Thread holds the thread, so a set pointer means that
 * a check is running. Either the event handler or the destructor calls Delete on it and clears the
 * pointer, whichever comes first. Both ways of closing store the window position and then destroy
 * the dialog.
 */
#include "DialogAbout.h"

#include "ControlWindow.h"
#include "CoreServices.h"
#include "CustomEvent.h"
#include "DialogPrint.h"
#include "DownloadThread.h"
#include "HtmlWindow.h"
#include "Util.h"
#include "Vantorelle.h"
#include "WindowImplOSX.h"

#include <wx/button.h>
#include <wx/ffile.h>
#include <wx/intl.h>
#include <wx/regex.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

namespace
{
// FindWindow looks the controls up by these numbers, so the dialog's resource has to give them the
// same ones. A control that is not found is tolerated.
enum
{
    ID_PLACEHOLDER = 1000,
    ID_CHECK = 1001,
};

const char* const c_WebSite = "https://www.vantorelle.org";

// A picture of the resource archive, as the HTML view finds it.
wxString ResourcePicture(const wxString& name)
{
    // The archive's name is appended directly, so the folder has to end with its separator. In the
    // address, the part before "#zip:" names the archive and the part after it the file inside.
    ICoreServices* services = GetCoreServices();
    const wxString folder = services ? services->GetPath(PATH_RESOURCES) : wxString();
    wxString address = "file:" + CUtil::EncodePath(folder) + "resources.zrc#zip:/res/" + name;
    address.Replace("\\", "/");
    return address;
}

// Both arguments go into the markup as they are, so callers pass text that is already valid HTML.
wxString Link(const wxString& address, const wxString& text)
{
    return "<a href=\"" + address + "\">" + text + "</a>";
}

// The translator of the active language: the settings' catalogue first,
// then the program's.
wxString Translator(const wxLocale& locale)
{
    const wxString file = locale.GetCanonicalName() + CWindowImplOSX::GetPathSeparator() + "vantorelle2.po";
    ICoreServices* services = GetCoreServices();
    if (!services)
        return wxString();
    // An empty result, whether from a missing file or from one without a translator entry, leads
    // on to the program's own catalogue.
    wxString translator = CDialogAbout::ExtractTranslator(services->GetPath(PATH_LOCALE_SETTINGS) + file);
    if (translator.empty())
        translator = CDialogAbout::ExtractTranslator(services->GetPath(PATH_LOCALE_PROGRAM) + file);
    return translator;
}

// One credit line: the component and whom it is credited to.
struct Credit
{
    // Both texts are read as UTF-8 and put into the page unescaped, so a character special to HTML
    // has to be written here as an entity.
    const char* component;
    const char* credit;
};

// The libraries this program is built on, and the data its pictures are
// drawn from.
const Credit c_Credits[] = {
    {"Vantorelle", "Copyright (c) The Vantorelle developers"},
    {"Lua", "Copyright (c) 1994-2022 Lua.org, PUC-Rio"},
    {"wxPropertyGrid", "Copyright (c) Jaakko Salli and the wxWidgets team"},
    {"zlib", "Copyright (c) 1995-2022 Jean-loup Gailly and Mark Adler"},
    {"libpng", "Copyright (c) 1995-2022 The PNG Reference Library Authors"},
    {"OpenSSL", "Copyright (c) 1998-2023 The OpenSSL Project Authors"},
    {"libcurl", "Copyright (c) 1996-2023 Daniel Stenberg and many contributors"},
    {"libical", "Copyright (c) 1999-2023 The libical developers"},
    {"civetweb", "Copyright (c) 2013-2022 The CivetWeb developers"},
    {"JPEG support", "based in part on the work of the Independent JPEG Group"},
    {"Pictures", "drawn by the scripts of the Vantorelle developers"},
    {"World map", "drawn from GSHHG by Paul Wessel and Walter H. F. Smith, "
                  "under the GNU Lesser General Public License, version 3 or later"},
};
} // namespace

wxBEGIN_EVENT_TABLE(CDialogAbout, wxDialog)
    EVT_BUTTON(ID_CHECK, CDialogAbout::OnUpdate)
    EVT_COMMAND(CUSTOM_EVENT_VERSION_DOWNLOADED, wxEVT_CUSTOM_EVENT, CDialogAbout::OnVersionDownloaded)
    EVT_BUTTON(wxID_OK, CDialogAbout::OnOK)
    EVT_CLOSE(CDialogAbout::OnClose)
wxEND_EVENT_TABLE()

CDialogAbout::CDialogAbout()
{
    // When the resource has no such dialog, a bare one is created, because the controls below need
    // an existing window as their parent.
    if (!wxXmlResource::Get()->LoadDialog(this, nullptr, "About"))
        Create(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "About");
    SetName("About");

    wxWindow* placeholder = FindWindow(ID_PLACEHOLDER);
    wxSizer* sizer = placeholder ? placeholder->GetContainingSizer() : nullptr;
    // Sizer and parent are read before the placeholder is destroyed. Without a placeholder the
    // HTML view becomes a child of the dialog itself.
    wxWindow* parent = placeholder ? placeholder->GetParent() : this;
    if (sizer)
    {
        sizer->Detach(placeholder);
        placeholder->Destroy();
    }
    CHtmlWindow* html = new CHtmlWindow(parent, ID_PLACEHOLDER, wxDefaultPosition, wxDefaultSize,
                                        wxHW_SCROLLBAR_AUTO, "HtmlWindow");
    // The view goes in at the top with proportion 1, so it takes the spare height when the dialog
    // grows.
    if (sizer)
        sizer->Insert(0, html, 1, wxEXPAND | wxALL, 5);
    html->SetPage(CreatePage(CWindowImplOSX::IsDarkMode()));

    // The two names must match those in StoreAndDestroy, which saves the position under them.
    CUtil::PlaceDialog(this, "Dialog", "About", 0, wxSize(500, 500), false);
    SetTitle(_("About") + " .:. " + CVantorelle::GetApplicationTitle());
}

CDialogAbout::~CDialogAbout()
{
    // A check still running reports to nobody: the thread ends on its own.
    if (m_Thread)
    {
        m_Thread->Abandon();
        m_Thread->Delete();
        m_Thread = nullptr;
    }
}

wxString CDialogAbout::CreatePage(bool dark)
{
    wxString page = dark ? "<html><body bgcolor=\"#222222\" text=\"#FFFFFF\" link=\"#8888FF\"><center>"
                         : "<html><body bgcolor=\"#FFFFFF\"><center>";
    page += "<table cellpadding=20 cellspacing=0><tr><td>";
    page += "<img src=\"" + ResourcePicture("logo-large.png") + "\"></td><td><font size=+3><b>Vantorelle ";
    page += "</font><br>";
    // Version numbers 2, 4, 1 and build 120 would read "Version 2.4.1 (b120)", followed by the
    // word size.
    page += _("Version") + wxString::Format(" %i.%i", VT_VERSION_MAJOR, VT_VERSION_MINOR) +
            wxString::Format(".%i", VT_VERSION_PATCH) +
            wxString::Format(" <font size=-1>(b%i)</font>", VT_VERSION_BUILD) +
            (CUtil::Is64Bit() ? " 64 bit" : " 32 bit");
    // The compiler sets this date when it compiles this source file, so rebuilding other files
    // alone leaves it unchanged.
    page += "<br><font size=-1>" + _("Built on") + " " + wxString::FromAscii(__DATE__) +
            "</font></td></tr></table>";

    page += "<b>" + _("Developed by") + "</b><br>" +
            Link("mailto:developers@vantorelle.org", "The Vantorelle developers") + "<p>";

    // The section is left out when no locale is set or neither catalogue names a translator. The
    // translator's text is already a finished link.
    if (const wxLocale* locale = wxGetLocale())
    {
        const wxString translator = Translator(*locale);
        if (!translator.empty())
            page += "<b>" + wxString::Format(_("Translated (%s) by"), locale->GetLanguageName(locale->GetLanguage())) +
                    "</b><br>" + translator + "<p>";
    }

    const wxString site = c_WebSite;
    page += "<b>" + _("Links") + "</b><br>";
    page += _("Home") + ": " + Link(site + "/", site + "/") + "<br>";
    page += _("FAQ") + ": " + Link(site + "/faq", site + "/faq") + "<br>";
    page += _("Forum") + ": " + Link(site + "/forum", site + "/forum") + "<br>";
    page += "<br>";

    page += "<b>" + _("Menu icons by") + "</b><br>" + Link(site + "/artwork", "The Vantorelle developers") + "<br>";
    page += "<br><b>" + _("Application icon by") + "</b><br><a href=\"" + site + "/artwork\">";
    page += "<img src=\"" + ResourcePicture("about-artwork.png") + "\"></a><p>";

    page += "<b>" + _("Copyrights") + "</b><br>";
    const size_t count = sizeof(c_Credits) / sizeof(c_Credits[0]);
    // The last credit closes the paragraph: of the 12 entries, indexes 0 to 10 end with a line
    // break and index 11 with a paragraph tag.
    for (size_t i = 0; i < count; i++)
        page += wxString::FromUTF8(c_Credits[i].component) + ": " + wxString::FromUTF8(c_Credits[i].credit) +
                (i + 1 < count ? "<br>" : "<p>");
    page += "Built with " + Link("https://www.wxwidgets.org/", "wxWidgets");
    page += "</center></body></html>";
    return page;
}

// Returns a finished mail link, or an empty string when the file is missing, unreadable or has no
// matching entry.
wxString CDialogAbout::ExtractTranslator(const wxString& path)
{
    wxFFile file;
    {
        // A missing file is no error here: most languages have none.
        wxLogNull quiet;
        if (!file.Open(path, "r"))
            return wxString();
    }
    wxString text;
    // The converter follows a byte order mark if there is one and otherwise tries UTF-8 first.
    const bool read = file.ReadAll(&text, wxConvAuto());
    file.Close();
    if (!read)
        return wxString();

    // Group 1 is the name, group 2 the address within the angle brackets. Both match as little as
    // possible, so each stops at the first bracket that fits.
    wxRegEx expression("Last-Translator: (.*?) <(.*?)>", wxRE_ADVANCED | wxRE_ICASE);
    if (!expression.IsValid() || !expression.Matches(text, wxRE_NOTBOL | wxRE_NOTEOL))
        return wxString();
    // The catalogue comes with a language package: its texts are shown as
    // written, never read as markup.
    return "<a href=\"mailto:" + CDialogPrint::EscapeHtml(expression.GetMatch(text, 2)) + "\">" +
           CDialogPrint::EscapeHtml(expression.GetMatch(text, 1)) + "</a>";
}

void CDialogAbout::OnUpdate(wxCommandEvent&)
{
    wxButton* button = dynamic_cast<wxButton*>(FindWindow(ID_CHECK));
    // A set m_Thread keeps a second check from replacing the pointer to the running one.
    if (!button || m_Thread)
        return;
    button->SetLabel(_("Please wait..."));
    button->Disable();
    m_Thread = CControlWindow::StartUpdateCheckThread(this, true);
}

void CDialogAbout::OnVersionDownloaded(wxCommandEvent& event)
{
    CDownloadThread* thread = static_cast<CDownloadThread*>(event.GetClientData());
    // The event's pointer is only compared, not followed, so an event of a thread the dialog no
    // longer holds does no harm here.
    if (m_Thread && thread == m_Thread)
    {
        const wxMemoryBuffer& bytes = m_Thread->GetBuffer();
        // Read up to the first zero byte: a failed download may end without one.
        const std::string text(static_cast<const char*>(bytes.GetData()), bytes.GetDataLen());
        // The text is copied out before Delete, since the buffer belongs to the thread. Bytes
        // "2.4", zero, "x" give "2.4".
        const wxString version = wxString::FromUTF8(text.c_str());
        // Forgotten before the answer's message box runs its own loop.
        m_Thread->Delete();
        m_Thread = nullptr;
        CControlWindow::CompareVantorelleVersion(version, this, true);
    }
    // Reached only after the comparison above returns, so the button stays disabled while its
    // message box is open.
    if (wxButton* button = dynamic_cast<wxButton*>(FindWindow(ID_CHECK)))
    {
        button->SetLabel(_("Check for update"));
        button->Enable();
    }
}

void CDialogAbout::StoreAndDestroy()
{
    CUtil::SaveWindowPosition("Dialog", "About", this);
    // wxWidgets puts off deleting a top-level window until pending events are handled, so the
    // calling handler can still return normally.
    Destroy();
}

void CDialogAbout::OnOK(wxCommandEvent&)
{
    StoreAndDestroy();
}

// Replaces the close handling of wxDialog, which would simulate a press of the cancel button.
void CDialogAbout::OnClose(wxCloseEvent&)
{
    StoreAndDestroy();
}
