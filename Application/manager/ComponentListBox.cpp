#include "ComponentListBox.h"

#include "Clock.h"
#include "CustomEvent.h"
#include "ImageTools.h"
#include "RowSorter.h"
#include "Util.h"
#include "WindowImplOSX.h"

#include <wx/dcmemory.h>
#include <wx/listbox.h>
#include <wx/thread.h>
#include <libical/ical.h>

#include <algorithm>
#include <clocale>
#include <cwctype>
#include <string>
#include <unordered_map>
#include <unordered_set>

wxIMPLEMENT_DYNAMIC_CLASS(CComponentListBox, wxVListBox);

wxBEGIN_EVENT_TABLE(CComponentListBox, wxVListBox)
    EVT_KEY_DOWN(CComponentListBox::OnKeyDown)
    EVT_MOTION(CComponentListBox::OnMouseOver)
    EVT_LEAVE_WINDOW(CComponentListBox::OnMouseLeave)
    EVT_LEFT_DOWN(CComponentListBox::OnMouseDown)
    EVT_RIGHT_DOWN(CComponentListBox::OnMouseDown)
    EVT_MENU_RANGE(1131, 1500, CComponentListBox::OnMenu)
    EVT_TIMER(306, CComponentListBox::OnTimer)
    EVT_TIMER(307, CComponentListBox::OnRetireTimer)
    EVT_TIMER(308, CComponentListBox::OnCompleteTimer)
wxEND_EVENT_TABLE()

int CComponentListBox::c_SortColumn = 1;

namespace
{
enum
{
    ID_EDIT = 104,
    ID_DELETE = 103,
};

// A chain of parents longer than this is taken for a cycle (the manager
// never links one, but rows can come from anywhere).
const int c_MaxTreeSteps = 4096;

typedef std::unordered_set<wxString, wxStringHash, wxStringEqual> UidSet;

// Rows taken out of the list are deleted at once up to this many, more a
// part at a time between the main loop's other work, for about this long
// each time (a row of a long list takes some microseconds to free).
const size_t c_RowsDeletedAtOnce = 2000;
const long long c_DeleteForMs = 10;
// Rows begin to complete themselves this long after the list shows them,
// for about this long at a time, with this pause in between.
const int c_CompleteAfterMs = 100;
const long long c_CompleteForMs = 15;
const int c_CompletePauseMs = 5;
} // namespace

namespace
{
// Texts in lower case as wxString::Lower makes them (towlower on every
// character), the characters below 128 read from a table of towlower's
// answers in the locale in use: most texts hold mostly those. Main thread.
class CLowerCase
{
public:
    CLowerCase()
    {
        const char* locale = setlocale(LC_CTYPE, nullptr);
        static std::string tableLocale;
        static bool made = false;
        if (!made || tableLocale != (locale ? locale : ""))
        {
            for (wint_t c = 0; c < 128; c++)
                c_Ascii[c] = static_cast<wchar_t>(towlower(c));
            tableLocale = locale ? locale : "";
            made = true;
        }
    }
    wxString operator()(const wxString& text) const
    {
        std::wstring lower(text.wc_str(), text.length());
        for (wchar_t& c : lower)
            c = static_cast<unsigned>(c) < 128 ? c_Ascii[c] : static_cast<wchar_t>(towlower(static_cast<wint_t>(c)));
        return wxString(lower);
    }

private:
    static wchar_t c_Ascii[128];
};
wchar_t CLowerCase::c_Ascii[128];
} // namespace

const ListBoxComponent::Folded& ListBoxComponent::GetFolded() const
{
    if (!m_Folded)
    {
        const CLowerCase lower;
        std::unique_ptr<Folded> folded(new Folded);
        folded->summary = lower(summary);
        folded->location = lower(location);
        folded->url = lower(url);
        folded->description = lower(description);
        folded->attachment = lower(attachment);
        for (const wxString& calendar : calendars)
            folded->calendars.Add(lower(calendar));
        for (const wxString& category : categories)
            folded->categories.Add(lower(category));
        m_Folded = std::move(folded);
    }
    return *m_Folded;
}

CComponentListBox::CComponentListBox() = default;

CComponentListBox::CComponentListBox(wxWindow* parent, wxWindowID id)
{
    Create(parent, id, wxDefaultPosition, wxDefaultSize, wxLB_MULTIPLE | wxBORDER_NONE, wxListBoxNameStr);
    Construct();
}

void CComponentListBox::Construct()
{
    hoverTimer.SetOwner(this, 306);
    retireTimer.SetOwner(this, 307);
    completeTimer.SetOwner(this, 308);
    // The toolkit's font and colour of lists, looked up once for the process
    // (for each appearance): a window without its own looks them up again
    // (making a list widget of the toolkit) whenever it is asked for them,
    // by every drawing context it paints with, and so does every new list.
    static wxFont listFont;
    static wxColour listColour;
    static int listDark = -1;
    const int dark = CWindowImplOSX::IsDarkMode() ? 1 : 0;
    if (listDark != dark || !wxIsMainThread())
    {
        listFont = GetFont();
        listColour = GetForegroundColour();
        listDark = dark;
    }
    normalFont = listFont;
    SetFont(normalFont);
    SetForegroundColour(listColour);
    titleFont = normalFont;
    titleFont.SetPointSize(static_cast<int>(titleFont.GetPointSize() * 1.1));
    titleFont.SetWeight(wxFONTWEIGHT_BOLD);
    smallFont = normalFont;
    smallFont.SetPointSize(static_cast<int>(smallFont.GetPointSize() * 0.7));
    LoadImages();
    SetBackgroundColour(CWindowImplOSX::IsDarkMode() ? wxColour(40, 40, 40) : wxColour(233, 233, 233));
}

CComponentListBox::~CComponentListBox()
{
    retireTimer.Stop();
    completeTimer.Stop();
    for (ListBoxComponent* row : allRows)
        delete row;
    for (ListBoxComponent* row : retiredRows)
        delete row;
}

// ---- rows ----

void CComponentListBox::SetListItems(CListBoxComponentArray& items, bool keepSelection, int sortColumn)
{
    c_SortColumn = sortColumn;
    const ViewPlace place = keepSelection ? GetViewPlace() : ViewPlace();
    if (&items != &allRows)
    {
        CListBoxComponentArray taken;
        taken.swap(items);
        ClearItems();
        allRows.swap(taken);
    }
    SortRows(allRows, sortColumn);
    if (keepSelection)
    {
        SetFilter(filterText);
        RestoreViewPlace(place);
    }
    else
        SetFilter(wxString());
    StartCompleting();
}

CComponentListBox::ViewPlace CComponentListBox::GetViewPlace() const
{
    ViewPlace place;
    place.m_FirstVisible = GetVisibleRowsBegin();
    place.m_Selected = GetSelectedItemGuids();
    return place;
}

void CComponentListBox::RestoreViewPlace(const ViewPlace& place)
{
    Reselect(place.m_Selected);
    if (place.m_FirstVisible < shownRows.size())
        ScrollToRow(place.m_FirstVisible);
}

void CComponentListBox::StartCompleting()
{
    nextToComplete = 0;
    if (!AreRowsComplete())
        completeTimer.StartOnce(c_CompleteAfterMs);
}

void CComponentListBox::ShowRows(CListBoxComponentArray& rows, CListBoxComponentArray& shown,
                                 const wxString& text, bool keepSelection, int sortColumn, bool own)
{
    c_SortColumn = sortColumn;
    const ViewPlace place = keepSelection ? GetViewPlace() : ViewPlace();
    if (own)
        ClearItems();
    allRows.swap(rows);
    rows.clear();
    filterText = text.Lower();
    shownRows.swap(shown);
    shown.clear();
    SetItemCount(shownRows.size());
    if (keepSelection)
        RestoreViewPlace(place);
    RefreshAll();
    StartCompleting();
}

void CComponentListBox::ShowFiltered(CListBoxComponentArray& shown, const wxString& text)
{
    filterText = text.Lower();
    shownRows.swap(shown);
    shown.clear();
    SetItemCount(shownRows.size());
    RefreshAll();
}

void CComponentListBox::Reselect(const wxArrayString& selected)
{
    DeselectAll();
    if (selected.empty())
        return;
    // A few UIDs are compared as they stand, more looked up.
    const UidSet many = selected.size() > 8 ? UidSet(selected.begin(), selected.end()) : UidSet();
    for (size_t i = 0; i < shownRows.size(); i++)
    {
        const wxString& uid = shownRows[i]->guid;
        if (many.empty() ? selected.Index(uid) != wxNOT_FOUND : many.count(uid) != 0)
            Select(i, true);
    }
}

bool CComponentListBox::AreRowsComplete() const
{
    for (size_t i = nextToComplete; i < allRows.size(); i++)
        if (!allRows[i]->IsComplete())
            return false;
    return true;
}

void CComponentListBox::OnCompleteTimer(wxTimerEvent&)
{
    const long long until = CClock::SteadyMillis() + c_CompleteForMs;
    for (size_t count = 0; nextToComplete < allRows.size(); count++)
    {
        // The clock is read every few rows: a row takes some microseconds.
        if (count % 32 == 31 && CClock::SteadyMillis() >= until)
            break;
        allRows[nextToComplete++]->Complete();
    }
    if (nextToComplete < allRows.size())
        completeTimer.StartOnce(c_CompletePauseMs);
}

void CComponentListBox::SortList(int sortColumn)
{
    SetListItems(allRows, true, sortColumn);
}

void CComponentListBox::ClearItems()
{
    SetItemCount(0);
    shownRows.clear();
    // Many rows are deleted a part at a time after this.
    retiredRows.insert(retiredRows.end(), allRows.begin(), allRows.end());
    allRows.clear();
    if (retiredRows.size() <= c_RowsDeletedAtOnce)
        DeleteRetiredRows();
    else if (!retireTimer.IsRunning())
        retireTimer.StartOnce(1);
}

void CComponentListBox::DeleteRetiredRows()
{
    const long long until = CClock::SteadyMillis() + c_DeleteForMs;
    for (size_t count = 0; !retiredRows.empty(); count++)
    {
        // The clock is read every few rows.
        if (count % 256 == 255 && CClock::SteadyMillis() >= until)
            break;
        delete retiredRows.back();
        retiredRows.pop_back();
    }
    if (!retiredRows.empty() && !retireTimer.IsRunning())
        retireTimer.StartOnce(1);
}

void CComponentListBox::OnRetireTimer(wxTimerEvent&)
{
    DeleteRetiredRows();
}

void CComponentListBox::Remove(const wxArrayString& uids)
{
    UidSet gone(uids.begin(), uids.end());
    // The selection goes to the row shown where the first removed row was.
    size_t lowest = shownRows.size();
    for (size_t i = 0; i < shownRows.size(); i++)
        if (gone.count(shownRows[i]->guid))
        {
            lowest = i;
            break;
        }
    // One pass over the rows, however many go.
    std::unordered_set<const ListBoxComponent*> dropped;
    CListBoxComponentArray kept;
    kept.reserve(allRows.size());
    for (ListBoxComponent* row : allRows)
    {
        if (gone.count(row->guid))
            dropped.insert(row);
        else
            kept.push_back(row);
    }
    const bool removed = !dropped.empty();
    if (removed)
    {
        // The rows that are not removed may point at these.
        for (ListBoxComponent* row : kept)
            if (row->parent && dropped.count(row->parent))
                row->parent = nullptr;
        shownRows.clear();
        SetItemCount(0);
        for (const ListBoxComponent* row : dropped)
            delete row;
        allRows.swap(kept);
    }
    // The rows left are filtered as before: the list shows what the search
    // text the manager shows asks for.
    const wxString filter = filterText;
    SetListItems(allRows, false, c_SortColumn);
    SetFilter(filter);
    DeselectAll();
    if (removed && lowest < shownRows.size())
        Select(lowest, true);
}

wxString CComponentListBox::GetItemGuid(size_t index) const
{
    return index < shownRows.size() ? shownRows[index]->guid : wxString();
}

wxArrayString CComponentListBox::GetSelectedItemGuids() const
{
    wxArrayString uids;
    if (shownRows.empty())
        return uids;
    unsigned long cookie = 0;
    for (int i = GetFirstSelected(cookie); i != wxNOT_FOUND; i = GetNextSelected(cookie))
        if (static_cast<size_t>(i) < shownRows.size())
            uids.Add(shownRows[static_cast<size_t>(i)]->guid);
    return uids;
}

wxArrayString CComponentListBox::GetAllItemGuids() const
{
    wxArrayString uids;
    uids.reserve(allRows.size());
    for (const ListBoxComponent* row : allRows)
        uids.Add(row->guid);
    return uids;
}

void CComponentListBox::SetShowDescriptions(bool show)
{
    // Nothing to draw again when nothing changes (the window tells its new
    // list the setting it starts with).
    if (show == showDescriptions)
        return;
    showDescriptions = show;
    RefreshAll();
}

void CComponentListBox::ToggleSelection()
{
    for (size_t i = 0; i < shownRows.size(); i++)
        Select(i, !IsSelected(i));
}

std::vector<size_t> CComponentListBox::DuplicateRows(const CListBoxComponentArray& rows)
{
    std::unordered_map<wxString, size_t, wxStringHash, wxStringEqual> last(rows.size() + 1);
    for (size_t i = 0; i < rows.size(); i++)
        last[rows[i]->GetFolded().summary] = i;
    std::vector<size_t> duplicates;
    for (size_t i = 0; i < rows.size(); i++)
        if (last[rows[i]->GetFolded().summary] != i)
            duplicates.push_back(i);
    return duplicates;
}

void CComponentListBox::SelectDuplicates()
{
    DeselectAll();
    for (size_t row : DuplicateRows(shownRows))
        Select(row, true);
}

// ---- keys and events ----

void CComponentListBox::SendToWindow(int id, const wxString& text, int value)
{
    wxCommandEvent* event = new wxCommandEvent(wxEVT_CUSTOM_EVENT, id);
    event->SetString(text);
    event->SetInt(value);
    event->SetEventObject(this);
    event->ResumePropagation(wxEVENT_PROPAGATE_MAX);
    QueueEvent(event);
}

void CComponentListBox::OnKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER)
        SendToWindow(ID_EDIT, wxString(), 0);
    else if (key == WXK_DELETE || key == WXK_NUMPAD_DELETE)
        SendToWindow(ID_DELETE, wxString(), 0);
    else if ((key == 'A' || key == 'a') && event.GetModifiers() == wxMOD_CONTROL)
        SelectAll();
    event.Skip();
}

void CComponentListBox::InitEvent(wxCommandEvent& event, int n)
{
    if (event.GetEventType() == wxEVT_LISTBOX && wxGetKeyState(WXK_CONTROL))
        RefreshAll();
    wxVListBox::InitEvent(event, n);
}

// ---- sorting ----

bool CComponentListBox::SortsByRest(int column)
{
    return CRowSorter::SortsByRest(column);
}

int CComponentListBox::SortListBoxComponent(ListBoxComponent** first, ListBoxComponent** second)
{
    const int key = c_SortColumn < 0 ? -c_SortColumn : c_SortColumn;
    // The rows compared may be ancestors of these: the keys of both chains.
    for (ListBoxComponent* row : {*first, *second})
        for (int steps = 0; row && steps <= c_MaxTreeSteps + 1; steps++, row = row->parent)
            CRowSorter::MakeKey(row, key);
    return CRowSorter::Compare(*first, *second, c_SortColumn);
}

void CComponentListBox::SortRows(CListBoxComponentArray& rows, int column)
{
    CRowSorter::Sort(rows, column);
}

// ---- texts ----

wxString CComponentListBox::GetRecurrenceText(const ListBoxComponent* row)
{
    switch (row->recurrence)
    {
    case ICAL_DAILY_RECURRENCE:
        return _("Daily");
    case ICAL_WEEKLY_RECURRENCE:
        return _("Weekly");
    case ICAL_MONTHLY_RECURRENCE:
        return _("Monthly");
    case ICAL_YEARLY_RECURRENCE:
        return _("Yearly");
    default:
        return wxString();
    }
}

wxString CComponentListBox::GetStatusText(const ListBoxComponent* row, bool shortForm)
{
    switch (row->status)
    {
    case ICAL_STATUS_COMPLETED:
        if (!shortForm && row->completed.IsValid())
            return _("Completed") + " (" + CUtil::FormatDate(row->completed, false) + ")";
        return _("Completed");
    case ICAL_STATUS_NEEDSACTION:
        return _("Needs Action");
    case ICAL_STATUS_CANCELLED:
        return _("Cancelled");
    case ICAL_STATUS_INPROCESS:
        if (!shortForm)
            return _("In Progress") + wxString::Format(" (%i%%)", row->percent);
        return _("In Progress");
    case ICAL_STATUS_NONE:
        return _("None");
    default:
        return wxString();
    }
}

wxString CComponentListBox::GetClassText(const ListBoxComponent* row, bool)
{
    switch (row->classification)
    {
    case ICAL_CLASS_PUBLIC:
        return _("Public");
    case ICAL_CLASS_PRIVATE:
        return _("Private");
    case ICAL_CLASS_CONFIDENTIAL:
        return _("Confidential");
    case ICAL_CLASS_NONE:
        return _("Default");
    default:
        return wxString();
    }
}

wxString CComponentListBox::GetPriorityText(const ListBoxComponent* row, bool shortForm)
{
    if (row->priority == 0)
        return shortForm ? _("None") : _("No priority");
    if (row->priority == 5)
        return shortForm ? _("Normal") : _("Normal priority");
    if (row->priority > 5)
        return shortForm ? _("Low") : _("Low priority");
    return shortForm ? _("High") : _("High priority");
}
