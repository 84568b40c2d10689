// CConfig: the event and task templates, one group each under
// Templates/Event and Templates/Todo, named by the template's name ("/"
// stored as "_#FS#_"). Group names match without regard to case in the
// file configuration, and the maps are keyed by the lower-cased name.
#include "Util.h"
#include "Config.h"

#include "ExpansionOff.h"
#include "Log.h"

#include <wx/config.h>

#include <algorithm>
#include <climits>

namespace
{
// Alarms a template keeps at most.
const int c_MaxAlarms = 5;

// Reading, writing and deleting all build their paths from these two names, so changing one would
// cut templates already stored under it off from the program.
const char* KindGroup(bool isTodo)
{
    return isTodo ? "Todo" : "Event";
}

// A missing entry gives the fallback. The value is read as a long and clamped rather than cut:
// where long has 64 bits, a stored 3000000000 becomes 2147483647, while a plain cast could turn it
// negative.
int ReadInt(wxConfigBase* config, const wxString& key, int fallback)
{
    long value = fallback;
    config->Read(key, &value, static_cast<long>(fallback));
    return static_cast<int>(std::clamp(value, static_cast<long>(INT_MIN), static_cast<long>(INT_MAX)));
}

// The cast selects the long form of Write, the counterpart of the long read in ReadInt.
void WriteInt(wxConfigBase* config, const wxString& key, int value)
{
    config->Write(key, static_cast<long>(value));
}
} // namespace

// Walks the tree by moving the configuration's current path, which must be at the root on entry
// because "Templates" is a relative name. Templates already in the maps stay unless a group with
// the same key replaces them.
void CConfig::ReadTemplates()
{
    wxConfigBase* config = wxConfigBase::Get(false);
    // SetPath on a file configuration creates a group it cannot find, so each level is tested
    // first; otherwise a mere read would add empty groups to the settings.
    if (!config || !config->HasGroup("Templates"))
        return;
    config->SetPath("Templates");
    for (bool isTodo : {false, true})
    {
        if (!config->HasGroup(KindGroup(isTodo)))
            continue;
        CTemplateMap& templates = isTodo ? m_TodoTemplates : m_EventTemplates;
        config->SetPath(KindGroup(isTodo));
        wxString group;
        long index = 0;
        for (bool more = config->GetFirstGroup(group, index); more; more = config->GetNextGroup(group, index))
        {
            config->SetPath(group);
            ComponentTemplate* componentTemplate = ReadTemplate();
            // GetNextGroup lists the subgroups of the current group, so the path must be back at
            // the kind's group before the loop advances.
            config->SetPath("..");
            // Two groups whose names differ only in case cannot both exist
            // in the file; the later one would win all the same.
            const wxString key = CUtil::DecodeForIni(group).Lower();
            // The maps own their templates through plain pointers. Reading again over a filled map
            // therefore has to free the old object before its slot is reused.
            CTemplateMap::iterator existing = templates.find(key);
            if (existing != templates.end())
                delete existing->second;
            templates[key] = componentTemplate;
        }
        config->SetPath("..");
    }
    // The other template functions also start from relative paths and count on finding the root
    // here.
    config->SetPath("/");
}

// Reads from whatever group is current, so the caller sets the path first. The result is never
// null and belongs to the caller; without a configuration it is a template as its constructor
// leaves it.
ComponentTemplate* CConfig::ReadTemplate()
{
    ComponentTemplate* t = new ComponentTemplate;
    wxConfigBase* config = wxConfigBase::Get(false);
    if (!config)
        return t;
    // By default wxConfigBase replaces references such as $HOME in the strings it reads, which
    // would change a template's text, so this stands before the first read.
    CExpansionOff off(config);
    // Keys and value types mirror WriteTemplate. A field added to one function needs the same key
    // in the other, or its value is lost between runs.
    t->Name = config->Read("Name", wxEmptyString);
    t->Summary = config->Read("Summary", wxEmptyString);
    t->Location = config->Read("Location", wxEmptyString);
    t->Url = config->Read("Url", wxEmptyString);
    t->Description = config->Read("Description", wxEmptyString);
    t->StartTime = ReadInt(config, "StartTime", -1);
    t->EndTime = ReadInt(config, "EndTime", -1);
    t->Sensitivity = ReadInt(config, "Sensitivity", 0);
    t->Busy = config->ReadBool("Busy", true);
    t->Calendars = config->Read("Calendars", wxEmptyString);
    t->Categories = config->Read("Categories", wxEmptyString);
    t->AllDayEvent = config->ReadBool("AllDayEvent", true);
    t->StartDefined = config->ReadBool("StartDefined", false);
    t->DueDefined = config->ReadBool("DueDefined", false);
    t->ShowInCalendar = config->ReadBool("ShowInCalendar", true);
    t->Priority = ReadInt(config, "Priority", 0);
    t->Status = ReadInt(config, "Status", 0);
    t->Progress = ReadInt(config, "Progress", 0);
    t->Repeat = config->ReadBool("Repeat", false);
    t->RepeatCount = ReadInt(config, "RepeatCount", 1);
    t->RepeatType = ReadInt(config, "RepeatType", 2);
    t->WeeklyDays = ReadInt(config, "WeeklyDays", 0);
    t->MonthlySelection = ReadInt(config, "MonthlySelection", 0);
    t->RepeatEnd = ReadInt(config, "RepeatEnd", 0);
    t->RepeatTimes = ReadInt(config, "RepeatTimes", 1);
    t->DatesLinked = config->ReadBool("DatesLinked", true);

    // A stored count of 8 becomes 5 and one of -2 becomes 0, so a damaged entry cannot make the
    // loop run long.
    const int count = std::clamp(ReadInt(config, "AlarmCount", 0), 0, c_MaxAlarms);
    for (int n = 1; n <= count; ++n)
    {
        // A missing alarm group reads as defaults, without creating it.
        const wxString group = wxString::Format("Alarm%i", n);
        const bool present = config->HasGroup(group);
        if (present)
            config->SetPath(group);
        // Every pass adds one element to each of the five lists, even for a missing group. An
        // index thus means the same alarm in all of them, and the size check in WriteTemplate
        // holds for a template read here.
        t->AlarmFile.Add(present ? config->Read("AlarmFile", wxEmptyString) : wxString());
        t->AlarmNoSound.Add(present ? ReadInt(config, "AlarmNoSound", 0) : 0);
        t->AlarmTime.Add(present ? ReadInt(config, "AlarmTime", 15) : 15);
        t->AlarmChoise.Add(present ? ReadInt(config, "AlarmChoise", 0) : 0);
        t->AlarmMethod.Add(present ? ReadInt(config, "AlarmMethod", 0) : 0);
        if (present)
            config->SetPath("..");
    }
    return t;
}

// Expects the path at the root and brings it back there. Entries already in the group under keys
// not written now would stay, which is why AddTemplate deletes an old template first. Nothing is
// flushed here.
void CConfig::WriteTemplate(const ComponentTemplate* t, bool isTodo)
{
    wxConfigBase* config = wxConfigBase::Get(false);
    if (!config || !t)
        return;
    // Encoding keeps a name to one path step: "Work/Home" becomes the group "Work_#FS#_Home"
    // instead of a group "Home" inside "Work". The "Name" entry below keeps the original spelling.
    const wxString group = CUtil::EncodeForIni(t->Name);
    // Tested before the first SetPath, so this return leaves the path untouched. The template
    // stays usable in memory but is not stored.
    if (!CConfigBase::IsUsableGroupName(group))
    {
        CLog::WarningArgs(L"The template \"%s\" cannot be stored",
                          static_cast<const wchar_t*>(t->Name.wc_str()));
        return;
    }
    config->SetPath("Templates");
    config->SetPath(KindGroup(isTodo));
    config->SetPath(group);
    config->Write("Name", t->Name);
    config->Write("Summary", t->Summary);
    config->Write("Location", t->Location);
    config->Write("Url", t->Url);
    config->Write("Description", t->Description);
    WriteInt(config, "StartTime", t->StartTime);
    WriteInt(config, "EndTime", t->EndTime);
    WriteInt(config, "Sensitivity", t->Sensitivity);
    config->Write("Busy", t->Busy);
    config->Write("Calendars", t->Calendars);
    config->Write("Categories", t->Categories);
    config->Write("AllDayEvent", t->AllDayEvent);
    config->Write("StartDefined", t->StartDefined);
    config->Write("DueDefined", t->DueDefined);
    config->Write("ShowInCalendar", t->ShowInCalendar);
    WriteInt(config, "Priority", t->Priority);
    WriteInt(config, "Status", t->Status);
    WriteInt(config, "Progress", t->Progress);
    config->Write("Repeat", t->Repeat);
    WriteInt(config, "RepeatCount", t->RepeatCount);
    WriteInt(config, "RepeatType", t->RepeatType);
    WriteInt(config, "WeeklyDays", t->WeeklyDays);
    WriteInt(config, "MonthlySelection", t->MonthlySelection);
    WriteInt(config, "RepeatEnd", t->RepeatEnd);
    WriteInt(config, "RepeatTimes", t->RepeatTimes);
    config->Write("DatesLinked", t->DatesLinked);

    // The three parallel lists must agree for the alarms to mean anything.
    const size_t count = t->AlarmTime.size();
    // If the lengths differ, no count is written, and a fresh group then reads back with no
    // alarms.
    if (t->AlarmChoise.size() == count && t->AlarmFile.size() == count)
    {
        WriteInt(config, "AlarmCount", static_cast<int>(count));
        for (size_t i = 0; i < count; ++i)
        {
            // Groups count from 1 as in ReadTemplate: index 0 goes to "Alarm1".
            config->SetPath(wxString::Format("Alarm%i", static_cast<int>(i + 1)));
            WriteInt(config, "AlarmTime", t->AlarmTime[i]);
            WriteInt(config, "AlarmChoise", t->AlarmChoise[i]);
            config->Write("AlarmFile", t->AlarmFile[i]);
            // These two lists may be shorter than the others; an entry left out reads back as 0.
            if (i < t->AlarmMethod.size())
                WriteInt(config, "AlarmMethod", t->AlarmMethod[i]);
            if (i < t->AlarmNoSound.size())
                WriteInt(config, "AlarmNoSound", t->AlarmNoSound[i]);
            config->SetPath("..");
        }
    }
    config->SetPath("/");
}

// Takes ownership of t. It must be a new object, not one already in the map, because a replacement
// deletes the stored object first.
void CConfig::AddTemplate(ComponentTemplate* t, bool isTodo)
{
    if (!t)
        return;
    // A record of the same name is replaced; a new name has none to delete.
    const CTemplateMap& templates = isTodo ? m_TodoTemplates : m_EventTemplates;
    // Names are compared in lower case, so "work" replaces "Work". Deleting also removes the old
    // group with its alarm groups: when one alarm replaces three, no "Alarm2" or "Alarm3" is left
    // behind. The test avoids the warning DeleteTemplate logs for an unknown name.
    if (templates.find(t->Name.Lower()) != templates.end())
        DeleteTemplate(t->Name, isTodo);
    (isTodo ? m_TodoTemplates : m_EventTemplates)[t->Name.Lower()] = t;
    WriteTemplate(t, isTodo);
}

void CConfig::DeleteTemplate(const wxString& name, bool isTodo)
{
    CTemplateMap& templates = isTodo ? m_TodoTemplates : m_EventTemplates;
    // The key is a copy made before the template is freed, so name may refer to that template's
    // own Name; after the delete only the key is used.
    const wxString key = name.Lower();
    CTemplateMap::iterator found = templates.find(key);
    if (found == templates.end())
    {
        CLog::WarningArgs(L"No such template \"%s\"", static_cast<const wchar_t*>(name.wc_str()));
        return;
    }
    delete found->second;
    templates.erase(found);

    wxConfigBase* config = wxConfigBase::Get(false);
    if (!config)
        return;
    // The lower-cased key still finds a group stored as "Work", since the file configuration
    // ignores case in group names.
    const wxString group = CUtil::EncodeForIni(key);
    const wxString path = wxString("Templates/") + KindGroup(isTodo) + "/" + group;
    // WriteTemplate refuses unusable names, so for those there is no group to remove.
    if (CConfigBase::IsUsableGroupName(group) && config->HasGroup(path))
        config->DeleteGroup(path);
    Flush();
}

wxArrayString CConfig::GetTemplateArray(bool isTodo) const
{
    const CTemplateMap& templates = isTodo ? m_TodoTemplates : m_EventTemplates;
    wxArrayString names;
    for (const auto& entry : templates)
        names.Add(entry.second->Name);
    // The default sort minds case: "Zoo" comes before "apple".
    names.Sort();
    return names;
}
