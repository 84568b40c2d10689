/*
 * Works out the editors' decisions from plain values, so that they need no window. The free
 * functions keep nothing between calls: they parse settings held as ";"-separated text, compute a
 * result and, for the location history, write the text back in the form they read. CWriteWait is
 * the one part with state. Start sets the calendars to wait for, each Report takes one off, and
 * the last one taken off decides between success and failure.
 */
#include "EditorRules.h"

#include "Util.h"

#include <algorithm>

namespace EditorRules
{
namespace
{
const struct
{
    const char* m_Name;
    int m_Page;
} c_DefaultLayout[] = {
    {"Summary", 0},    {"StartEnd", 0}, {"Description", 0}, {"Location", 1}, {"Url", 1},      {"Sensitivity", 1},
    {"Attachment", 1}, {"Alarms", 1},   {"Status", 1},      {"Priority", 1}, {"Progress", 1},
};

} // namespace

// Stops at the first character that is no digit: " -12px" gives -12, and "px" gives 0.
long LeadingNumber(const wxString& text)
{
    size_t i = 0;
    while (i < text.length() && wxIsspace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.length() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    // A value that has reached 100000000 takes no more digits, so the result has at most nine of
    // them and fits a 32-bit long.
    long value = 0;
    // Absurdly long numbers stop growing instead of overflowing.
    for (; i < text.length() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value < 100000000)
            value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

CIndexMap LayoutFromString(const wxString& text)
{
    CIndexMap layout(100);
    for (const auto& field : c_DefaultLayout)
        layout[field.m_Name] = field.m_Page;
    const wxArrayString parts = CUtil::ParseStrings(text, L";", false);
    // Steps by pairs, and the bound i + 1 drops a last name without a page. "Location;0;Url;-1"
    // puts both fields on page 0 and leaves the other defaults alone.
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
    {
        const long page = LeadingNumber(parts[i + 1]);
        layout[parts[i]] = page < 0 ? 0 : static_cast<int>(page);
    }
    return layout;
}
int ClampTimeStep(int step)
{
    return std::min(60, std::max(1, step));
}

std::vector<int> TimeListMinutes(int step)
{
    // Clamping comes first, as a step of 0 would divide by zero below. A step of 7 gives 205
    // entries, the last at 1428, which is 23:48.
    step = ClampTimeStep(step);
    std::vector<int> minutes;
    const int count = 1440 / step;
    minutes.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; i++)
        minutes.push_back(i * step);
    return minutes;
}

// Expects ascending minutes. With a step of 30, 10:30 (630) selects index 22, which is 11:00, and
// 23:45 selects the last entry, 47. For an empty list the 0 returned is no valid index.
size_t FirstEntryAfter(const std::vector<int>& minutes, int minuteOfDay)
{
    for (size_t i = 0; i < minutes.size(); i++)
        if (minutes[i] > minuteOfDay)
            return i;
    return minutes.empty() ? 0 : minutes.size() - 1;
}

wxString FilterCalendars(const wxString& selected, const wxString& included, const wxString& excluded,
                         const wxArrayString& usable)
{
    const wxArrayString excludedNames = CUtil::ParseStrings(excluded, L";", false);
    const wxArrayString names = CUtil::ParseStrings(included.empty() ? selected : included, L";", false);
    // Names compare exactly: excluding "Work" leaves "Homework" alone.
    wxArrayString kept;
    // The last test also drops a calendar named twice, so that each is kept once.
    for (const wxString& name : names)
        if (excludedNames.Index(name, true) == wxNOT_FOUND && usable.Index(name, true) != wxNOT_FOUND &&
            kept.Index(name, true) == wxNOT_FOUND)
            kept.Add(name);
    if (!kept.empty())
        return CUtil::CreateStrings(kept, ';');
    for (const wxString& name : usable)
        if (excludedNames.Index(name, true) == wxNOT_FOUND)
            return name;
    return wxString();
}

std::vector<Location> ReadLocationHistory(const wxString& withCount, const wxString& plain)
{
    std::vector<Location> history;
    const wxArrayString pieces = CUtil::ParseStrings(withCount, L";", false);
    // An odd number of pieces cannot be pairs of name and count, so such a text is passed over as
    // a whole in favour of the plain names.
    if (!pieces.empty() && pieces.size() % 2 == 0)
    {
        for (size_t i = 0; i < pieces.size(); i += 2)
        {
            Location entry;
            entry.m_Name = pieces[i];
            entry.m_Count = CUtil::ToLong(pieces[i + 1], 0);
            history.push_back(entry);
        }
        return history;
    }
    for (const wxString& name : CUtil::ParseStrings(plain, L";", false))
    {
        Location entry;
        entry.m_Name = name;
        history.push_back(entry);
    }
    return history;
}

wxArrayString LocationNames(const wxString& withCount, const wxString& plain, int mode)
{
    wxArrayString names;
    for (const Location& entry : ReadLocationHistory(withCount, plain))
        names.Add(entry.m_Name);
    if (mode == 2)
        names.Sort();
    return names;
}

wxString AddLocation(const wxString& withCount, const wxString& plain, const wxString& location, int mode,
                     int length)
{
    wxString text = location;
    // Replaced before the search, because ";" separates the stored pieces and a known location was
    // stored with the comma.
    text.Replace(";", ",");
    std::vector<Location> history = ReadLocationHistory(withCount, plain);
    size_t found = history.size();
    for (size_t i = 0; i < history.size(); i++)
        if (history[i].m_Name == text)
        {
            found = i;
            break;
        }
    if (found < history.size())
    {
        history[found].m_Count++;
        // Only a strictly smaller count is passed, so equals keep their order. From
        // "Office;3;Home;2", using Home once gives 3 and leaves it second; using it again gives 4
        // and moves it to the top.
        for (size_t i = found; i > 0 && history[i - 1].m_Count < history[i].m_Count; i--)
            std::swap(history[i - 1], history[i]);
    }
    else
    {
        while (static_cast<int>(history.size()) > std::max(0, length))
            history.pop_back();
        Location entry;
        entry.m_Name = text;
        if (mode == 0)
        {
            // The new entry takes the highest count present, which keeps the list in falling order
            // with the newcomer in front: before counts of 5 and 2 it starts at 5.
            for (const Location& each : history)
                entry.m_Count = std::max(entry.m_Count, each.m_Count);
            history.insert(history.begin(), entry);
        }
        else
            history.push_back(entry);
    }
    wxString result;
    for (const Location& entry : history)
    {
        if (!result.empty())
            result += ";";
        result += entry.m_Name + ";" + wxString::Format("%ld", entry.m_Count);
    }
    return result;
}

// A read-only item can still be saved as a new one or to a file, since neither writes to the item
// itself. A running save blocks only the OK button here.
CommandStates GetCommandStates(bool calendarSelected, bool readOnly, bool endBeforeStart, bool saving,
                               bool deleteAllowed)
{
    const bool s = calendarSelected;
    CommandStates states;
    states.m_DeleteButton = s && !readOnly && deleteAllowed;
    states.m_OkButton = s && !readOnly && !endBeforeStart && !saving;
    states.m_DeleteItem = s && !readOnly && deleteAllowed;
    states.m_SaveItem = s && !readOnly && !endBeforeStart;
    states.m_SaveAsNewItem = s && !endBeforeStart;
    states.m_SaveToFileItem = !endBeforeStart;
    states.m_CloseAcceptItem = s && !readOnly && !endBeforeStart;
    return states;
}

// Also forgets the outcome of an earlier wait. A calendar given twice is entered once, as Report
// takes off a single entry for it.
void CWriteWait::Start(const wxArrayString& calendars, const wxString& uid)
{
    m_Pending.clear();
    for (const wxString& calendar : calendars)
        if (m_Pending.Index(calendar, true) == wxNOT_FOUND)
            m_Pending.Add(calendar);
    m_Uid = uid;
    m_Failed = false;
    m_Reason.clear();
}

// Later reports then count as NOT_MINE. The failure flag and the reasons stay until the next
// Start.
void CWriteWait::Stop()
{
    m_Pending.clear();
}

// Waiting for A and B, a failure of A gives STILL_WAITING and a success of B then gives FAILED,
// because the flag outlasts the single report.
CWriteWait::eOutcome CWriteWait::Report(bool success, const wxString& calendar, const wxArrayString& uids,
                                        const wxString& reason)
{
    if (m_Pending.Index(calendar, true) == wxNOT_FOUND)
        return NOT_MINE;
    // A calendar that names the items of its write speaks of this item only
    // when it names its UID.
    if (!uids.empty() && uids.Index(m_Uid, true) == wxNOT_FOUND)
        return NOT_MINE;
    m_Pending.Remove(calendar);
    if (!success)
    {
        m_Failed = true;
        // A reason whose text is already contained is not repeated, as when several calendars fail
        // for the same cause.
        if (!reason.empty() && !m_Reason.Contains(reason))
            m_Reason += (m_Reason.empty() ? wxString() : wxString("\n")) + reason;
    }
    if (!m_Pending.empty())
        return STILL_WAITING;
    return m_Failed ? FAILED : ALL_WRITTEN;
}
} // namespace EditorRules
