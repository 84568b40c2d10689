#pragma once

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/dialog.h>
#include <wx/string.h>

struct CalendarComponent;
class wxCheckBox;
class wxDatePickerCtrl;
class wxHtmlEasyPrinting;
class wxRadioBox;

// What a printed document holds: the choice of the dialog's radio box and
// the values its pages are made from.
struct PrintRequest
{
    enum eChoice
    {
        PRINT_LISTED = 0,
        PRINT_SELECTED = 1,
        PRINT_MONTH = 2,
    };
    int m_Choice = PRINT_LISTED;
    wxArrayString m_Listed;   // UIDs, in list order
    wxArrayString m_Selected; // UIDs, in list order
    // The month grid: the range of days and whether the month name heads it.
    wxDateTime m_Start;
    wxDateTime m_End;
    bool m_Heading = true;
};

// The print dialog: prints the items the manager lists or has selected, one
// after another in full, or a month grid of a range of days with a line for
// each item in its days. Pages are HTML, paginated, previewed and printed
// by the toolkit's HTML printing.
//
// Every text that comes from calendar data is escaped before it goes into a
// page: an item's summary or description prints as written and can never
// bring in markup, a picture or a link of its own.
class CDialogPrint : public wxDialog
{
public:
    // monthGrid offers the month grid (the manager lists events).
    CDialogPrint(wxWindow* parent, bool monthGrid);
    ~CDialogPrint() override;

    void SetItems(const wxArrayString& uids);
    // A non-empty selection lets the user print just the selected items.
    void SetSelected(const wxArrayString& uids);

    // The whole document for the dialog's current choice; sets the
    // printer's orientation for it.
    wxString CreatePages();
    // The document for a request, read from the store as it is now.
    static wxString CreatePages(const PrintRequest& request);

    // A printer with the program's header, footer, fonts and margins; the
    // caller owns it.
    static wxHtmlEasyPrinting* CreateHTMLPrinting(wxWindow* parent);
    // The HTML of one item in full, and in one line of a day cell.
    static wxString CreateFullItem(CalendarComponent* component);
    static wxString CreateBriefItem(CalendarComponent* component, const wxDateTime& day);
    // Opens the print preview of one item (the editor's Print).
    static void PrintComponent(CalendarComponent* component, wxWindow* parent);

    // The dialog's request as its controls say now.
    PrintRequest GetRequest() const;
    wxHtmlEasyPrinting* GetPrinter() const { return m_Printer; }

    // The title at the head of every printed page: name and version.
    static wxString GetPrintTitle();
    // Text from calendar data made safe for an HTML page.
    static wxString EscapeHtml(const wxString& text);

private:
    void OnPreview(wxCommandEvent& event);
    void OnPrint(wxCommandEvent& event);
    void OnPageSetup(wxCommandEvent& event);
    void OnChoise(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    // Stores the position and ends the dialog's run.
    void Finish(int result);

    static wxString CreateItems(const wxArrayString& uids);
    static wxString CreateMonthGrid(const PrintRequest& request);
    // The step of both item texts that turns formatting marks and line
    // breaks into HTML.
    static void FinishText(wxString& text);

    wxArrayString m_Selected;
    wxArrayString m_Items;
    wxRadioBox* m_Choice = nullptr;
    wxDatePickerCtrl* m_Start = nullptr;
    wxDatePickerCtrl* m_End = nullptr;
    wxCheckBox* m_Heading = nullptr;
    wxHtmlEasyPrinting* m_Printer = nullptr;

    wxDECLARE_EVENT_TABLE();
};
