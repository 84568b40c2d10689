// CConfig: the settings file's groups besides the settings themselves
// (calendars, hot keys, active skin windows, custom task positions,
// categories, snooze times, manager columns, skin variables) and the
// accessors of per-window settings by role.
//
// Names that come from users or skins (skins, windows, variables) become
// group levels or entry names; "/" in them is stored as "_#FS#_", and texts
// are read with environment-variable expansion off, so that they come back
// exactly as they were written.
#include "Util.h"
#include "Config.h"

#include "CalendarHandlerFactory.h"
#include "ExpansionOff.h"
#include "Log.h"

#include <wx/config.h>
#include <wx/stdpaths.h>

#include <algorithm>
#include <climits>
#include <cwchar>
#include <string>

namespace
{
// Gives the configuration object in force, or null when none is set; callers test for null before
// they use it. Most methods below name their groups relative to the root, so they count on the
// root being the current path when they start, and go back to it before they return.
wxConfigBase* Settings()
{
    // False keeps the toolkit from creating a configuration of its own when none has been set.
    return wxConfigBase::Get(false);
}

// Reads a number as long and clamps it to int, so an oversized value ends at the limit instead of
// wrapping. Where long has 64 bits, a stored 3000000000 becomes 2147483647. A missing entry gives
// the fallback.
int ReadInt(wxConfigBase* config, const wxString& key, int fallback)
{
    long value = fallback;
    config->Read(key, &value, static_cast<long>(fallback));
    return static_cast<int>(std::clamp(value, static_cast<long>(INT_MIN), static_cast<long>(INT_MAX)));
}

// The integer a text begins with (white space and a sign allowed), 0 when
// it begins with none; clamped to the int range.
int LeadingInteger(const wxString& text)
{
    // Parsing stops at the first character that cannot belong to the number: "12abc" gives 12, "
    // -3x" gives -3 and "abc" gives 0.
    const std::wstring wide = text.ToStdWstring();
    wchar_t* end = nullptr;
    const long value = std::wcstol(wide.c_str(), &end, 10);
    // An end pointer that has not moved means that no digits were found.
    if (end == wide.c_str())
        return 0;
    return static_cast<int>(std::clamp(value, static_cast<long>(INT_MIN), static_cast<long>(INT_MAX)));
}

// A calendar's own handler settings live in <plug-in>/<calendar name>, the
// name taken as it is (the handler does the same). Deleting such a path for
// an empty name, or one with a "." or ".." level, would hit another group
// (an empty name is the whole plug-in group).
bool IsDeletableCalendarGroup(const wxString& calendarName)
{
    if (calendarName.empty())
        return false;
    wxString rest = calendarName;
    while (!rest.empty())
    {
        const wxString level = rest.BeforeFirst('/', &rest);
        if (level == "." || level == "..")
            return false;
    }
    return true;
}

// The group path of a skin variable, or "" when one of its levels cannot be
// a group.
wxString VariableGroup(const wxString& skin, const wxString& section)
{
    // Encoding comes before the check, so a "/" in the skin's name cannot open a further group
    // level.
    const wxString skinGroup = CUtil::EncodeForIni(skin);
    if (!CConfigBase::IsUsableGroupName(skinGroup))
        return wxEmptyString;
    // The path has no leading "/", so it holds only while the root is the current group. Without a
    // section the variables sit directly in the skin's group; with one they sit a level deeper.
    wxString path = "Variables/" + skinGroup;
    if (!section.empty())
    {
        const wxString sectionGroup = CUtil::EncodeForIni(section);
        if (!CConfigBase::IsUsableGroupName(sectionGroup))
            return wxEmptyString;
        path += "/" + sectionGroup;
    }
    return path;
}

// The names under which default folders are kept. SetDefaultPaths pairs them by index with its own
// list of folders, so both lists must keep the same order and length.
const wchar_t* const c_DefaultPathKinds[] = {L"AlarmFile", L"Attachment", L"CalendarFile"};

// Reads one column from each subgroup of the current group, which the caller must have entered.
// The new records belong to the vector and are freed through FreeAll.
void ReadColumns(wxConfigBase* config, std::vector<ManagerColumn*>& columns)
{
    wxString group;
    long index = 0;
    for (bool more = config->GetFirstGroup(group, index); more; more = config->GetNextGroup(group, index))
    {
        config->SetPath(group);
        ManagerColumn* column = new ManagerColumn;
        column->name = CUtil::DecodeForIni(group);
        column->Size = ReadInt(config, "Size", 0);
        column->Type = ReadInt(config, "Type", 0);
        column->Pos = ReadInt(config, "Pos", 0);
        // The enumeration works on the current group, so the parent must be current again before
        // GetNextGroup is called.
        config->SetPath("..");
        // Ordered by Pos; equal values keep file order.
        auto at = std::find_if(columns.begin(), columns.end(),
                               [column](const ManagerColumn* other) { return other->Pos > column->Pos; });
        // Groups need not be enumerated in the order of Pos, so each column goes in before the
        // first one with a greater Pos. With 0 and 3 already read, a column with 1 lands between
        // them.
        columns.insert(at, column);
    }
}

// Writes each column as a subgroup of the current group, named after the column. Two columns whose
// names encode alike would share a group, and the later would overwrite the earlier.
void WriteColumns(wxConfigBase* config, const std::vector<ManagerColumn*>& columns)
{
    for (size_t i = 0; i < columns.size(); ++i)
    {
        const wxString group = CUtil::EncodeForIni(columns[i]->name);
        if (!CConfigBase::IsUsableGroupName(group))
        {
            CLog::WarningArgs(L"The column \"%s\" cannot be stored",
                              static_cast<const wchar_t*>(columns[i]->name.wc_str()));
            // A skipped column leaves a gap in the stored positions, such as 0 and 2. That does no
            // harm, because ReadColumns uses Pos for ordering only.
            continue;
        }
        config->SetPath(group);
        config->Write("Size", static_cast<long>(columns[i]->Size));
        config->Write("Type", static_cast<long>(columns[i]->Type));
        // The place in the vector is what gets stored, not the record's own Pos, so reordering the
        // vector is enough to change the saved order.
        config->Write("Pos", static_cast<long>(i));
        config->SetPath("..");
    }
}

// For vectors that own their records: deletes them and empties the vector, so that no dangling
// pointers stay behind.
template <typename T>
void FreeAll(std::vector<T*>& records)
{
    for (T* record : records)
        delete record;
    records.clear();
}
} // namespace

// Frees the records that the collections own through pointers. The reading methods append to these
// lists, so reading a second time without this call would double the rows. Calendar names,
// categories and custom task positions are not touched here.
void CConfig::ClearCollections()
{
    FreeAll(m_ActiveSkins);
    FreeAll(m_Hotkeys);
    FreeAll(m_SnoozeTimeList);
    // The maps are visited through their addresses, so that the members themselves are emptied and
    // not copies of them.
    for (CTemplateMap* map : {&m_EventTemplates, &m_TodoTemplates})
    {
        for (auto& entry : *map)
            delete entry.second;
        map->clear();
    }
    FreeAll(m_EventColumns);
    FreeAll(m_TodoColumns);
}

// Appends the stored calendars to rows without creating handlers or changing the model. False
// means there is no configuration or no calendar group; a group with a count of zero gives true
// and adds nothing. Absolute paths let it start from any current group, and the path found at the
// start is restored.
bool CConfig::ReadCalendarRows(std::vector<CalendarItem>& rows) const
{
    wxConfigBase* config = Settings();
    if (!config || !config->HasGroup("/Calendars"))
        return false;
    CExpansionOff off(config);
    const wxString previous = config->GetPath();
    config->SetPath("/Calendars");
    const int count = ReadInt(config, "Count", 0);
    // The count alone decides how many rows come back: with a count of 3 and no Calendar2, the
    // second of the three rows holds defaults.
    for (int n = 1; n <= count; ++n)
    {
        // A missing group reads as defaults, without creating it.
        const wxString group = wxString::Format("/Calendars/Calendar%i", n);
        CalendarItem calendar;
        if (config->HasGroup(group))
        {
            config->SetPath(group);
            calendar.m_Name = config->Read("Name", wxEmptyString);
            calendar.m_PluginName = config->Read("Plugin", wxEmptyString);
            calendar.m_Enabled = config->ReadBool("Enabled", true);
            calendar.m_ReadOnly = config->ReadBool("ReadOnly", false);
            calendar.m_SuppressAlarms = config->ReadBool("SuppressAlarms", false);
            calendar.m_DefaultAlarm = config->Read("DefaultAlarm", wxEmptyString);
            calendar.m_VisualCategory = config->Read("VisualCategory", wxEmptyString);
            calendar.m_TimeOffset = ReadInt(config, "TimeOffset", 0);
            calendar.m_TimeZone = config->Read("TimeZone", wxEmptyString);
        }
        rows.push_back(calendar);
    }
    config->SetPath(previous);
    return true;
}

// Collects the names of the configured calendars in m_CalendarNames, which SaveCalendars later
// compares with the new list to find deleted ones. With keepHandlers the names are only noted;
// otherwise a handler is created for each row, and a calendar whose handler fails is logged and
// its name left out.
void CConfig::ReadCalendars(bool keepHandlers)
{
    // All rows are read before the first handler is made, because a handler may move the current
    // path while it reads its own settings.
    std::vector<CalendarItem> rows;
    if (!ReadCalendarRows(rows))
        return;
    // Not null here: ReadCalendarRows returns true only when there is a configuration.
    wxConfigBase* config = Settings();
    for (const CalendarItem& calendar : rows)
    {
        if (keepHandlers)
        {
            m_CalendarNames.Add(calendar.m_Name);
            continue;
        }
        // Handlers read their own groups: they are made at the root, and
        // each from the root, so that a handler that left another group
        // current cannot make the next calendar read from the wrong place.
        config->SetPath("/");
        ICalendarHandlerFactory* factory = GetCalendarHandlerFactory();
        if (factory && factory->CreateHandler(calendar, calendar.m_PluginName))
            m_CalendarNames.Add(calendar.m_Name);
        else
            CLog::WarningArgs(L"Unable to create handler for \"%s\"",
                              static_cast<const wchar_t*>(calendar.m_Name.wc_str()));
    }
    config->SetPath("/");
}

// Changes the stored flag of the first calendar with exactly this name, case included. It writes
// to the configuration only and leaves handlers and lists in memory alone.
void CConfig::EnableCalendar(const wxString& name, bool enable)
{
    wxConfigBase* config = Settings();
    // An empty name matches the first group without a name, which is no
    // configured calendar.
    if (!config || name.empty() || !config->HasGroup("Calendars"))
        return;
    CExpansionOff off(config);
    config->SetPath("Calendars");
    // The stored count is not used: the search runs from Calendar1 until a number has no group or
    // a row has no name.
    for (int n = 1;; ++n)
    {
        const wxString group = wxString::Format("Calendar%i", n);
        // Tested before the group is entered, since entering a missing group would create it.
        if (!config->HasGroup(group))
            break;
        config->SetPath(group);
        const wxString found = config->Read("Name", wxEmptyString);
        if (found == name)
        {
            config->Write("Enabled", enable);
            config->SetPath("..");
            break;
        }
        config->SetPath("..");
        if (found.empty())
            break;
    }
    config->SetPath("/");
}

// Works in three steps: delete the handler settings of calendars no longer listed, remove rows and
// entries that no longer belong to the group, then write the rows numbered from 1. Null rows are
// left out throughout.
void CConfig::SaveCalendars(const CCalendarArray& calendars)
{
    wxConfigBase* config = Settings();
    if (!config)
        return;
    ICalendarHandlerFactory* factory = GetCalendarHandlerFactory();

    // Calendars the user deleted leave their handler settings behind.
    const wxArrayString plugins = factory ? factory->GetPluginNames() : wxArrayString();
    for (const wxString& name : m_CalendarNames)
    {
        // Names are compared ignoring case, as the toolkit compares groups. A calendar renamed
        // only from "Work" to "WORK" still owns the same group, and deleting it would lose its
        // settings. Any other rename makes the old name count as deleted.
        const bool kept =
            std::any_of(calendars.begin(), calendars.end(),
                        [&name](const CalendarItem* row) { return row && row->m_Name.CmpNoCase(name) == 0; });
        if (kept || !IsDeletableCalendarGroup(name))
            continue;
        for (const wxString& plugin : plugins)
            if (!plugin.empty() && config->HasGroup(plugin + "/" + name))
                config->DeleteGroup(plugin + "/" + name);
    }

    // The group is rewritten where it stands: its rows are overwritten in
    // place and only rows beyond the new count are deleted, so that an
    // unchanged list leaves the file as it was.
    config->SetPath("Calendars");
    int n = 0;
    for (const CalendarItem* row : calendars)
        if (row)
            ++n;
    // Counts the rows that are not null, to match the numbering below: the list A, null, B gives a
    // count of 2, with A in Calendar1 and B in Calendar2.
    config->Write("Count", static_cast<long>(n));
    {
        // Names are collected first and deleted afterwards, because deleting during the
        // enumeration would shift the positions that the cookie refers to.
        wxArrayString stale;
        wxString group;
        long cookie = 0;
        for (bool more = config->GetFirstGroup(group, cookie); more; more = config->GetNextGroup(group, cookie))
        {
            long index = 0;
            // The number starts after the eight letters of "Calendar". With two rows, Calendar2
            // stays, while Calendar3, Calendar0 and CalendarX are stale.
            if (!group.StartsWith("Calendar") || !group.Mid(8).ToLong(&index) || index < 1 || index > n)
                stale.Add(group);
        }
        for (const wxString& name : stale)
            config->DeleteGroup(name);
        wxArrayString entries;
        wxString entry;
        for (bool more = config->GetFirstEntry(entry, cookie); more; more = config->GetNextEntry(entry, cookie))
            if (entry != "Count")
                entries.Add(entry);
        // False keeps the group in place whatever entries are removed from it.
        for (const wxString& name : entries)
            config->DeleteEntry(name, false);
    }
    // Numbering starts again and skips null rows just as the count did, so the numbers run from 1
    // to the count without gaps.
    n = 0;
    for (const CalendarItem* row : calendars)
    {
        if (!row)
            continue;
        config->SetPath(wxString::Format("Calendar%i", ++n));
        config->Write("Name", row->m_Name);
        // A calendar without a handler keeps the plug-in name it carries, so saving does not lose
        // the plug-in of a calendar that could not be loaded. With a handler, the factory names
        // the plug-in.
        const wxString plugin = !row->m_Handler ? row->m_PluginName
                                : factory       ? factory->GetPluginName(row->m_Handler)
                                                : wxString();
        if (plugin.empty())
            CLog::WarningArgs(L"The calendar \"%s\" has no plug-in",
                              static_cast<const wchar_t*>(row->m_Name.wc_str()));
        // An empty plug-in name is written too: the warning does not stop the row from being
        // saved.
        config->Write("Plugin", plugin);
        config->Write("Enabled", row->m_Enabled);
        config->Write("ReadOnly", row->m_ReadOnly);
        config->Write("SuppressAlarms", row->m_SuppressAlarms);
        config->Write("DefaultAlarm", row->m_DefaultAlarm);
        config->Write("VisualCategory", row->m_VisualCategory);
        config->Write("TimeOffset", static_cast<long>(row->m_TimeOffset));
        config->Write("TimeZone", row->m_TimeZone);
        config->SetPath("..");
    }
    config->SetPath("/");
}

// Appends the stored hot keys to m_Hotkeys, which owns them. A number without a group still yields
// a record with its initial values, so the list is as long as the stored count.
void CConfig::ReadHotkeys()
{
    wxConfigBase* config = Settings();
    if (!config || !config->HasGroup("Hotkeys"))
        return;
    CExpansionOff off(config);
    config->SetPath("Hotkeys");
    const int count = ReadInt(config, "Count", 0);
    for (int n = 1; n <= count; ++n)
    {
        HotkeyDefinition* hotkey = new HotkeyDefinition;
        const wxString group = wxString::Format("Hotkey%i", n);
        if (config->HasGroup(group))
        {
            config->SetPath(group);
            hotkey->KeyCode = ReadInt(config, "KeyCode", 0);
            hotkey->Modifier = ReadInt(config, "Modifier", 0);
            hotkey->Function = config->Read("Function", wxEmptyString);
            config->SetPath("..");
        }
        m_Hotkeys.push_back(hotkey);
    }
    config->SetPath("/");
}

// Replaces the stored hot keys with the given list; m_Hotkeys is not updated. The pointers are
// used without a test, so none may be null.
void CConfig::SaveHotkeys(const CHotkeyArray& hotkeys)
{
    wxConfigBase* config = Settings();
    if (!config)
        return;
    // Deleting the whole group removes rows beyond the new count: going from three hot keys to one
    // leaves no Hotkey2 or Hotkey3. The next call creates the group afresh.
    config->DeleteGroup("Hotkeys");
    config->SetPath("Hotkeys");
    config->Write("Count", static_cast<long>(hotkeys.size()));
    for (size_t i = 0; i < hotkeys.size(); ++i)
    {
        config->SetPath(wxString::Format("Hotkey%i", static_cast<int>(i + 1)));
        config->Write("KeyCode", static_cast<long>(hotkeys[i]->KeyCode));
        config->Write("Modifier", static_cast<long>(hotkeys[i]->Modifier));
        config->Write("Function", hotkeys[i]->Function);
        config->SetPath("..");
    }
    config->SetPath("/");
}

// Follows the scheme of ReadHotkeys: the count sets the length, a missing group leaves a record
// with its initial values, and m_ActiveSkins owns the result.
void CConfig::ReadActiveSkins()
{
    wxConfigBase* config = Settings();
    if (!config || !config->HasGroup("ActiveSkins"))
        return;
    CExpansionOff off(config);
    config->SetPath("ActiveSkins");
    const int count = ReadInt(config, "Count", 0);
    for (int n = 1; n <= count; ++n)
    {
        SkinConfig* window = new SkinConfig;
        const wxString group = wxString::Format("Window%i", n);
        if (config->HasGroup(group))
        {
            config->SetPath(group);
            window->Skin = config->Read("Skin", wxEmptyString);
            window->Name = config->Read("Name", wxEmptyString);
            config->SetPath("..");
        }
        m_ActiveSkins.push_back(window);
    }
    config->SetPath("/");
}

// Replaces both the stored windows and m_ActiveSkins with copies of the given list. Unlike
// SaveHotkeys it also calls Flush at the end.
void CConfig::SaveActiveSkins(const CSkinConfigArray& skins)
{
    wxConfigBase* config = Settings();
    if (!config)
        return;
    // Copies first: the caller may hand in the model's own list.
    CSkinConfigArray copies;
    for (const SkinConfig* window : skins)
        copies.push_back(new SkinConfig(*window));

    config->DeleteGroup("ActiveSkins");
    // If the caller passed m_ActiveSkins itself, skins is empty from here on, so the rest must
    // work from the copies.
    FreeAll(m_ActiveSkins);
    config->SetPath("ActiveSkins");
    config->Write("Count", static_cast<long>(copies.size()));
    for (size_t i = 0; i < copies.size(); ++i)
    {
        config->SetPath(wxString::Format("Window%i", static_cast<int>(i + 1)));
        config->Write("Skin", copies[i]->Skin);
        config->Write("Name", copies[i]->Name);
        config->SetPath("..");
        // Ownership of the copy passes to the model; the local vector only drops its pointer.
        m_ActiveSkins.push_back(copies[i]);
    }
    config->SetPath("/");
    Flush();
}

// Each entry's name is an encoded task identifier and its value the position. The value is read as
// text, so that a number followed by other characters still counts.
void CConfig::ReadCustomTodoPositions()
{
    wxConfigBase* config = Settings();
    if (!config || !config->HasGroup("CustomTodoPositions"))
        return;
    CExpansionOff off(config);
    config->SetPath("CustomTodoPositions");
    wxString key;
    long index = 0;
    for (bool more = config->GetFirstEntry(key, index); more; more = config->GetNextEntry(key, index))
        m_CustomTodoPositions[CUtil::DecodeForIni(key)] = LeadingInteger(config->Read(key, wxEmptyString));
    config->SetPath("/");
}

// Gives the task's stored position scaled by 16777216, or -1 when it has none. No stored value can
// be mistaken for that -1: even a stored -1 gives -16777216.
long long CConfig::GetCustomTodoPosition(const wxString& uid) const
{
    // Entry names lose trailing white space when the file is parsed, so an identifier that ends in
    // a space would not be found untrimmed.
    const wxString trimmed = wxString(uid).Trim(true);
    const CIndexMap::const_iterator found = m_CustomTodoPositions.find(trimmed);
    if (found == m_CustomTodoPositions.end())
        return -1;
    // The product needs 64 bits: a position of 200 gives 3355443200, which is beyond a 32-bit int.
    return static_cast<long long>(found->second) * 16777216LL;
}

// Adds the categories from the setting's semicolon-separated text to those already present; none
// are removed.
void CConfig::FillCategories()
{
    const wxArrayString names = CUtil::ParseStrings(m_DefaultCategories.m_Value, L";", false);
    for (const wxString& name : names)
        m_Categories.insert(name);
}

void CConfig::AddCategory(const wxString& category)
{
    m_Categories.insert(category);
}

// Turns the setting's text into records owned by m_SnoozeTimeList, in the order of the text.
// "5;10;0r" gives 5 and 10 minutes, then 0 minutes marked relative; a choice that does not begin
// with a number gives 0.
void CConfig::ParseSnoozeTimes()
{
    const wxArrayString choices = CUtil::ParseStrings(m_SnoozeTimes.m_Value, L";", false);
    // Taken by value, because the trailing "r" is cut off the loop's own copy.
    for (wxString choice : choices)
    {
        SnoozeTime* snooze = new SnoozeTime;
        if (choice.EndsWith("r"))
        {
            choice.RemoveLast();
            snooze->relative = true;
        }
        snooze->minutes = LeadingInteger(choice);
        m_SnoozeTimeList.push_back(snooze);
    }
}

// Every level is tested before it is entered, so that reading a file without column settings does
// not create empty groups.
void CConfig::ReadManagerColumns()
{
    wxConfigBase* config = Settings();
    if (!config || !config->HasGroup("ManagerColumns"))
        return;
    config->SetPath("ManagerColumns");
    if (config->HasGroup("Event"))
    {
        config->SetPath("Event");
        ReadColumns(config, m_EventColumns);
        config->SetPath("..");
    }
    if (config->HasGroup("Todo"))
    {
        config->SetPath("Todo");
        ReadColumns(config, m_TodoColumns);
        config->SetPath("..");
    }
    config->SetPath("/");
}

// Builds the group anew from both lists, so columns removed from them also vanish from the
// configuration.
void CConfig::WriteManagerColumns()
{
    wxConfigBase* config = Settings();
    if (!config)
        return;
    config->DeleteGroup("ManagerColumns");
    config->SetPath("ManagerColumns");
    config->SetPath("Event");
    WriteColumns(config, m_EventColumns);
    config->SetPath("../Todo");
    WriteColumns(config, m_TodoColumns);
    config->SetPath("/");
}

// An empty result may mean a stored empty text, a variable that is missing, or names that cannot
// be stored.
wxString CConfig::ReadVariable(const wxString& skin, const wxString& section, const wxString& name) const
{
    wxConfigBase* config = Settings();
    const wxString group = VariableGroup(skin, section);
    const wxString key = CUtil::EncodeForIni(name);
    // Looked for by path, so that reading never creates groups.
    if (!config || group.empty() || key.empty() || !config->HasEntry(group + "/" + key))
        return wxEmptyString;
    CExpansionOff off(config);
    config->SetPath(group);
    const wxString value = config->Read(key, wxEmptyString);
    config->SetPath("/");
    return value;
}

// Stores the text under the same encoded names that ReadVariable looks up. Without a configuration
// it returns silently; names that cannot be stored are logged and the value is dropped.
void CConfig::WriteVariable(const wxString& skin, const wxString& section, const wxString& name,
                            const wxString& value)
{
    wxConfigBase* config = Settings();
    const wxString group = VariableGroup(skin, section);
    const wxString key = CUtil::EncodeForIni(name);
    if (!config)
        return;
    if (group.empty() || key.empty())
    {
        CLog::WarningArgs(L"The variable \"%s\" of skin \"%s\" cannot be stored",
                          static_cast<const wchar_t*>(name.wc_str()),
                          static_cast<const wchar_t*>(skin.wc_str()));
        return;
    }
    // Creates the skin's and section's groups where they do not exist yet.
    config->SetPath(group);
    config->Write(key, value);
    config->SetPath("/");
}

// The two coordinates are separate settings under the same section and name. An empty name would
// change their defaults instead of one window's values.
void CConfig::SetDialogPosition(const wxString& section, const wxString& name, const wxPoint& position)
{
    m_WindowPositionX.Set(section, name, position.x);
    m_WindowPositionY.Set(section, name, position.y);
}

wxPoint CConfig::GetDialogPosition(const wxString& section, const wxString& name) const
{
    // Each coordinate is looked up on its own, so one can come from an override while the other
    // falls back to its default.
    return wxPoint(m_WindowPositionX.Get(section, name), m_WindowPositionY.Get(section, name));
}

void CConfig::SetDialogSize(const wxString& section, const wxString& name, const wxSize& size)
{
    m_WindowSizeX.Set(section, name, size.x);
    m_WindowSizeY.Set(section, name, size.y);
}

// Width and height fall back separately, as the coordinates of a position do.
wxSize CConfig::GetDialogSize(const wxString& section, const wxString& name) const
{
    return wxSize(m_WindowSizeX.Get(section, name), m_WindowSizeY.Get(section, name));
}

// Fills in folders for the kinds that have none, so a folder already set is kept. It therefore has
// to run after the stored paths have been read.
void CConfig::SetDefaultPaths()
{
    const wxStandardPaths& paths = wxStandardPaths::Get();
    const wxString folders[] = {paths.GetUserDir(wxStandardPaths::Dir_Music),
                                paths.GetUserDir(wxStandardPaths::Dir_Documents),
                                paths.GetUserDir(wxStandardPaths::Dir_Documents)};
    // HasValue is asked because Get would answer with the setting's default and could not show
    // that an override is missing.
    for (size_t i = 0; i < WXSIZEOF(c_DefaultPathKinds); ++i)
        if (!m_DefaultPath.HasValue("Path", c_DefaultPathKinds[i]))
            m_DefaultPath.Set("Path", c_DefaultPathKinds[i], folders[i]);
}

// The fixed section "Path" must match the one used in SetDefaultPaths and GetDefaultPath, or the
// folder would not be found again.
void CConfig::SetDefaultPath(const wxString& kind, const wxString& folder)
{
    m_DefaultPath.Set("Path", kind, folder);
}

wxString CConfig::GetDefaultPath(const wxString& kind) const
{
    return m_DefaultPath.Get("Path", kind);
}

// The primary and secondary order are two settings with the same addressing; the enumeration is
// stored as its integer value.
void CConfig::SetTodoListSorting(const wxString& section, const wxString& name, eTodoListSorting sorting,
                                 bool primary)
{
    (primary ? m_TodoListSorting : m_TodoListSorting2).Set(section, name, static_cast<int>(sorting));
}

eTodoListSorting CConfig::GetTodoListSorting(const wxString& section, const wxString& name,
                                             bool primary) const
{
    return static_cast<eTodoListSorting>(
        (primary ? m_TodoListSorting : m_TodoListSorting2).Get(section, name));
}
