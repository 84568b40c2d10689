/*
 * Keeps tables of strings in a static map of page, row and column, and mirrors them in a frame
 * that has one list per page. Callers write through the static SetValue and Clear methods, which
 * change the map and, when Find returns an open window, its lists too. Each list row carries a
 * pointer to its row in the map as item data, and sorting reads the cells through that pointer. So
 * a row has to leave the list before it leaves the map, and enter the map before it enters the
 * list. A window opened later fills itself from the whole map in CreatePages.
 */
#include "DialogDebugWindow.h"

#include "CalendarManager.h"
#include "ShellApplication.h"
#include "Vantorelle.h"

#include <wx/bookctrl.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include <cstdlib>

namespace
{
enum
{
    ID_BOOK = 1000,
    // Every page's list shares this id, so one event table entry catches the column clicks of them
    // all.
    ID_LIST = 6000,
};

// Find looks the window up by this name, so the constructor has to set it whichever way the frame
// was made.
const char* const c_WindowName = "DebugWindow";

// What a sort compares: the column's title, and the direction.
struct SortKey
{
    wxString m_Column;
    bool m_Descending;
};

// The two items are the row pointers that UpdateValue stored as item data, and data is the SortKey
// on SortByColumn's stack.
int wxCALLBACK ListCompareFunction(wxIntPtr first, wxIntPtr second, wxIntPtr data)
{
    const SortKey* key = reinterpret_cast<const SortKey*>(data);
    const CStringMap* a = reinterpret_cast<const CStringMap*>(first);
    const CStringMap* b = reinterpret_cast<const CStringMap*>(second);
    // A row that is not stored, or has no cell in this column, counts as empty text and so comes
    // first in ascending order.
    const auto cell = [key](const CStringMap* row)
    {
        if (!row)
            return wxString();
        CStringMap::const_iterator found = row->find(key->m_Column);
        return found != row->end() ? found->second : wxString();
    };
    // Cells compare as case-sensitive text, also where they were set as numbers: 10 comes before
    // 9, because the character 1 is less than 9.
    const int result = cell(a).Cmp(cell(b));
    return key->m_Descending ? -result : result;
}

// Returns the position of the first column with that title, or -1. Titles are the keys of the
// stored cells, so they link a list column to the map.
int FindColumn(wxListCtrl* list, const wxString& title)
{
    for (int i = 0; i < list->GetColumnCount(); i++)
    {
        wxListItem column;
        // GetColumn fills in only what the mask asks for; without it the title would stay empty.
        column.SetMask(wxLIST_MASK_TEXT);
        if (list->GetColumn(i, column) && column.GetText() == title)
            return i;
    }
    return -1;
}

// A row's name is the text of its first column, the one titled ID. The search is linear and gives
// -1 when no row matches.
long FindRow(wxListCtrl* list, const wxString& row)
{
    for (long i = 0; i < list->GetItemCount(); i++)
        if (list->GetItemText(i, 0) == row)
            return i;
    return -1;
}

// The stored row, for a list row's item data; null when it is not stored.
CStringMap* StoredRow(const wxString& page, const wxString& row)
{
    CStringMapMapMap::iterator table = CDialogDebugWindow::c_Data.find(page);
    if (table == CDialogDebugWindow::c_Data.end())
        return nullptr;
    CStringMapMap::iterator found = table->second.find(row);
    return found != table->second.end() ? &found->second : nullptr;
}
} // namespace

CStringMapMapMap CDialogDebugWindow::c_Data;

wxBEGIN_EVENT_TABLE(CDialogDebugWindow, wxFrame)
    EVT_LIST_COL_CLICK(ID_LIST, CDialogDebugWindow::OnColumnClick)
    EVT_CHAR_HOOK(CDialogDebugWindow::OnCharHook)
    EVT_BUTTON(wxID_OK, CDialogDebugWindow::OnOK)
    EVT_CLOSE(CDialogDebugWindow::OnClose)
wxEND_EVENT_TABLE()

CDialogDebugWindow::CDialogDebugWindow() : m_Name(c_WindowName)
{
    // Without the layout a bare frame takes its place. It has no book, so m_Book stays null and
    // the list methods do nothing, while the static values keep working.
    if (!wxXmlResource::Get()->LoadFrame(this, nullptr, m_Name))
        Create(nullptr, wxID_ANY, wxEmptyString);
    SetName(m_Name);
    SetTitle("Debug Window .:. " + CVantorelle::GetApplicationTitle());
    m_Book = dynamic_cast<wxBookCtrlBase*>(FindWindow(ID_BOOK));
    CUtil::PlaceDialog(this, "Dialog", m_Name, 0, wxSize(800, 600), false);
    // Comes last because it needs m_Book, which is looked up only once the layout is loaded.
    CreatePages();
}

CDialogDebugWindow::~CDialogDebugWindow() = default;

CDialogDebugWindow* CDialogDebugWindow::Find()
{
    // The cast gives null for a window of another class that happens to bear the name, and for no
    // window at all.
    return dynamic_cast<CDialogDebugWindow*>(wxWindow::FindWindowByName(c_WindowName));
}

// ---- the value interface ----

void CDialogDebugWindow::SetValue(const wxString& page, const wxString& row, const wxString& column,
                                  const wxString& value)
{
    CStringMapMapMap::iterator table = c_Data.find(page);
    if (table == c_Data.end())
    {
        // A new page starts with its one cell; it gets no "Name" column.
        c_Data[page][row][column] = value;
    }
    else
    {
        CStringMapMap::iterator found = table->second.find(row);
        if (found != table->second.end())
            found->second[column] = value;
        else
        {
            CStringMap cells;
            cells[column] = value;
            // The name of a new row is tried as a UID in the calendar store. When an item has it,
            // the row also gets a Name cell with the item's brief text; later values for the same
            // row skip this lookup.
            IShellApplication* application = GetShellApplication();
            CCalendarManager* store = application ? application->GetCalendarManager() : nullptr;
            CalendarComponent* item = store ? store->GetComponent(row) : nullptr;
            if (item && item->m_Component)
                cells["Name"] = CUtil::GetBriefText(item->m_Component, false, true);
            table->second[row] = cells;
        }
    }
    // The map is changed first, since UpdateValue may add a list row and then looks up the stored
    // row to point at.
    if (CDialogDebugWindow* window = Find())
        window->UpdateValue(page, row, column, value);
}

void CDialogDebugWindow::SetValue(const wxString& page, const wxString& row, const wxString& column, int value)
{
    SetValue(page, row, column, wxString::Format("%i", value));
}

void CDialogDebugWindow::SetValue(const wxString& page, const wxString& row, const wxString& column,
                                  const wxDateTime& value)
{
    // ISO text such as 2024-03-05T14:07:00 has its largest unit first, so the text comparison in
    // the sort also puts dates in time order.
    SetValue(page, row, column, value.FormatISOCombined());
}

void CDialogDebugWindow::SetValue(const wxString& page, const wxString& row, const wxString& column,
                                  const wxArrayInt& value)
{
    SetValue(page, row, column, CUtil::CreateInts(value));
}

void CDialogDebugWindow::ClearRow(const wxString& page, const wxString& row)
{
    // The open list first: its rows point into the store.
    if (CDialogDebugWindow* window = Find())
        window->RemoveRow(page, row);
    CStringMapMapMap::iterator table = c_Data.find(page);
    if (table != c_Data.end())
        table->second.erase(row);
}

void CDialogDebugWindow::ClearColumn(const wxString& page, const wxString& column)
{
    // Only cells are erased here, not rows, so the row pointers in an open list stay good and the
    // map may change first.
    CStringMapMapMap::iterator table = c_Data.find(page);
    if (table != c_Data.end())
        for (CStringMapMap::iterator row = table->second.begin(); row != table->second.end(); ++row)
            row->second.erase(column);
    if (CDialogDebugWindow* window = Find())
        window->RemoveColumn(page, column);
}

void CDialogDebugWindow::ClearRows(const wxString& page)
{
    // As in ClearRow, the list lets go of its row pointers before the rows themselves are cleared.
    if (CDialogDebugWindow* window = Find())
        window->RemoveRows(page);
    CStringMapMapMap::iterator table = c_Data.find(page);
    // The emptied table keeps its page entry, so the next SetValue for this page takes the branch
    // for a known page.
    if (table != c_Data.end())
        table->second.clear();
}

// ---- the open window's lists ----

wxListCtrlBase* CDialogDebugWindow::GetListView(const wxString& page)
{
    if (!m_Book)
        return nullptr;
    for (size_t i = 0; i < m_Book->GetPageCount(); i++)
        if (m_Book->GetPageText(i) == page)
        {
            // CreatePages gives each panel its list as the only child, so the first child is the
            // list. Another control put before it would make the cast fail and the page look
            // absent.
            const wxWindowList& children = m_Book->GetPage(i)->GetChildren();
            return children.empty() ? nullptr : dynamic_cast<wxListCtrlBase*>(children.front());
        }
    return nullptr;
}

void CDialogDebugWindow::UpdateValue(const wxString& page, const wxString& row, const wxString& column,
                                     const wxString& value)
{
    wxListCtrl* list = dynamic_cast<wxListCtrl*>(GetListView(page));
    if (!list)
        return;
    int index = FindColumn(list, column);
    // An unknown column is appended at the right, so columns stand in the order in which their
    // first values arrived.
    if (index < 0)
        index = list->InsertColumn(list->GetColumnCount(), column, wxLIST_FORMAT_LEFT);
    long line = FindRow(list, row);
    if (line < 0)
    {
        // New rows go to the end, also in a list that was sorted; the order is renewed only by the
        // next click on a heading.
        line = list->InsertItem(list->GetItemCount(), row);
        list->SetItemPtrData(line, reinterpret_cast<wxUIntPtr>(StoredRow(page, row)));
    }
    list->SetItem(line, index, value);
}

void CDialogDebugWindow::RemoveRow(const wxString& page, const wxString& row)
{
    wxListCtrl* list = dynamic_cast<wxListCtrl*>(GetListView(page));
    const long line = list ? FindRow(list, row) : -1;
    if (line >= 0)
        list->DeleteItem(line);
}

void CDialogDebugWindow::RemoveColumn(const wxString& page, const wxString& column)
{
    wxListCtrl* list = dynamic_cast<wxListCtrl*>(GetListView(page));
    const int index = list ? FindColumn(list, column) : -1;
    if (index >= 0)
        list->DeleteColumn(index);
}

void CDialogDebugWindow::RemoveRows(const wxString& page)
{
    wxListCtrl* list = dynamic_cast<wxListCtrl*>(GetListView(page));
    if (!list)
        return;
    // ClearAll drops the columns along with the rows, so the ID column has to be put back for
    // FindRow and later inserts.
    list->ClearAll();
    list->InsertColumn(0, "ID");
}

void CDialogDebugWindow::CreatePages()
{
    if (!m_Book)
        return;
    for (CStringMapMapMap::iterator table = c_Data.begin(); table != c_Data.end(); ++table)
    {
        wxPanel* panel = new wxPanel(m_Book, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
        wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
        wxListView* list = new wxListView(panel, ID_LIST, wxDefaultPosition, wxDefaultSize,
                                          wxLC_REPORT | wxLC_SINGLE_SEL);
        list->InsertColumn(0, "ID");
        sizer->Add(list, 1, wxEXPAND | wxALL, 5);
        panel->SetSizer(sizer);
        // The page must be in the book before its cells are filled in, because UpdateValue finds
        // the list by the page title.
        m_Book->AddPage(panel, table->first, false);
        for (CStringMapMap::iterator row = table->second.begin(); row != table->second.end(); ++row)
            for (CStringMap::iterator cell = row->second.begin(); cell != row->second.end(); ++cell)
                UpdateValue(table->first, row->first, cell->first, cell->second);
    }
}

void CDialogDebugWindow::SortByColumn(int column)
{
    if (!m_Book || m_Book->GetSelection() == wxNOT_FOUND)
        return;
    wxListCtrl* list = dynamic_cast<wxListCtrl*>(GetListView(m_Book->GetPageText(m_Book->GetSelection())));
    if (!list || column < 0 || column >= list->GetColumnCount())
        return;
    // The list's client data remembers the last sort as a signed column index, negative for
    // descending. Clicking column 2 three times gives 2, then -2, then 2 again; a click on another
    // column starts ascending.
    const int current = static_cast<int>(reinterpret_cast<wxIntPtr>(list->GetClientData()));
    const int key = std::abs(current) == column ? -current : column;
    list->SetClientData(reinterpret_cast<void*>(static_cast<wxIntPtr>(key)));

    wxListItem heading;
    heading.SetMask(wxLIST_MASK_TEXT);
    // The stored cells are keyed by title and not by index, so the comparison needs the heading's
    // text.
    list->GetColumn(std::abs(key), heading);
    SortKey sort{heading.GetText(), key < 0};
    // SortItems finishes before it returns, so handing it the address of a local is enough.
    list->SortItems(&ListCompareFunction, reinterpret_cast<wxIntPtr>(&sort));
}

void CDialogDebugWindow::OnColumnClick(wxListEvent& event)
{
    SortByColumn(event.GetColumn());
}

void CDialogDebugWindow::OnCharHook(wxKeyEvent& event)
{
    // The char hook sees the key before the focused list does. Other keys are skipped on, or the
    // list could no longer be used from the keyboard.
    if (event.GetKeyCode() == WXK_ESCAPE)
        StoreAndDestroy();
    else
        event.Skip();
}

void CDialogDebugWindow::StoreAndDestroy()
{
    // Escape, OK and the close box all come through here, so the position is stored before the
    // window goes, under the same names the constructor placed it with.
    CUtil::SaveWindowPosition("Dialog", m_Name, this);
    Destroy();
}

void CDialogDebugWindow::OnOK(wxCommandEvent&)
{
    StoreAndDestroy();
}

void CDialogDebugWindow::OnClose(wxCloseEvent&)
{
    StoreAndDestroy();
}
