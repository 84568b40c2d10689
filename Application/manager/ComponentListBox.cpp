#include "ComponentListBox.h"

#include "Clock.h"
#include "CustomEvent.h"
#include "ImageTools.h"
#include "Util.h"
#include "WindowImplOSX.h"

#include <wx/dcmemory.h>
#include <wx/listbox.h>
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

// Rows taken out of the list are deleted this many at a time, between the
// main loop's other work.
const size_t c_RowsDeletedAtOnce = 20000;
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
    // The toolkit's font of lists, looked up once: a window without a font
    // of its own looks it up again (making a list widget of the toolkit)
    // whenever it is asked for it, by every drawing context it paints with.
    normalFont = GetFont();
    SetFont(normalFont);
    SetForegroundColour(GetForegroundColour());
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
    size_t firstVisible = 0;
    wxArrayString selected;
    if (keepSelection)
    {
        firstVisible = GetVisibleRowsBegin();
        selected = GetSelectedItemGuids();
    }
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
        DeselectAll();
        // A few UIDs are compared as they stand, more looked up.
        const UidSet many = selected.size() > 8 ? UidSet(selected.begin(), selected.end()) : UidSet();
        if (!selected.empty())
            for (size_t i = 0; i < shownRows.size(); i++)
            {
                const wxString& uid = shownRows[i]->guid;
                if (many.empty() ? selected.Index(uid) != wxNOT_FOUND : many.count(uid) != 0)
                    Select(i, true);
            }
        if (firstVisible < shownRows.size())
            ScrollToRow(firstVisible);
    }
    else
        SetFilter(wxString());
    nextToComplete = 0;
    if (!AreRowsComplete())
        completeTimer.StartOnce(c_CompleteAfterMs);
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
    for (size_t count = 0; count < c_RowsDeletedAtOnce && !retiredRows.empty(); count++)
    {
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
    bool removed = false;
    for (size_t i = allRows.size(); i-- > 0;)
    {
        if (!gone.count(allRows[i]->guid))
            continue;
        // The rows that are not removed may point at this one.
        for (ListBoxComponent* row : allRows)
            if (row->parent == allRows[i])
                row->parent = nullptr;
        delete allRows[i];
        allRows.erase(allRows.begin() + static_cast<long>(i));
        removed = true;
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

namespace
{
wxString FirstOf(const wxArrayString& list)
{
    return list.IsEmpty() ? wxString() : list[0];
}

// The keys 1, 2, 11 and 12 (and any other outside 3 to 10) sort by a date.
bool SortsByDate(int key)
{
    return key < 3 || key > 10;
}


int64_t DateKey(const wxDateTime& date)
{
    return date.IsValid() ? date.GetValue().GetValue() : INT64_MAX;
}

// Sets the row's sort key for the key (without its sign). Texts are
// compared in lower case, as CmpNoCase compares them.
void MakeSortKey(ListBoxComponent* row, int key)
{
    switch (key)
    {
    case 2:
        row->sortDate = DateKey(row->end);
        break;
    case 3:
        row->sortText = row->summary.Lower();
        break;
    case 4:
        row->sortText = row->location.Lower();
        break;
    case 5:
        row->sortText = FirstOf(row->calendars).Lower();
        break;
    case 6:
        row->sortText = FirstOf(row->categories).Lower();
        break;
    case 7:
        row->sortText = row->url.Lower();
        break;
    case 8:
        row->sortText = CComponentListBox::GetRecurrenceText(row).Lower();
        break;
    case 9:
        row->sortText = wxString::Format("%i", row->priority);
        break;
    case 10:
        row->sortText = CComponentListBox::GetStatusText(row, false).Lower();
        break;
    case 11:
        row->sortDate = DateKey(row->created);
        break;
    case 12:
        row->sortDate = DateKey(row->modified);
        break;
    default:
        row->sortDate = DateKey(row->start.IsValid() ? row->start : row->end);
        break;
    }
}

// The sort order of two rows whose keys are made for the column (negative:
// reversed): tree order first, then the key, then (for dates) the summary,
// then the UID.
int CompareRows(const ListBoxComponent* a, const ListBoxComponent* b, int column)
{
    // Tree order: a row goes right after its parent, and the rows of one
    // parent are sorted among themselves.
    for (int steps = 0; a != b && a->parent != b->parent; steps++)
    {
        if (a == b->parent)
            return -1;
        if (a->parent == b)
            return 1;
        const ListBoxComponent* up = a->depth > b->depth ? a->parent : b->parent;
        // A chain that ends where its depth says it goes on, or goes round,
        // is compared as it stands.
        if (!up || steps > c_MaxTreeSteps)
            break;
        (a->depth > b->depth ? a : b) = up;
    }
    const int key = column < 0 ? -column : column;
    const bool reversed = column < 0;
    const ListBoxComponent* x = reversed ? b : a;
    const ListBoxComponent* y = reversed ? a : b;
    const bool dates = SortsByDate(key);
    int result = 0;
    if (dates)
        result = x->sortDate == y->sortDate ? 0 : x->sortDate < y->sortDate ? -1 : 1;
    else
        result = x->sortText.Cmp(y->sortText);
    if (result != 0)
        return result;
    if (dates)
    {
        result = a->summary.CmpNoCase(b->summary);
        if (result != 0)
            return result;
    }
    return a->guid.CmpNoCase(b->guid);
}
} // namespace

bool CComponentListBox::SortsByRest(int column)
{
    const int key = column < 0 ? -column : column;
    return key >= 4 && key <= 12 && key != 8;
}

int CComponentListBox::SortListBoxComponent(ListBoxComponent** first, ListBoxComponent** second)
{
    const int key = c_SortColumn < 0 ? -c_SortColumn : c_SortColumn;
    // The rows compared may be ancestors of these: the keys of both chains.
    for (ListBoxComponent* row : {*first, *second})
        for (int steps = 0; row && steps <= c_MaxTreeSteps + 1; steps++, row = row->parent)
        {
            if (SortsByRest(key))
                row->Complete();
            MakeSortKey(row, key);
        }
    return CompareRows(*first, *second, c_SortColumn);
}

void CComponentListBox::SortRows(CListBoxComponentArray& rows, int column)
{
    const int key = column < 0 ? -column : column;
    bool linked = false;
    for (ListBoxComponent* row : rows)
    {
        if (SortsByRest(key))
            row->Complete();
        MakeSortKey(row, key);
        linked = linked || row->parent;
    }
    if (linked || !SortsByDate(key))
    {
        std::sort(rows.begin(), rows.end(), [column](const ListBoxComponent* a, const ListBoxComponent* b)
                  { return CompareRows(a, b, column) < 0; });
        return;
    }
    // Rows without parents in the order of their dates, then summaries and
    // UIDs (as CompareRows orders them): sorted as pairs of date and row,
    // which a long list reads much faster than the rows themselves.
    struct Entry
    {
        int64_t date;
        ListBoxComponent* row;
    };
    std::vector<Entry> entries;
    entries.reserve(rows.size());
    for (ListBoxComponent* row : rows)
        entries.push_back({row->sortDate, row});
    const bool reversed = column < 0;
    std::sort(entries.begin(), entries.end(),
              [reversed](const Entry& a, const Entry& b)
              {
                  if (a.date != b.date)
                      return reversed ? b.date < a.date : a.date < b.date;
                  const int result = a.row->summary.CmpNoCase(b.row->summary);
                  return (result != 0 ? result : a.row->guid.CmpNoCase(b.row->guid)) < 0;
              });
    for (size_t i = 0; i < rows.size(); i++)
        rows[i] = entries[i].row;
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
