// Event and task templates: their groups in the settings file, replacing
// and deleting by name in any case, the alarm lists and the sorted names.
#include "ConfigTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Templates live in two maps of the model, one for events and one for tasks, keyed by the
// lower-cased name while Name keeps its spelling. AddTemplate() also writes to the settings file
// straight away, so tests can look at the groups directly or load them into a second model through
// Reload().
class ConfigTemplates : public ConfigModelFixture
{
protected:
    // A new model loaded from what is on disk after a flush.
    std::unique_ptr<CConfig> Reload()
    {
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function
        // returning void. The flush must come before Open(), which reads from disk.
        EXPECT_TRUE(m_File->Flush());
        Open();
        // A separate model, so templates still held by m_Model can't pass for ones that were read
        // from the file.
        auto model = std::make_unique<CConfig>(false);
        model->Load(true);
        return model;
    }
    // Asks the global object on each call, so it stays valid after Open() has replaced the file.
    // The paths used are relative and count on the current path being the root.
    bool HasGroup(const wxString& path) { return wxConfigBase::Get()->HasGroup(path); }
};

// The caller must pass the new object on. AddTemplate() puts this very pointer in its map, so a
// test must not delete it afterwards.
ComponentTemplate* Named(const wxString& name)
{
    ComponentTemplate* t = new ComponentTemplate;
    t->Name = name;
    return t;
}

// Every field set to a value that differs from what a missing entry reads.
ComponentTemplate* Full(const wxString& name)
{
    ComponentTemplate* t = Named(name);
    t->Summary = " Lunch with $HOME ";
    t->Location = "Caf\u00e9 [corner]; # 2";
    t->Url = "https://example.org/a?b=c";
    t->Description = "line 1\nline 2\t\"quoted\" \\ back";
    t->StartTime = 12 * 60 + 30;
    // 0 is a real value here: a missing entry reads as -1.
    t->EndTime = 0;
    t->Sensitivity = 2;
    t->Busy = false;
    t->Calendars = "Home;Work/Shared";
    t->Categories = "Business,Calls";
    t->AllDayEvent = false;
    t->StartDefined = true;
    t->DueDefined = true;
    t->ShowInCalendar = false;
    t->Priority = 3;
    t->Status = 4;
    t->Progress = 55;
    t->Repeat = true;
    t->RepeatCount = 3;
    t->RepeatType = 1;
    t->WeeklyDays = 0x2A;
    t->MonthlySelection = 5;
    t->RepeatEnd = 2;
    t->RepeatTimes = 9;
    t->DatesLinked = false;
    // The two alarms differ in every list, for example times 10 and 11 but methods 2 and 1, so
    // swapped alarms or mixed-up lists would show.
    for (int i = 0; i < 2; ++i)
    {
        t->AlarmTime.Add(10 + i);
        t->AlarmChoise.Add(1 + i);
        t->AlarmMethod.Add(2 - i);
        t->AlarmFile.Add(wxString::Format("/sounds/alarm %i.wav", i));
        t->AlarmNoSound.Add(1 - i);
    }
    return t;
}

// Copies into a std::vector so that the expected values can be written as a braced list.
std::vector<int> Ints(const wxArrayInt& array)
{
    return std::vector<int>(array.begin(), array.end());
}

// Compares every field that Full() sets. A new field has to be added in both places, or the round
// trip will not notice when it is lost.
void ExpectSame(const ComponentTemplate& a, const ComponentTemplate& b)
{
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.Summary, b.Summary);
    EXPECT_EQ(a.Location, b.Location);
    EXPECT_EQ(a.Url, b.Url);
    EXPECT_EQ(a.Description, b.Description);
    EXPECT_EQ(a.StartTime, b.StartTime);
    EXPECT_EQ(a.EndTime, b.EndTime);
    EXPECT_EQ(a.Sensitivity, b.Sensitivity);
    EXPECT_EQ(a.Busy, b.Busy);
    EXPECT_EQ(a.AlarmTime, b.AlarmTime);
    EXPECT_EQ(a.AlarmChoise, b.AlarmChoise);
    EXPECT_EQ(a.AlarmMethod, b.AlarmMethod);
    EXPECT_EQ(a.AlarmFile, b.AlarmFile);
    EXPECT_EQ(a.AlarmNoSound, b.AlarmNoSound);
    EXPECT_EQ(a.Calendars, b.Calendars);
    EXPECT_EQ(a.Categories, b.Categories);
    EXPECT_EQ(a.AllDayEvent, b.AllDayEvent);
    EXPECT_EQ(a.StartDefined, b.StartDefined);
    EXPECT_EQ(a.DueDefined, b.DueDefined);
    EXPECT_EQ(a.ShowInCalendar, b.ShowInCalendar);
    EXPECT_EQ(a.Priority, b.Priority);
    EXPECT_EQ(a.Status, b.Status);
    EXPECT_EQ(a.Progress, b.Progress);
    EXPECT_EQ(a.Repeat, b.Repeat);
    EXPECT_EQ(a.RepeatCount, b.RepeatCount);
    EXPECT_EQ(a.RepeatType, b.RepeatType);
    EXPECT_EQ(a.WeeklyDays, b.WeeklyDays);
    EXPECT_EQ(a.MonthlySelection, b.MonthlySelection);
    EXPECT_EQ(a.RepeatEnd, b.RepeatEnd);
    EXPECT_EQ(a.RepeatTimes, b.RepeatTimes);
    EXPECT_EQ(a.DatesLinked, b.DatesLinked);
}
} // namespace

TEST_F(ConfigTemplates, EveryFieldRoundTripsThroughTheFileForBothKinds)
{
    const wxString names[] = {"Meeting", "a/b",        "Team [weekly]", "x=y",
                              "#1",      "\u00dcbung", "$HOME",         " padded"};
    for (const wxString& name : names)
    {
        m_Model->AddTemplate(Full(name), false);
        // The task gets a name of its own, so a template stored under the wrong kind is not found
        // where it is expected.
        m_Model->AddTemplate(Full(name + " task"), true);
    }
    auto loaded = Reload();
    for (const wxString& name : names)
    {
        // Built afresh for comparison, since the object made above was handed to the model.
        std::unique_ptr<ComponentTemplate> expected(Full(name));
        // Must stop the test on failure: operator[] on a missing key would insert a null pointer,
        // which the next line would dereference.
        ASSERT_EQ(loaded->m_EventTemplates.count(name.Lower()), 1u) << name;
        ExpectSame(*loaded->m_EventTemplates[name.Lower()], *expected);
        std::unique_ptr<ComponentTemplate> task(Full(name + " task"));
        ASSERT_EQ(loaded->m_TodoTemplates.count((name + " task").Lower()), 1u) << name;
        ExpectSame(*loaded->m_TodoTemplates[(name + " task").Lower()], *task);
    }
    // Eight names must give eight templates, with no extra ones from a name that was split or read
    // twice.
    EXPECT_EQ(loaded->m_EventTemplates.size(), WXSIZEOF(names));
    // A name with "/" is one group, not two levels.
    EXPECT_TRUE(HasGroup("Templates/Event/a_#FS#_b"));
    EXPECT_FALSE(HasGroup("Templates/Event/a"));
}

TEST_F(ConfigTemplates, MissingEntriesReadAsTheirDefaults)
{
    // The template group has no entries and its Alarm1 group is empty. The map key still is "bare"
    // although Name reads as empty, so the key comes from the group's name and not from the Name
    // entry.
    OpenWith("[Templates/Event/bare]\n[Templates/Event/bare/Alarm1]\n");
    m_Model->Load(true);
    ASSERT_EQ(m_Model->m_EventTemplates.count("bare"), 1u);
    const ComponentTemplate& t = *m_Model->m_EventTemplates["bare"];
    EXPECT_EQ(t.Name, "");
    EXPECT_EQ(t.StartTime, -1);
    EXPECT_EQ(t.EndTime, -1);
    EXPECT_EQ(t.Sensitivity, 0);
    EXPECT_TRUE(t.Busy);
    EXPECT_TRUE(t.AllDayEvent);
    EXPECT_FALSE(t.StartDefined);
    EXPECT_FALSE(t.DueDefined);
    EXPECT_TRUE(t.ShowInCalendar);
    EXPECT_FALSE(t.Repeat);
    EXPECT_EQ(t.RepeatCount, 1);
    // The values in this test are the ones Full() has to avoid. A field set to its default would
    // pass the round trip even if it were never written.
    EXPECT_EQ(t.RepeatType, 2);
    EXPECT_EQ(t.RepeatTimes, 1);
    EXPECT_TRUE(t.DatesLinked);
    EXPECT_TRUE(t.AlarmTime.empty()); // no AlarmCount: no alarms
    EXPECT_TRUE(m_Model->m_TodoTemplates.empty());
}

TEST_F(ConfigTemplates, AlarmCountIsLimitedAndMissingAlarmGroupsReadAsDefaults)
{
    // The count is capped at 5; a negative number or text that is no number gives 0.
    struct Case
    {
        const char* count;
        size_t alarms;
    } cases[] = {{"7", 5}, {"5", 5}, {"2", 2}, {"-3", 0}, {"x", 0}};
    for (const Case& c : cases)
    {
        // Only Alarm2 is in the file. Groups count from 1 and lists from 0, so its values belong
        // at index 1, while index 0 must be filled with defaults such as the time 15.
        OpenWith(std::string("[Templates/Todo/t]\nName=t\nAlarmCount=") + c.count +
                 "\n[Templates/Todo/t/Alarm2]\nAlarmTime=99\nAlarmChoise=2\nAlarmFile=b.wav\nAlarmMethod=1\n"
                 "AlarmNoSound=1\n");
        m_Model->Load(true);
        const ComponentTemplate& t = *m_Model->m_TodoTemplates["t"];
        // All five lists must have the same length even where groups are missing, so that one
        // index is valid in each of them.
        ASSERT_EQ(t.AlarmTime.size(), c.alarms) << c.count;
        ASSERT_EQ(t.AlarmChoise.size(), c.alarms);
        ASSERT_EQ(t.AlarmMethod.size(), c.alarms);
        ASSERT_EQ(t.AlarmFile.size(), c.alarms);
        ASSERT_EQ(t.AlarmNoSound.size(), c.alarms);
        if (c.alarms >= 2)
        {
            EXPECT_EQ(t.AlarmTime[0], 15);
            EXPECT_EQ(t.AlarmFile[0], "");
            EXPECT_EQ(t.AlarmTime[1], 99);
            EXPECT_EQ(t.AlarmChoise[1], 2);
            EXPECT_EQ(t.AlarmFile[1], "b.wav");
            EXPECT_EQ(t.AlarmMethod[1], 1);
            EXPECT_EQ(t.AlarmNoSound[1], 1);
        }
        // wxFileConfig's SetPath() creates groups that do not exist, so merely stepping into a
        // missing alarm group would leave it in the file.
        EXPECT_FALSE(HasGroup("Templates/Todo/t/Alarm1")) << "reading created a group";
    }
}

TEST_F(ConfigTemplates, AlarmsAreWrittenOnlyWhenTheirListsAgree)
{
    // Two times and two choices but only one file: the lists that must agree do not, so neither
    // the count nor any alarm group is written. The template itself is stored and loads without
    // alarms.
    ComponentTemplate* uneven = Named("Uneven");
    uneven->AlarmTime.Add(1);
    uneven->AlarmTime.Add(2);
    uneven->AlarmChoise.Add(0);
    uneven->AlarmChoise.Add(0);
    uneven->AlarmFile.Add("one.wav");
    m_Model->AddTemplate(uneven, false);
    EXPECT_FALSE(wxConfigBase::Get()->HasEntry("Templates/Event/Uneven/AlarmCount"));
    EXPECT_FALSE(HasGroup("Templates/Event/Uneven/Alarm1"));

    // Methods and no-sound flags may be shorter: the rest read back as 0.
    ComponentTemplate* three = Named("Three");
    for (int i = 0; i < 3; ++i)
    {
        three->AlarmTime.Add(5 * (i + 1));
        three->AlarmChoise.Add(i);
        three->AlarmFile.Add(wxString::Format("%i.wav", i));
    }
    // One method for three alarms: only Alarm1 gets an AlarmMethod entry, and the list reads back
    // as 2, 0, 0. The no-sound list is empty, so no alarm gets that entry.
    three->AlarmMethod.Add(2);
    m_Model->AddTemplate(three, false);
    EXPECT_TRUE(wxConfigBase::Get()->HasEntry("Templates/Event/Three/Alarm1/AlarmMethod"));
    EXPECT_FALSE(wxConfigBase::Get()->HasEntry("Templates/Event/Three/Alarm2/AlarmMethod"));
    EXPECT_FALSE(wxConfigBase::Get()->HasEntry("Templates/Event/Three/Alarm1/AlarmNoSound"));

    auto loaded = Reload();
    const ComponentTemplate& back = *loaded->m_EventTemplates["three"];
    EXPECT_EQ(Ints(back.AlarmMethod), (std::vector<int>{2, 0, 0}));
    EXPECT_EQ(Ints(back.AlarmNoSound), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(Ints(back.AlarmTime), (std::vector<int>{5, 10, 15}));
    // The 0 turns off wxSplit()'s escape character, which is a backslash by default.
    EXPECT_EQ(back.AlarmFile, wxSplit("0.wav;1.wav;2.wav", ';', 0));
    EXPECT_TRUE(loaded->m_EventTemplates["uneven"]->AlarmTime.empty());
}

TEST_F(ConfigTemplates, NamesDifferingInCaseReplaceAndDeleteEachOther)
{
    m_Model->AddTemplate(Named("Weekly Review"), true);
    ComponentTemplate* replacement = Named("WEEKLY review");
    replacement->Summary = "new";
    // Both spellings give the key "weekly review", so the new object takes the old one's place and
    // its spelling is the one listed and saved.
    m_Model->AddTemplate(replacement, true);
    // A first save and a replacement have nothing to warn about.
    EXPECT_EQ(Log().find("No such template"), std::string::npos) << Log();
    ASSERT_EQ(m_Model->m_TodoTemplates.size(), 1u);
    EXPECT_EQ(m_Model->m_TodoTemplates["weekly review"], replacement);
    EXPECT_EQ(m_Model->GetTemplateArray(true), wxArrayString(1, "WEEKLY review"));
    {
        auto loaded = Reload();
        ASSERT_EQ(loaded->m_TodoTemplates.size(), 1u);
        EXPECT_EQ(loaded->m_TodoTemplates["weekly review"]->Name, "WEEKLY review");
        EXPECT_EQ(loaded->m_TodoTemplates["weekly review"]->Summary, "new");
    }

    // Saved with capitals, deleted in lower case: map entry and group go,
    // and the deletion reaches the disk at once.
    m_Model->AddTemplate(Named("Team/Sync"), false);
    // Puts the group on disk first. Otherwise its absence after Open() would not show that the
    // deletion was saved.
    ASSERT_TRUE(m_File->Flush());
    m_Model->DeleteTemplate("team/sync", false);
    EXPECT_TRUE(m_Model->m_EventTemplates.empty());
    // A Flush() before this line would hide a deletion that had only happened in memory.
    Open();
    EXPECT_FALSE(HasGroup("Templates/Event/Team_#FS#_Sync"));
    EXPECT_TRUE(HasGroup("Templates/Todo/WEEKLY review"));
}

TEST_F(ConfigTemplates, DeletingAnUnknownNameOnlyWarns)
{
    m_Model->AddTemplate(Named("Kept"), false);
    // Events and tasks are looked up separately, so an event's name is unknown among the tasks.
    // The call must warn and leave the event and its group alone.
    m_Model->DeleteTemplate("Kept", true); // the other kind
    m_Model->DeleteTemplate("Missing", false);
    EXPECT_EQ(m_Model->m_EventTemplates.size(), 1u);
    EXPECT_TRUE(HasGroup("Templates/Event/Kept"));
    const std::string log = Log();
    EXPECT_NE(log.find("No such template \"Kept\""), std::string::npos);
    EXPECT_NE(log.find("No such template \"Missing\""), std::string::npos);
}

TEST_F(ConfigTemplates, NamesThatCannotBeAGroupAreNotWrittenElsewhere)
{
    m_Model->AddTemplate(Named("Safe"), false);
    // As paths below Templates/Event, the empty name and "." would mean that group itself, and
    // ".." would mean Templates. Full() sets Summary, so a stray write would show up in one of the
    // checks below.
    for (const wxString& name : {wxString(""), wxString("."), wxString("..")})
        m_Model->AddTemplate(Full(name), false);
    // Nothing landed in the kind's group, the "Templates" group or the root.
    EXPECT_FALSE(wxConfigBase::Get()->HasEntry("Templates/Event/Summary"));
    EXPECT_FALSE(wxConfigBase::Get()->HasEntry("Templates/Summary"));
    EXPECT_FALSE(wxConfigBase::Get()->HasEntry("Summary"));
    EXPECT_NE(Log().find("cannot be stored"), std::string::npos);
    // They stay usable until the program ends.
    EXPECT_EQ(m_Model->m_EventTemplates.count(".."), 1u);
    // Taken as a path, this name would lead to the Templates group and deleting it would remove
    // every template. "Safe" must survive.
    m_Model->DeleteTemplate("..", false);
    EXPECT_TRUE(HasGroup("Templates/Event/Safe"));
}

TEST_F(ConfigTemplates, TemplateArrayIsSortedByPlainComparison)
{
    // Capitals sort before small letters.
    for (const char* name : {"beta", "Zeta", "alpha", "A"})
        m_Model->AddTemplate(Named(name), false);
    m_Model->AddTemplate(Named("Z"), true);
    // The order comes from the names as spelled, not from the lower-cased map keys, which would
    // put "Zeta" last.
    EXPECT_EQ(m_Model->GetTemplateArray(false), wxSplit("A;Zeta;alpha;beta", ';', 0));
    EXPECT_EQ(m_Model->GetTemplateArray(true), wxArrayString(1, "Z"));
    // "a" replaces "A": one template per name in any case.
    m_Model->AddTemplate(Named("a"), false);
    // The new spelling also moves the template: "A" stood before "Zeta", "a" stands after it.
    EXPECT_EQ(m_Model->GetTemplateArray(false), wxSplit("Zeta;a;alpha;beta", ';', 0));
}

TEST_F(ConfigTemplates, ClearAndLoadStartFromEmptyMaps)
{
    // The same name may exist once per kind, as each kind has its own map and its own groups.
    m_Model->AddTemplate(Named("quickadd"), false);
    m_Model->AddTemplate(Named("QuickAdd"), true);
    // Quick add looks its template up by the lower-cased name.
    EXPECT_EQ(m_Model->m_EventTemplates["quickadd"]->Name, "quickadd");
    EXPECT_EQ(m_Model->m_TodoTemplates["quickadd"]->Name, "QuickAdd");
    // Clear() empties only the maps. The groups stay in the settings file, so the Load() below
    // finds both templates again.
    m_Model->Clear();
    EXPECT_TRUE(m_Model->m_EventTemplates.empty());
    EXPECT_TRUE(m_Model->m_TodoTemplates.empty());
    m_Model->Load(true);
    // Loading again must leave one template per kind, with nothing carried over from the load
    // before.
    m_Model->Load(true);
    EXPECT_EQ(m_Model->m_EventTemplates.size(), 1u);
    EXPECT_EQ(m_Model->m_TodoTemplates.size(), 1u);
}
