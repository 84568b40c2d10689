/*
 * Turns the state of the dialog's controls into a PrintRequest, has the HTML document built from
 * it and hands that to the toolkit's HTML printer. The dialog owns one printer from constructor to
 * destructor, so what the user sets in the page setup holds for later previews and prints. Each
 * preview or print reads the controls anew. A control the layout lacks is null, and its users
 * check for that.
 */
#include "DialogPrint.h"

#include "Clock.h"
#include "Util.h"

#include <wx/checkbox.h>
#include <wx/cmndata.h>
#include <wx/datectrl.h>
#include <wx/html/htmprint.h>
#include <wx/intl.h>
#include <wx/radiobox.h>
#include <wx/xrc/xmlres.h>

namespace
{
enum
{
    ID_CHOICE = 1000,
    ID_START = 1001,
    ID_END = 1002,
    ID_PREVIEW = 1003,
    ID_PRINT = 1004,
    ID_HEADING = 1005,
    ID_PAGE_SETUP = 1006,
};

// Does nothing when there is no printer or it has no print data.
void SetOrientation(wxHtmlEasyPrinting* printer, wxPrintOrientation orientation)
{
    if (wxPrintData* data = printer ? printer->GetPrintData() : nullptr)
        data->SetOrientation(orientation);
}
} // namespace

wxBEGIN_EVENT_TABLE(CDialogPrint, wxDialog)
    EVT_BUTTON(ID_PREVIEW, CDialogPrint::OnPreview)
    EVT_BUTTON(ID_PRINT, CDialogPrint::OnPrint)
    EVT_BUTTON(ID_PAGE_SETUP, CDialogPrint::OnPageSetup)
    EVT_RADIOBOX(ID_CHOICE, CDialogPrint::OnChoise)
    EVT_BUTTON(wxID_OK, CDialogPrint::OnOK)
    EVT_CLOSE(CDialogPrint::OnClose)
wxEND_EVENT_TABLE()

CDialogPrint::CDialogPrint(wxWindow* parent, bool monthGrid)
{
    // Without its layout the dialog is an empty box that prints the listed
    // items (its choice reads as the first one).
    if (!wxXmlResource::Get()->LoadDialog(this, parent, "Print"))
        Create(parent, wxID_ANY, wxEmptyString);
    SetTitle(_("Print items"));

    m_Choice = dynamic_cast<wxRadioBox*>(FindWindow(ID_CHOICE));
    m_Start = dynamic_cast<wxDatePickerCtrl*>(FindWindow(ID_START));
    m_End = dynamic_cast<wxDatePickerCtrl*>(FindWindow(ID_END));
    m_Heading = dynamic_cast<wxCheckBox*>(FindWindow(ID_HEADING));

    // The range starts as the current month. On 17 February 2024, first is 1 February; one month
    // on is 1 March, and a day less gives 29 February. Going by way of the next month's first day
    // saves knowing the month's length.
    wxDateTime first = CClock::Today();
    first.SetDay(1);
    wxDateTime last = first;
    last.Add(wxDateSpan::Month());
    CUtil::SubtractDays(last, 1);
    if (m_Start)
    {
        m_Start->SetValue(first);
        m_Start->Disable();
    }
    if (m_End)
    {
        m_End->SetValue(last);
        m_End->Disable();
    }
    if (m_Choice)
    {
        // The enum values double as button positions in the radio box, so the layout must keep
        // their order. This button stays off until SetSelected gets a non-empty list.
        m_Choice->Enable(PrintRequest::PRINT_SELECTED, false);
        if (!monthGrid)
            m_Choice->Enable(PrintRequest::PRINT_MONTH, false);
    }
    if (m_Heading)
    {
        // The heading and the two dates matter only to the month grid, so they start disabled and
        // OnChoise enables them for that choice.
        m_Heading->SetValue(true);
        m_Heading->Disable();
    }

    m_Printer = CreateHTMLPrinting(this);
    CUtil::PlaceDialog(this, "Dialog", "Print", 0, wxDefaultSize, true);
}

CDialogPrint::~CDialogPrint()
{
    delete m_Printer;
}

void CDialogPrint::SetItems(const wxArrayString& uids)
{
    m_Items = uids;
}

void CDialogPrint::SetSelected(const wxArrayString& uids)
{
    m_Selected = uids;
    if (!m_Selected.empty() && m_Choice)
        m_Choice->Enable(PrintRequest::PRINT_SELECTED, true);
}

PrintRequest CDialogPrint::GetRequest() const
{
    PrintRequest request;
    request.m_Choice = m_Choice ? m_Choice->GetSelection() : PrintRequest::PRINT_LISTED;
    request.m_Listed = m_Items;
    request.m_Selected = m_Selected;
    // Without date controls the range shrinks to today alone, and without the check box there is
    // no heading.
    request.m_Start = m_Start ? m_Start->GetValue() : CClock::Today();
    request.m_End = m_End ? m_End->GetValue() : request.m_Start;
    request.m_Heading = m_Heading && m_Heading->GetValue();
    return request;
}

wxString CDialogPrint::CreatePages()
{
    const PrintRequest request = GetRequest();
    const bool items =
        request.m_Choice == PrintRequest::PRINT_LISTED || request.m_Choice == PrintRequest::PRINT_SELECTED;
    // Items read as running text and print upright; the grid needs the width for seven day
    // columns.
    SetOrientation(m_Printer, items ? wxPORTRAIT : wxLANDSCAPE);
    return CreatePages(request);
}

wxHtmlEasyPrinting* CDialogPrint::CreateHTMLPrinting(wxWindow* parent)
{
    wxHtmlEasyPrinting* printer = new wxHtmlEasyPrinting("Vantorelle", parent);
    // The date and time are put into the header as text here, so they tell when the printer was
    // made, not when a page was printed.
    const wxString header = "<table border=\"0\" width=\"100%\"><tr><td>" + GetPrintTitle() +
                            "</td><td align=\"RIGHT\">" + CClock::Now().Format("%x %X") + "</td></tr></table>";
    printer->SetHeader(header, wxPAGE_ALL);
    // The toolkit fills in the two marks on each page: the second of five pages shows 2/5.
    printer->SetFooter("<center>@PAGENUM@/@PAGESCNT@</center>", wxPAGE_ALL);
    // Point sizes for the HTML font sizes 1 to 7. Plain text has size 3 and prints at 10; an
    // item's summary, at +1, gets 12, and the grid's heading, at +3, gets 22.
    static const int sizes[7] = {7, 8, 10, 12, 16, 22, 30};
    printer->SetFonts(wxEmptyString, wxEmptyString, sizes);
    if (wxPageSetupDialogData* setup = printer->GetPageSetupData())
    {
        // Margins are in millimetres.
        setup->SetMarginTopLeft(wxPoint(10, 10));
        setup->SetMarginBottomRight(wxPoint(10, 10));
    }
    return printer;
}

void CDialogPrint::PrintComponent(CalendarComponent* component, wxWindow* parent)
{
    // Needs no dialog: it makes a printer of its own and deletes it. A null component gives an
    // empty text.
    wxHtmlEasyPrinting* printer = CreateHTMLPrinting(parent);
    SetOrientation(printer, wxPORTRAIT);
    printer->PreviewText(CreateFullItem(component), wxEmptyString);
    delete printer;
}

void CDialogPrint::OnPreview(wxCommandEvent&)
{
    // CreatePages runs as the argument, before the preview opens, so the orientation it sets
    // already holds for this preview.
    if (m_Printer)
        m_Printer->PreviewText(CreatePages(), wxEmptyString);
}

void CDialogPrint::OnPrint(wxCommandEvent&)
{
    if (m_Printer)
        m_Printer->PrintText(CreatePages(), wxEmptyString);
}

void CDialogPrint::OnPageSetup(wxCommandEvent&)
{
    if (m_Printer)
        m_Printer->PageSetup();
}

void CDialogPrint::OnChoise(wxCommandEvent&)
{
    const bool grid = m_Choice && m_Choice->GetSelection() == PrintRequest::PRINT_MONTH;
    if (m_Start)
        m_Start->Enable(grid);
    if (m_End)
        m_End->Enable(grid);
    if (m_Heading)
        m_Heading->Enable(grid);
}

void CDialogPrint::Finish(int result)
{
    // Both ways of closing pass here, so the position is saved either way.
    CUtil::SaveWindowPosition("Dialog", "Print", this);
    // Shown without its own loop (as a test shows it), it only hides.
    if (IsModal())
        EndModal(result);
    else
        Hide();
}

void CDialogPrint::OnOK(wxCommandEvent&)
{
    // OK only closes the dialog; printing has its own buttons, which leave it open.
    Finish(wxID_OK);
}

void CDialogPrint::OnClose(wxCloseEvent&)
{
    Finish(wxID_CANCEL);
}
