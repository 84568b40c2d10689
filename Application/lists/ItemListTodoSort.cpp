// The task list's sort values, comparisons, sort and group header labels.

#include "ItemListTodo.h"
#include "ItemListTodoSteps.h"

#include "CalendarManager.h"
#include "Clock.h"
#include "ItemSettings.h"
#include "TimeConverter.h"

#include <wx/intl.h>

#include <algorithm>
#include <climits>
#include <map>
#include <utility>
#include <vector>
#include <wx/longlong.h>

namespace
{
// Reduces a difference of any size to -1, 0 or 1, so callers can negate the result for a reversed
// order.
int Sign(long long difference)
{
    return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

// A sort value read as text; a list of texts joined by ";".
wxString AsText(const wxVariant& value)
{
    // A null value reads as an empty text, which the comparisons and header labels treat as no
    // value.
    if (value.IsNull())
        return wxString();
    // The list {"a", "b"} becomes "a;b". The escape character 0 turns escaping off, so a ";"
    // inside a text stays as it is.
    if (value.GetType() == "arrstring")
        return wxJoin(value.GetArrayString(), ';', 0);
    return value.GetString();
}

// A null or a value of another type gives an invalid date, which the callers take as empty.
wxDateTime AsDate(const wxVariant& value)
{
    return !value.IsNull() && value.GetType() == "datetime" ? value.GetDateTime() : wxDateTime();
}

// A null or a value of another type reads as 0, the same number as the first rank of a status or
// priority.
long AsLong(const wxVariant& value)
{
    return !value.IsNull() && value.GetType() == "long" ? value.GetLong() : 0;
}

// Where an empty value goes next to a non-empty one.
int EmptyOrder(bool aEmpty, bool emptyAtTop)
{
    // Exactly one of the two values must be empty. With emptyAtTop set, an empty a gives -1 and
    // comes first; a filled a gives 1. The callers negate the result for a reversed order, which
    // moves the empty values to the other end too.
    return aEmpty == emptyAtTop ? -1 : 1;
}

// The ranks set the sort order and are also the indexes into the status labels in LabelSome, so
// both must change together. Statuses without a case of their own share rank 0 with "Needs
// Action".
int StatusRank(icalproperty_status status)
{
    switch (status)
    {
    case ICAL_STATUS_COMPLETED:
        return 2;
    case ICAL_STATUS_CANCELLED:
        return 3;
    case ICAL_STATUS_INPROCESS:
        return 1;
    default:
        return 0;
    }
}

// Groups iCalendar priorities, where 1 is the highest and 0 means undefined: 1 to 4 give rank 0, 5
// gives 1, 6 to 9 give 2. Anything else gives 3, which puts tasks without a priority last in the
// unreversed order.
int PriorityRank(int priority)
{
    if (priority >= 1 && priority <= 4)
        return 0;
    if (priority == 5)
        return 1;
    if (priority >= 6 && priority <= 9)
        return 2;
    return 3;
}

// The date is taken by value, so resetting its time leaves the caller's date alone. An invalid
// date is returned as it is.
wxDateTime Midnight(wxDateTime date)
{
    if (date.IsValid())
        CUtil::ResetTime(date);
    return date;
}

// The primary value of a rank key, as the build read it for the sort or from
// the value.
long RankOf(const SortableTodoItem* entry, eTodoListSorting key)
{
    // The number read by the build counts only if it was read for this very key; otherwise the
    // variant is converted.
    if (entry->m_PrimaryRead && entry->m_PrimaryKey == key)
        return static_cast<long>(entry->m_PrimarySort.m_Number);
    return AsLong(entry->m_PrimaryValue);
}

// What SortVariant reads of a sort value.
using ReadValue = TodoSortValue;

// Converts a value once so that sorting needn't unpack variants in each comparison. Together with
// CompareRead it must give the same order as SortVariant, or lists with shared keys would sort
// differently from mixed ones.
ReadValue Read(eTodoListSorting key, const wxVariant& value)
{
    ReadValue read;
    switch (key)
    {
    case TODO_SORT_DUE_DATE:
    case TODO_SORT_START_DATE:
    {
        const wxDateTime date = AsDate(value);
        read.m_Valid = date.IsValid();
        // The number is the date in milliseconds. CompareRead looks at it only when both dates are
        // valid.
        if (read.m_Valid)
            read.m_Number = date.GetValue().GetValue();
        break;
    }
    case TODO_SORT_STATUS:
    case TODO_SORT_PRIORITY:
        read.m_Number = AsLong(value);
        break;
    case TODO_SORT_CUSTOM:
    {
        wxLongLong_t number = 0;
        // A text that isn't entirely a whole number counts as position 0.
        if (!AsText(value).ToLongLong(&number))
            number = 0;
        read.m_Number = number;
        break;
    }
    default:
        read.m_Text = AsText(value);
        read.m_Number = CUtil::ToLong(read.m_Text, 0);
        // For text keys, valid means not empty.
        read.m_Valid = !read.m_Text.empty();
        break;
    }
    return read;
}

// Compares instead of subtracting, because the difference of two distant 64-bit numbers could
// overflow.
int Order(long long a, long long b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

// SortVariant of two values read for the key.
int CompareRead(eTodoListSorting key, const ReadValue& a, const ReadValue& b, bool emptyAtTop)
{
    switch (key)
    {
    case TODO_SORT_DUE_DATE:
    case TODO_SORT_START_DATE:
        if (a.m_Valid && b.m_Valid)
            return Order(a.m_Number, b.m_Number);
        // Two missing dates are equal, which leaves the decision to the secondary key.
        if (a.m_Valid == b.m_Valid)
            return 0;
        return EmptyOrder(!a.m_Valid, emptyAtTop);
    case TODO_SORT_STATUS:
    case TODO_SORT_PRIORITY:
    case TODO_SORT_CUSTOM:
        return Order(a.m_Number, b.m_Number);
    default:
        // Numbers decide before the text does: texts read as 9 and 10 sort in that order, where a
        // plain text comparison would put "10" first. Texts with equal numbers go on to the empty
        // test and then to a comparison that ignores case.
        if (a.m_Number != b.m_Number)
            return a.m_Number < b.m_Number ? -1 : 1;
        if (!a.m_Valid && !b.m_Valid)
            return 0;
        if (a.m_Valid != b.m_Valid)
            return EmptyOrder(!a.m_Valid, emptyAtTop);
        return Sign(a.m_Text.CmpNoCase(b.m_Text));
    }
}

using Sorted = CItemListTodo::SortState::Sorted;

// Whether the entries share their keys and directions (those of one build
// do): then they are compared by values read once (Sorted), else as
// SortSortableTodoItem compares them.
bool SharedKeys(const CSortableTodoItemArray& entries)
{
    bool shared = true;
    for (const SortableTodoItem* entry : entries)
    {
        const SortableTodoItem* first = entries.front();
        // SortRead applies the first entry's keys and directions to the whole list, so one entry
        // that differs in any of them rules that path out. An empty list counts as shared; the
        // callers check the size themselves.
        shared = shared && entry->m_PrimaryKey == first->m_PrimaryKey &&
                 entry->m_SecondaryKey == first->m_SecondaryKey && entry->m_EmptyAtTop == first->m_EmptyAtTop &&
                 entry->m_ReversePrimary == first->m_ReversePrimary &&
                 entry->m_ReverseSecondary == first->m_ReverseSecondary;
    }
    return shared;
}

// Takes over a value the build has already read if it was read for the same key, and otherwise
// converts the variant. The primary and secondary values are decided separately.
Sorted ReadSorted(const SortableTodoItem* first, SortableTodoItem* entry)
{
    return Sorted{entry,
                  entry->m_PrimaryRead && entry->m_PrimaryKey == first->m_PrimaryKey
                      ? entry->m_PrimarySort
                      : Read(first->m_PrimaryKey, entry->m_PrimaryValue),
                  entry->m_SecondaryRead && entry->m_SecondaryKey == first->m_SecondaryKey
                      ? entry->m_SecondarySort
                      : Read(first->m_SecondaryKey, entry->m_SecondaryValue)};
}

// Sorts the read values by the keys of the first entry and puts their
// entries in that order.
void SortRead(std::vector<Sorted>& sorted, CSortableTodoItemArray& entries)
{
    // This points to the entry itself, not to its place in the list, so it stays usable while the
    // list is rewritten below.
    const SortableTodoItem* first = entries.front();
    // A stable sort keeps the build's order between equal entries.
    std::stable_sort(sorted.begin(), sorted.end(), [first](const Sorted& a, const Sorted& b) {
        // The direction is applied before the test for a tie. Numbers 1 and 2 compare as -1;
        // reversed that is 1, so 2 comes first. The secondary key is compared only at 0 and has
        // its own direction.
        int result = CompareRead(first->m_PrimaryKey, a.m_Primary, b.m_Primary, first->m_EmptyAtTop);
        if (first->m_ReversePrimary)
            result = -result;
        if (result == 0)
        {
            result = CompareRead(first->m_SecondaryKey, a.m_Secondary, b.m_Secondary, first->m_EmptyAtTop);
            if (first->m_ReverseSecondary)
                result = -result;
        }
        // Equal entries must give false here, since std::stable_sort needs a strict order.
        return result < 0;
    });
    // The list is overwritten only after sorting. The vector must hold every entry exactly once,
    // or some would be lost or doubled.
    for (size_t i = 0; i < sorted.size(); i++)
        entries[i] = sorted[i].m_Entry;
}

// Each comparison uses the keys and directions of its left-hand entry.
void SortMixed(CSortableTodoItemArray& entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const SortableTodoItem* a, const SortableTodoItem* b) {
        return SortSortableTodoItem(a, b) < 0;
    });
}

void SortEntries(CSortableTodoItemArray& entries)
{
    if (entries.size() > 1 && SharedKeys(entries))
    {
        std::vector<Sorted> sorted;
        sorted.reserve(entries.size());
        for (SortableTodoItem* entry : entries)
            sorted.push_back(ReadSorted(entries.front(), entry));
        SortRead(sorted, entries);
    }
    else if (entries.size() > 1)
        SortMixed(entries);
    // Works down through all levels. Each list of sub-tasks is tested for shared keys by itself,
    // so its path may differ from its parent's.
    for (SortableTodoItem* entry : entries)
        SortEntries(entry->m_Children);
}
} // namespace

// Returns a negative number if a comes first, 0 for a tie and a positive number otherwise, before
// any reversal. A change here has to be repeated in Read and CompareRead.
int SortVariant(eTodoListSorting key, const wxVariant& a, const wxVariant& b, bool emptyAtTop)
{
    switch (key)
    {
    case TODO_SORT_DUE_DATE:
    case TODO_SORT_START_DATE:
    {
        const wxDateTime first = AsDate(a);
        const wxDateTime second = AsDate(b);
        if (first.IsValid() && second.IsValid())
            return first.IsEarlierThan(second) ? -1 : (first.IsLaterThan(second) ? 1 : 0);
        if (first.IsValid() == second.IsValid())
            return 0;
        return EmptyOrder(!first.IsValid(), emptyAtTop);
    }
    case TODO_SORT_STATUS:
    case TODO_SORT_PRIORITY:
        // Widening before the subtraction keeps the difference in range where long has 32 bits.
        return Sign(static_cast<long long>(AsLong(a)) - AsLong(b));
    case TODO_SORT_CUSTOM:
    {
        wxLongLong_t first = 0;
        wxLongLong_t second = 0;
        if (!AsText(a).ToLongLong(&first))
            first = 0;
        if (!AsText(b).ToLongLong(&second))
            second = 0;
        return first < second ? -1 : (first > second ? 1 : 0);
    }
    default:
    {
        const wxString first = AsText(a);
        const wxString second = AsText(b);
        const long numberA = CUtil::ToLong(first, 0);
        const long numberB = CUtil::ToLong(second, 0);
        if (numberA != numberB)
            return numberA < numberB ? -1 : 1;
        if (first.empty() && second.empty())
            return 0;
        if (first.empty() != second.empty())
            return EmptyOrder(first.empty(), emptyAtTop);
        return Sign(first.CmpNoCase(second));
    }
    }
}

// The keys, directions and empty setting come from a alone; b supplies only its values. The
// secondary key is compared only when the primary one ties.
int SortSortableTodoItem(const SortableTodoItem* a, const SortableTodoItem* b)
{
    int result = SortVariant(a->m_PrimaryKey, a->m_PrimaryValue, b->m_PrimaryValue, a->m_EmptyAtTop);
    if (a->m_ReversePrimary)
        result = -result;
    if (result != 0)
        return result;
    result = SortVariant(a->m_SecondaryKey, a->m_SecondaryValue, b->m_SecondaryValue, a->m_EmptyAtTop);
    return a->m_ReverseSecondary ? -result : result;
}

// For callers that need only the variant: the number read along the way is dropped. The group
// value is still set on the entry if the key is its primary one.
wxVariant CItemListTodo::GetSortValue(eTodoListSorting key, SortableTodoItem* entry)
{
    TodoSortValue sort;
    bool read = false;
    return GetSortValue(key, entry, sort, read);
}

wxVariant CItemListTodo::GetSortValue(eTodoListSorting key, SortableTodoItem* entry, TodoSortValue& sort, bool& read,
                                      DateValues* dates)
{
    // Reset first, so the early return and the keys without a number report that sort holds
    // nothing usable. Dates, status, priority and custom set it to true; for the others the sort
    // converts the returned variant.
    read = false;
    CalendarComponent* task = entry->m_Component;
    if (!task || !task->m_Component)
        return wxVariant();
    icalcomponent* component = task->m_Component;
    // Has to come before the switch, whose cases use the fields stored in the entry.
    ReadTask(entry);
    const bool primary = key == entry->m_PrimaryKey;
    switch (key)
    {
    case TODO_SORT_ALPHABETICAL:
        return wxVariant(entry->m_Text);
    case TODO_SORT_CATEGORY:
    {
        wxArrayString all;
        CUtil::GetAllProperties(component, ICAL_CATEGORIES_PROPERTY, all);
        wxArrayString categories;
        // Empty categories are dropped, so a task that has only those gets an empty list and the
        // "No category" label.
        for (const wxString& category : all)
            if (!category.empty())
                categories.Add(category);
        return wxVariant(categories);
    }
    case TODO_SORT_DUE_DATE:
    case TODO_SORT_START_DATE:
    {
        // The due date comes from the entry, while the start is calculated for the current time
        // and so may differ between builds.
        const wxDateTime date =
            key == TODO_SORT_DUE_DATE ? entry->m_Due : CCalendarManager::CalculateTaskStartTime(task, CClock::Now());
        read = true;
        sort.m_Valid = date.IsValid();
        sort.m_Number = sort.m_Valid ? date.GetValue().GetValue() : 0;
        if (!dates)
        {
            // The sort value keeps the time and the group value is cut to midnight: a task due at
            // 14:30 sorts by 14:30 but groups with the others of that day.
            if (primary)
                entry->m_GroupValue = wxVariant(Midnight(date));
            return wxVariant(date);
        }
        // LLONG_MIN stands for all invalid dates, so they share one map entry and aren't mixed up
        // with a valid date whose tick value is 0.
        const long long ticks = sort.m_Valid ? sort.m_Number : LLONG_MIN;
        auto found = dates->find(ticks);
        // Each distinct moment has its two variants made once: first the full date, then its
        // midnight. Later entries with the same ticks reuse them.
        if (found == dates->end())
            found = dates->emplace(ticks, std::make_pair(wxVariant(date), wxVariant(Midnight(date)))).first;
        if (primary)
            entry->m_GroupValue = found->second.second;
        return found->second.first;
    }
    case TODO_SORT_STATUS:
    case TODO_SORT_PRIORITY:
    {
        // The rank must be a long, because AsLong accepts only variants of that type and reads
        // others as 0.
        const long rank = key == TODO_SORT_STATUS ? StatusRank(entry->m_Status) : PriorityRank(entry->m_Priority);
        if (primary)
            entry->m_GroupValue = wxVariant(rank);
        read = true;
        sort.m_Number = rank;
        return wxVariant(rank);
    }
    case TODO_SORT_LOCATION:
    {
        wxString location;
        CUtil::GetProperty(component, ICAL_LOCATION_PROPERTY, location);
        if (primary)
            entry->m_GroupValue = wxVariant(location);
        return wxVariant(location);
    }
    case TODO_SORT_CALENDAR:
    {
        wxArrayString names;
        // Null calendars are skipped. The remaining names keep the task's order, and the header
        // shows them joined, such as "A;B".
        for (const CCalendarHandler* calendar : task->m_Calendars)
            if (calendar)
                names.Add(calendar->m_Name);
        return wxVariant(names);
    }
    case TODO_SORT_CUSTOM:
    {
        wxString position;
        // The entry's own task: a build reads every task as stored.
        const long long number = static_cast<long long>(GetItemPosition(task, entry->m_Uid));
        AppendNumber(position, number);
        read = true;
        sort.m_Number = number;
        return wxVariant(position);
    }
    default:
        return wxVariant();
    }
}

// Runs all phases in one call, with a state of its own and the latest possible deadline.
void CItemListTodo::SortArray(CSortableTodoItemArray& entries)
{
    SortState state;
    SortSome(entries, state, LLONG_MAX);
}

// Sorts in steps: call it again with the same state and list until it returns true. The list must
// not change between calls, because the state keeps an index into it and pointers to its entries.
// After DONE, further calls do nothing and return true.
bool CItemListTodo::SortSome(CSortableTodoItemArray& entries, SortState& state, long long deadline)
{
    size_t done = 0;
    if (state.m_Phase == SortState::STARTING)
    {
        // Counts sorts begun; a call that resumes one doesn't get here.
        c_Sorts++;
        state.m_Next = 0;
        if (entries.size() > 1 && SharedKeys(entries))
        {
            state.m_Sorted.reserve(entries.size());
            state.m_Phase = SortState::READING;
        }
        else
        {
            // This path has no values to read ahead, so the top level is sorted in one go, without
            // a look at the deadline.
            if (entries.size() > 1)
                SortMixed(entries);
            state.m_Phase = SortState::CHILDREN;
        }
    }
    if (state.m_Phase == SortState::READING)
    {
        // The entries stay in their order until all are read and sorted.
        for (; state.m_Next < entries.size(); state.m_Next++, done++)
        {
            // Tested before the entry is read, so m_Next still names the first unread entry when
            // the next call resumes.
            if (StepUsedUp(done, 64, deadline))
                return false;
            state.m_Sorted.push_back(ReadSorted(entries.front(), entries[state.m_Next]));
        }
        // The sorting itself is a single step that the deadline can't interrupt; only the reading
        // before it is split.
        SortRead(state.m_Sorted, entries);
        state.m_Sorted = {};
        // The next phase walks the same list from its start, so the index has to go back to 0.
        state.m_Next = 0;
        state.m_Phase = SortState::CHILDREN;
    }
    if (state.m_Phase == SortState::CHILDREN)
    {
        // Each top-level entry's sub-tasks, and theirs, at once.
        for (; state.m_Next < entries.size(); state.m_Next++)
        {
            if (StepUsedUp(done, 64, deadline))
                return false;
            SortableTodoItem* entry = entries[state.m_Next];
            // Counts the entry and its direct sub-tasks as work done: an entry with three
            // sub-tasks adds 4. Deeper levels aren't counted.
            done += 1 + entry->m_Children.size();
            SortEntries(entry->m_Children);
        }
        state.m_Phase = SortState::DONE;
    }
    return true;
}

// Labels the whole list in one call, the way SortArray sorts it.
void CItemListTodo::CreateHeaderLabels(eTodoListSorting key, CSortableTodoItemArray& entries)
{
    LabelState state;
    LabelSome(key, entries, state, LLONG_MAX);
}

bool CItemListTodo::LabelSome(eTodoListSorting key, CSortableTodoItemArray& entries, LabelState& state,
                              long long deadline)
{
    if (!state.m_Started)
    {
        state.m_Started = true;
        // The format is read once and kept in the state, so labels made in later calls match the
        // first ones even if the setting changes in between.
        state.m_Format = WindowSetting(m_Window, &CConfig::m_TodoListHeaderFormat, wxString());
    }
    const wxString& format = state.m_Format;
    // Entries of one day share the label of the day: each is made once.
    std::map<long long, wxString>& dayLabels = state.m_DayLabels;
    for (size_t done = 0; state.m_Next < entries.size(); done++)
    {
        if (StepUsedUp(done, 64, deadline))
            return false;
        // The index moves on only after the deadline test, so an interrupted call neither skips
        // nor repeats an entry.
        SortableTodoItem* entry = entries[state.m_Next++];
        const wxVariant& value = entry->m_PrimaryValue;
        switch (key)
        {
        case TODO_SORT_CATEGORY:
            entry->m_HeaderLabel = AsText(value).empty() ? _("No category") : AsText(value);
            break;
        case TODO_SORT_DUE_DATE:
        case TODO_SORT_START_DATE:
        {
            // The date as the build read it for the sort, else from the value.
            const bool read = entry->m_PrimaryRead && entry->m_PrimaryKey == key;
            // When the build's value is used, this date stays invalid on purpose; validity and
            // ticks then come from m_PrimarySort.
            const wxDateTime date = read ? wxDateTime() : AsDate(value);
            const bool valid = read ? entry->m_PrimarySort.m_Valid : date.IsValid();
            const long long ticks = read ? entry->m_PrimarySort.m_Number : (valid ? date.GetValue().GetValue() : 0);
            if (!valid)
                entry->m_HeaderLabel = key == TODO_SORT_DUE_DATE ? _("No due date") : _("No start date");
            else
            {
                // The lookup goes by exact ticks, so 9:00 and 14:30 of one day have an entry each
                // in the map.
                auto found = dayLabels.find(ticks);
                if (found == dayLabels.end())
                    found = dayLabels.emplace(ticks, CreateStringFromDate(wxDateTime(wxLongLong(ticks)), m_Window, format))
                                .first;
                entry->m_HeaderLabel = found->second;
            }
            break;
        }
        case TODO_SORT_STATUS:
        {
            // Indexed by StatusRank: a cancelled task has rank 3 and gets "Cancelled". The range
            // test guards the array against a rank from a value of another origin.
            const wxString labels[] = {_("Needs Action"), _("In Progress"), _("Completed"), _("Cancelled")};
            const long rank = RankOf(entry, key);
            entry->m_HeaderLabel = rank >= 0 && rank <= 3 ? labels[rank] : _("None");
            break;
        }
        case TODO_SORT_PRIORITY:
        {
            // Indexed by PriorityRank: priority 5 has rank 1 and gets "Medium Priority", while
            // priority 0 has rank 3, past the array's end, and gets "No Priority".
            const wxString labels[] = {_("High Priority"), _("Medium Priority"), _("Low Priority")};
            const long rank = RankOf(entry, key);
            entry->m_HeaderLabel = rank >= 0 && rank <= 2 ? labels[rank] : _("No Priority");
            break;
        }
        case TODO_SORT_LOCATION:
            entry->m_HeaderLabel = AsText(value).empty() ? _("No location") : AsText(value);
            break;
        case TODO_SORT_CALENDAR:
            entry->m_HeaderLabel = AsText(value);
            break;
        // Alphabetical and custom order have no headers, so the entry's label is left as it was.
        default:
            break;
        }
    }
    return true;
}
