// The settings model: catalogue, load, save (at once and deferred),
// legacy entries, language, refresh step and reset.
#include "ConfigTestSupport.h"
#include <wx/intl.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace
{
// The models are never handed a file: they read and write through the one the fixture holds open
// as m_File. A test can therefore prepare it, look at it or change it beneath a model.
class ConfigModel : public ConfigFileFixture
{
protected:
    // The current group must be the root again, whose path reads as an empty string, or relative
    // names used later would land in the wrong group. m_File must also be open here, so a test
    // that closes it has to call Open before it ends.
    void TearDown() override
    {
        EXPECT_EQ(m_File->GetPath(), "");
        ConfigFileFixture::TearDown();
    }
    // A fresh model loaded from what is on disk now.
    std::unique_ptr<CConfig> LoadFromDisk()
    {
        // Opening comes first, since Load reads through m_File.
        Open();
        auto model = std::make_unique<CConfig>(false);
        model->Load(false);
        return model;
    }

};

// Gives null when the entry holds another type, so the if/else chains below use it to find the
// type of each entry.
template <typename T>
T* As(CConfigBase* base)
{
    return dynamic_cast<T*>(base);
}

// A value per catalogue position that differs from every default.
int NumberFor(size_t i)
{
    // Position 5 gives 1005. The round-trip test stores the negated number, -1005, as the window's
    // override, so that a mix-up of default and override shows.
    return 1000 + static_cast<int>(i);
}
// Packs what an ini file can easily damage into one text: blanks at both ends, the characters = ;
// and #, quotes, a backslash and a letter outside ASCII. Losing or changing one of them fails the
// round trip.
wxString TextFor(size_t i)
{
    return wxString::Format(L" v%zu = ; # \"q\" \\ \u00fc ", i);
}
} // namespace

TEST_F(ConfigModel, CatalogueListsAreCompleteOrderedAndUnique)
{
    CConfig model(false);
    // The second round sees the lists as Clear leaves them. Entries added without emptying the
    // lists first would give 190 and 170 instead of 95 and 85.
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_EQ(model.GetSettings().size(), 95u);
        // 82 global values plus "MachineID", the key of the oldest stored
        // password form, "UpdateServer", the version check's host, kept
        // as settings rather than built in, and "MaxDownloadSizeMB", the
        // limit of a download.
        ASSERT_EQ(model.GetValues().size(), 85u);
        std::set<CConfigBase*> objects;
        std::set<wxString> keys;
        for (CConfigBase* base : model.GetSettings())
        {
            objects.insert(base);
            if (auto* s = As<CConfigSetting<int>>(base))
                keys.insert(s->GetKey());
            else if (auto* s = As<CConfigSetting<bool>>(base))
                keys.insert(s->GetKey());
            else if (auto* s = As<CConfigSetting<wxString>>(base))
                keys.insert(s->GetKey());
            else
                ADD_FAILURE() << "a global value in the settings list";
        }
        for (CConfigBase* base : model.GetValues())
        {
            objects.insert(base);
            if (auto* v = As<CConfigValue<int>>(base))
                keys.insert(v->m_Key);
            else if (auto* v = As<CConfigValue<bool>>(base))
                keys.insert(v->m_Key);
            else if (auto* v = As<CConfigValue<wxString>>(base))
                keys.insert(v->m_Key);
            else
                ADD_FAILURE() << "a per-window setting in the values list";
        }
        // A set drops duplicates, so 95 + 85 = 180 objects means that none is listed twice. The
        // same count of keys means that no key is shared, not even between a setting and a value.
        EXPECT_EQ(objects.size(), 180u);
        EXPECT_EQ(keys.size(), 180u);
        // First and last of each list, as the file's order depends on it.
        EXPECT_EQ(model.GetSettings().front(), &model.m_WeekendDays);
        EXPECT_EQ(model.GetSettings().back(), &model.m_FontFace);
        EXPECT_EQ(model.GetValues().front(), &model.m_FirstRun);
        EXPECT_EQ(model.GetValues().back(), &model.m_ShowCustomizeTip);
        model.Clear(); // rebuilt, not appended to
    }
}

TEST_F(ConfigModel, FreshModelHoldsTheCatalogueDefaults)
{
    CConfig model(false);
    // No override exists for this skin and window, so the answer is the default.
    EXPECT_EQ(model.m_WeekendDays.Get("Skin", "Calendar"), 65);
    EXPECT_EQ(model.m_WindowPositionX.Get("Dialog", "Options"), -1);
    // Empty skin and window names address the default itself; Set uses the same convention.
    EXPECT_EQ(model.m_ScheduleEndHour.Get("", ""), 24);
    EXPECT_TRUE(model.m_ShowFullEventSummary.Get("S", "W"));
    EXPECT_EQ(model.m_FontFace.Get("S", "W"), "");
    EXPECT_TRUE(model.m_FirstRun.m_Value);
    EXPECT_EQ(model.m_TooltipTodoItems.m_Value, -1);
    EXPECT_EQ(model.m_ManagerActiveFilter.m_Value, 1014);
    EXPECT_EQ(model.m_HTTPServerPort.m_Value, 35423);
    EXPECT_EQ(model.m_DefaultAlarmFile.m_Value, "resources/alarm.wav");
    EXPECT_EQ(model.m_SnoozeTimes.m_Value, "1;5;10;30;60;120;0r;1r;10r;60r");
    EXPECT_EQ(model.m_AddYearsCategoryList.m_Value, "Birthday;Anniversary");
    // With ";" as the delimiter, wxStringTokenize also returns empty tokens between two
    // separators, so a doubled ";" in the list would break the count of 34.
    const wxArrayString categories = wxStringTokenize(model.m_DefaultCategories.m_Value, ";");
    ASSERT_EQ(categories.size(), 34u);
    EXPECT_EQ(categories[0], "Anniversary");
    EXPECT_EQ(categories[10], "Follow Up");
    EXPECT_EQ(categories[33], "Medical");
    EXPECT_EQ(model.GetPendingSaves(), 0);
    EXPECT_FALSE(model.IsExiting());

    // Every per-window setting answers with its built-in default for any window.
    for (CConfigBase* base : model.GetSettings())
    {
        if (auto* s = As<CConfigSetting<int>>(base))
        {
            EXPECT_EQ(s->Get("S", "W"), s->GetBuiltInDefault()) << s->GetKey();
        }
        else if (auto* s = As<CConfigSetting<bool>>(base))
        {
            EXPECT_EQ(s->Get("S", "W"), s->GetBuiltInDefault()) << s->GetKey();
        }
        else if (auto* s = As<CConfigSetting<wxString>>(base))
        {
            EXPECT_EQ(s->Get("S", "W"), s->GetBuiltInDefault()) << s->GetKey();
        }
    }
}

TEST_F(ConfigModel, PasswordEncodingDefaultFollowsTheConstructorFlag)
{
    for (bool flag : {true, false})
    {
        CConfig model(flag);
        EXPECT_EQ(model.m_UseCustomPasswordEncoding.m_Value, flag);
        // Moves the value away from the flag, so that only a real reset in Clear can bring it
        // back.
        model.m_UseCustomPasswordEncoding.m_Value = !flag;
        model.Clear();
        EXPECT_EQ(model.m_UseCustomPasswordEncoding.m_Value, flag);
        model.Load(false); // empty file: still the flag
        EXPECT_EQ(model.m_UseCustomPasswordEncoding.m_Value, flag);
    }
    // The flag is no more than a default: an entry in the file wins over it, here a stored 0 over
    // true.
    OpenWith("[GlobalSettings]\nUseCustomPasswordEncoding=0\n");
    CConfig model(true);
    model.Load(false);
    EXPECT_FALSE(model.m_UseCustomPasswordEncoding.m_Value);
}

// Custom task positions are the one thing here that Clear must leave alone. As a load also starts
// from the built-in state, code that adds a member to the model has to decide which side it
// belongs to.
TEST_F(ConfigModel, ClearKeepsCustomTaskPositionsAndEmptiesTheRest)
{
    CConfig model(false);
    model.m_CustomTodoPositions["uid-1"] = 3;
    model.m_GridList.Add("row");
    model.m_CalendarNames.Add("Home");
    model.m_Categories.insert("Work");
    model.m_FontScale.Set("S", "W", 150);
    model.m_MaxAlarmWidth.m_Value = 10;
    model.Clear();
    EXPECT_EQ(model.m_CustomTodoPositions["uid-1"], 3);
    EXPECT_TRUE(model.m_GridList.empty());
    EXPECT_TRUE(model.m_CalendarNames.empty());
    EXPECT_TRUE(model.m_Categories.empty());
    // HasValue tells a removed override from one that was merely set back to the default; Get
    // would answer the same for both.
    EXPECT_FALSE(model.m_FontScale.HasValue("S", "W"));
    EXPECT_EQ(model.m_MaxAlarmWidth.m_Value, 400);
}

// Every catalogue entry: changed default, a per-window override for a skin
// whose name holds "/", a value for every global; saved, read back from disk
// by a new model, then reset by Clear.
TEST_F(ConfigModel, EveryEntryRoundTripsThroughTheFileAndResets)
{
    // The "/" separates groups in a path of the file, and brackets enclose a group's header. Both
    // names must survive this, or the override would end up in a different, deeper group.
    const wxString skin = "Skins/Dark [v2]";
    const wxString window = "Event List/1";
    {
        // This model lives in a block of its own, so the later checks can rest only on what
        // reached the file.
        CConfig model(false);
        const auto& settings = model.GetSettings();
        for (size_t i = 0; i < settings.size(); ++i)
        {
            if (auto* s = As<CConfigSetting<int>>(settings[i]))
            {
                s->Set("", "", NumberFor(i));
                // Default and override must differ, or a lost override would go unnoticed: Get
                // would fall back to the default and return the expected value.
                s->Set(skin, window, -NumberFor(i));
            }
            else if (auto* s = As<CConfigSetting<bool>>(settings[i]))
            {
                // A bool has just two values, so the default is flipped and the override takes the
                // built-in one. With a built-in true, the default is false and the override true.
                // A save that skipped overrides equal to the built-in value would lose it.
                s->Set("", "", !s->GetBuiltInDefault());
                s->Set(skin, window, s->GetBuiltInDefault());
            }
            else if (auto* s = As<CConfigSetting<wxString>>(settings[i]))
            {
                s->Set("", "", TextFor(i));
                // Adding 1000 keeps the two sets of texts apart: defaults use positions 0 to 94 at
                // most, overrides 1000 to 1094.
                s->Set(skin, window, TextFor(i + 1000));
            }
        }
        const auto& values = model.GetValues();
        for (size_t i = 0; i < values.size(); ++i)
        {
            if (auto* v = As<CConfigValue<int>>(values[i]))
                v->m_Value = NumberFor(i);
            else if (auto* v = As<CConfigValue<bool>>(values[i]))
                v->m_Value = !v->m_Value;
            else if (auto* v = As<CConfigValue<wxString>>(values[i]))
                v->m_Value = TextFor(i);
        }
        model.Save(true);
        EXPECT_FALSE(model.m_FirstRun.m_Value);
        EXPECT_FALSE(m_File->HasUnsavedChanges()); // flushed at once
    }

    std::unique_ptr<CConfig> model = LoadFromDisk();
    // An untouched model supplies the defaults of the global values. Both models build their lists
    // in the same order, so position i is the same entry in each. The per-window settings need no
    // such partner, as they know their built-in default.
    CConfig reference(false);
    const auto& settings = model->GetSettings();
    for (size_t i = 0; i < settings.size(); ++i)
    {
        if (auto* s = As<CConfigSetting<int>>(settings[i]))
        {
            EXPECT_EQ(s->Get("", ""), NumberFor(i)) << s->GetKey();
            // A skin without an override gets the changed default: at position 5 that is 1005 for
            // "Other" and -1005 for the stored skin.
            EXPECT_EQ(s->Get("Other", window), NumberFor(i)) << s->GetKey();
            EXPECT_EQ(s->Get(skin, window), -NumberFor(i)) << s->GetKey();
            EXPECT_TRUE(s->HasValue(skin, window)) << s->GetKey();
        }
        else if (auto* s = As<CConfigSetting<bool>>(settings[i]))
        {
            EXPECT_EQ(s->Get("", ""), !s->GetBuiltInDefault()) << s->GetKey();
            EXPECT_EQ(s->Get(skin, window), s->GetBuiltInDefault()) << s->GetKey();
            EXPECT_TRUE(s->HasValue(skin, window)) << s->GetKey();
        }
        else if (auto* s = As<CConfigSetting<wxString>>(settings[i]))
        {
            EXPECT_EQ(s->Get("", ""), TextFor(i)) << s->GetKey();
            EXPECT_EQ(s->Get(skin, window), TextFor(i + 1000)) << s->GetKey();
        }
    }
    const auto& values = model->GetValues();
    const auto& defaults = reference.GetValues();
    for (size_t i = 0; i < values.size(); ++i)
    {
        if (auto* v = As<CConfigValue<int>>(values[i]))
        {
            EXPECT_EQ(v->m_Value, NumberFor(i)) << v->m_Key;
        }
        else if (auto* v = As<CConfigValue<bool>>(values[i]))
        {
            if (v == &model->m_FirstRun)
            {
                EXPECT_FALSE(v->m_Value); // every save clears it
            }
            else
            {
                EXPECT_EQ(v->m_Value, !As<CConfigValue<bool>>(defaults[i])->m_Value) << v->m_Key;
            }
        }
        else if (auto* v = As<CConfigValue<wxString>>(values[i]))
        {
            EXPECT_EQ(v->m_Value, TextFor(i)) << v->m_Key;
        }
    }

    // Clear has to undo two layers, and one Get for the overridden window checks both. At position
    // 5, a surviving override would answer -1005 and a surviving changed default 1005, instead of
    // the built-in value.
    model->Clear();
    for (size_t i = 0; i < settings.size(); ++i)
    {
        if (auto* s = As<CConfigSetting<int>>(settings[i]))
        {
            EXPECT_EQ(s->Get(skin, window), s->GetBuiltInDefault()) << s->GetKey();
        }
        else if (auto* s = As<CConfigSetting<bool>>(settings[i]))
        {
            EXPECT_EQ(s->Get(skin, window), s->GetBuiltInDefault()) << s->GetKey();
        }
        else if (auto* s = As<CConfigSetting<wxString>>(settings[i]))
        {
            EXPECT_EQ(s->Get(skin, window), s->GetBuiltInDefault()) << s->GetKey();
        }
    }
    for (size_t i = 0; i < values.size(); ++i)
    {
        if (auto* v = As<CConfigValue<int>>(values[i]))
        {
            EXPECT_EQ(v->m_Value, As<CConfigValue<int>>(defaults[i])->m_Value) << v->m_Key;
        }
        else if (auto* v = As<CConfigValue<bool>>(values[i]))
        {
            EXPECT_EQ(v->m_Value, As<CConfigValue<bool>>(defaults[i])->m_Value) << v->m_Key;
        }
        else if (auto* v = As<CConfigValue<wxString>>(values[i]))
        {
            EXPECT_EQ(v->m_Value, As<CConfigValue<wxString>>(defaults[i])->m_Value) << v->m_Key;
        }
    }
}

TEST_F(ConfigModel, SaveWritesEveryDefaultEvenWhenUnchanged)
{
    CConfig model(false);
    model.Save(true);
    Open();
    // A name without a leading "/" is relative and works here because a newly opened file stands
    // at the root. The next SetPath needs the "/", since the current group is then
    // DefaultSettings.
    m_File->SetPath("DefaultSettings");
    EXPECT_EQ(m_File->GetNumberOfEntries(), 95u);
    m_File->SetPath("/GlobalSettings");
    EXPECT_EQ(m_File->GetNumberOfEntries(), 85u);
    EXPECT_EQ(m_File->Read("MachineID", ""), "VtKeyMid");
    EXPECT_EQ(m_File->Read("UpdateServer", ""), "http://update.vantorelle.org");
    // Bools are stored as 0 and 1. The fallback of -1 tells a missing entry from a stored 0, which
    // is what the save leaves for FirstRun.
    EXPECT_EQ(m_File->ReadLong("FirstRun", -1), 0);
    EXPECT_EQ(m_File->ReadLong("ShowTrayIcon", -1), 1);
    // Back to the root, for the relative path below and for the check in TearDown.
    m_File->SetPath("/");
    EXPECT_FALSE(m_File->HasGroup("OverriddenSettings/x"));
}

// Overrides come from the group names found in the file, so even a skin that is not installed
// keeps its settings through a load and the next save.
TEST_F(ConfigModel, LoadMakesOverridesForEveryGroupInTheFile)
{
    OpenWith("[DefaultSettings]\nFontScale=120\n"
             "[OverriddenSettings/Not Installed/Calendar]\nFontScale=140\n"
             "[OverriddenSettings/Dialog/Options]\nWindowPositionX=33\nWindowSizeX=400\n"
             "[OverriddenSettings/a_#FS#_b/c_#FS#_d]\nLockWindows=1\n");
    CConfig model(false);
    model.Load(true);
    EXPECT_EQ(model.m_FontScale.Get("", ""), 120);
    EXPECT_EQ(model.m_FontScale.Get("Not Installed", "Calendar"), 140);
    EXPECT_EQ(model.m_FontScale.Get("Other", "Calendar"), 120);
    // A group overrides only the entries it holds. This one has FontScale alone, so WindowScale
    // still follows its default.
    EXPECT_FALSE(model.m_WindowScale.HasValue("Not Installed", "Calendar"));
    EXPECT_EQ(model.m_WindowPositionX.Get("Dialog", "Options"), 33);
    EXPECT_EQ(model.m_WindowSizeX.Get("Dialog", "Options"), 400);
    EXPECT_EQ(model.m_WindowSizeY.Get("Dialog", "Options"), -1);
    // In a group name, _#FS#_ stands for "/": a_#FS#_b is read as a/b and c_#FS#_d as c/d.
    EXPECT_TRUE(model.m_LockWindows.Get("a/b", "c/d"));

    // A load starts from the built-in state: an override gone from the file
    // is gone from the model.
    model.m_FontScale.Set("Mine", "W", 10);
    model.Load(true);
    EXPECT_FALSE(model.m_FontScale.HasValue("Mine", "W"));
}

TEST_F(ConfigModel, FormatTextsKeepDollarNamesOtherTextsExpand)
{
    // The variable has to exist, because wxWidgets leaves the name of an unset variable as it
    // stands. Without it, expanded and unexpanded texts would look alike.
    wxSetEnv("VT_TEST_WORD", "expanded");
    OpenWith(
        "[DefaultSettings]\nEventListHeaderFormat=$VT_TEST_WORD [d]\nTodoListHeaderFormat=${VT_TEST_WORD}\n"
        "FontFace=$VT_TEST_WORD\n"
        "[OverriddenSettings/S/W]\nEventListHeaderFormat=$VT_TEST_WORD w\n"
        "[GlobalSettings]\nDateFormat=%d $VT_TEST_WORD\nTimeFormat=$VT_TEST_WORD\nTooltipFormat=$X\n"
        "ProxyServer=$VT_TEST_WORD\n");
    CConfig model(false);
    model.Load(false);
    // Format texts must come back letter for letter, in the defaults as well as in overrides, and
    // in both spellings, $NAME and ${NAME}.
    EXPECT_EQ(model.m_EventListHeaderFormat.Get("", ""), "$VT_TEST_WORD [d]");
    EXPECT_EQ(model.m_EventListHeaderFormat.Get("S", "W"), "$VT_TEST_WORD w");
    EXPECT_EQ(model.m_TodoListHeaderFormat.Get("", ""), "${VT_TEST_WORD}");
    EXPECT_EQ(model.m_DateFormat.m_Value, "%d $VT_TEST_WORD");
    EXPECT_EQ(model.m_TimeFormat.m_Value, "$VT_TEST_WORD");
    EXPECT_EQ(model.m_TooltipFormat.m_Value, "$X");
    EXPECT_EQ(model.m_FontFace.Get("", ""), "expanded");
    EXPECT_EQ(model.m_ProxyServer.m_Value, "expanded");
    // Expansion is a switch on the file object, not on a single read. A load that turns it off for
    // format texts must turn it on again, or later reads would return raw names.
    EXPECT_TRUE(m_File->IsExpandingEnvVars());
    // The environment belongs to the whole process, so the variable would otherwise still be there
    // for later tests.
    wxUnsetEnv("VT_TEST_WORD");
}

TEST_F(ConfigModel, LegacyMillisecondEntriesConvertAndAreDeletedOnSave)
{
    // Each case gives the file's text and the seconds expected after the load. Where the file says
    // nothing, the defaults 30, 3 and 5 apply. Milliseconds are divided by 1000 and cut toward
    // zero: 4500 becomes 4, and -1500 becomes -1, not -2.
    struct Case
    {
        const char* file;
        int tray, resume, startup;
    } cases[] = {
        {"[GlobalSettings]\nTrayShowDuration=4500\n", 4, 3, 5},
        {"[GlobalSettings]\nResumeDelay=-1500\nStartupDelaySecs=9\n", 30, -1, 9},
        // The old entry wins over the new one.
        {"[GlobalSettings]\nStartupDelay=2000\nStartupDelaySecs=9\n", 30, 3, 2},
        // A group of the old name holds no milliseconds: the value stays.
        {"[GlobalSettings]\nStartupDelaySecs=9\n[GlobalSettings/StartupDelay]\nx=1\n", 30, 3, 9},
    };
    for (const Case& c : cases)
    {
        OpenWith(c.file);
        CConfig model(false);
        model.Load(false);
        EXPECT_EQ(model.m_TrayShowDurationSecs.m_Value, c.tray) << c.file;
        EXPECT_EQ(model.m_ResumeDelaySecs.m_Value, c.resume) << c.file;
        EXPECT_EQ(model.m_StartupDelaySecs.m_Value, c.startup) << c.file;
        // The save has to remove the old entries as well as write the new ones. Since an old entry
        // wins on load, one left behind would override every later change of the setting.
        model.Save(true);
        Open();
        m_File->SetPath("GlobalSettings");
        EXPECT_FALSE(m_File->HasEntry("TrayShowDuration")) << c.file;
        EXPECT_FALSE(m_File->HasEntry("ResumeDelay")) << c.file;
        // HasEntry looks at entries only, so the group of the same name in the last case does not
        // count.
        EXPECT_FALSE(m_File->HasEntry("StartupDelay")) << c.file;
        EXPECT_EQ(m_File->ReadLong("TrayShowDurationSecs", 0), c.tray) << c.file;
        EXPECT_EQ(m_File->ReadLong("StartupDelaySecs", 0), c.startup) << c.file;
        m_File->SetPath("/");
    }
}

TEST_F(ConfigModel, DeferredSavesOnlyCountUntilASaveNow)
{
    OpenWith("[GlobalSettings]\nMaxAlarmWidth=300\n");
    // Taken after OpenWith, as the reference for "nothing was written".
    const std::string before = ReadFile(m_Path);
    CConfig model(false);
    model.Load(false);
    model.m_MaxAlarmWidth.m_Value = 500;
    model.Save(false);
    model.Save(false);
    model.Save(false);
    EXPECT_EQ(model.GetPendingSaves(), 3);
    EXPECT_EQ(ReadFile(m_Path), before);
    // The values have not even reached the open file's memory. Had they done so, a later flush or
    // closing the file would write them without a save now.
    EXPECT_FALSE(m_File->HasUnsavedChanges());

    // One save now covers all three deferred ones: it writes the current values and sets the count
    // back to 0.
    model.Save(true);
    EXPECT_EQ(model.GetPendingSaves(), 0);
    EXPECT_EQ(LoadFromDisk()->m_MaxAlarmWidth.m_Value, 500);

    // A load forgets what was pending.
    model.Save(false);
    model.Load(false);
    EXPECT_EQ(model.GetPendingSaves(), 0);
}

TEST_F(ConfigModel, NothingIsSavedOnceShutDownBegan)
{
    OpenWith("[GlobalSettings]\nMaxAlarmWidth=300\n");
    const std::string before = ReadFile(m_Path);
    CConfig model(false);
    model.Load(false);
    model.m_MaxAlarmWidth.m_Value = 500;
    model.SetExiting(true);
    model.Save(true);
    // During shutdown even a save now is only counted, so the 500 stays in the model.
    EXPECT_EQ(model.GetPendingSaves(), 1);
    EXPECT_FALSE(m_File->HasUnsavedChanges());
    m_File.reset(); // closing the file writes nothing new either
    EXPECT_EQ(ReadFile(m_Path), before);
    // TearDown asks m_File for its path, so the file has to be open again.
    Open();
}

// No Save takes part: setting the step writes and flushes that entry by itself, so it does not
// depend on the deferred count. Without an entry in the file the step is 0.
TEST_F(ConfigModel, RefreshStepIsOnDiskAtOnce)
{
    CConfig model(false);
    EXPECT_EQ(model.GetRefreshStep(), 0);
    model.SetRefreshStep(2);
    EXPECT_NE(ReadFile(m_Path).find("RefreshStep=2"), std::string::npos);
    EXPECT_EQ(model.GetRefreshStep(), 2);
    // Read from the file, not from the model.
    m_File->Write("/GlobalSettings/RefreshStep", 1L);
    EXPECT_EQ(model.GetRefreshStep(), 1);
}

// A known name decides, here French against a German number. An unknown name falls back to the
// number, as does a missing one, and with neither the result is 0, the value of
// wxLANGUAGE_DEFAULT.
TEST_F(ConfigModel, LanguageNameWinsOverTheNumber)
{
    const int french = wxLANGUAGE_FRENCH;
    const int german = wxLANGUAGE_GERMAN;
    struct Case
    {
        std::string file;
        int expected;
    } cases[] = {
        {"[GlobalSettings]\nLanguageName=fr\nLanguage=" + std::to_string(german) + "\n", french},
        {"[GlobalSettings]\nLanguageName=xx_Nowhere\nLanguage=" + std::to_string(german) + "\n", german},
        {"[GlobalSettings]\nLanguage=" + std::to_string(german) + "\n", german},
        {"", 0},
    };
    for (const Case& c : cases)
    {
        OpenWith(c.file);
        // There is no Load here: the language is read straight from the file, so it can be asked
        // for before the settings are loaded.
        CConfig model(false);
        EXPECT_EQ(model.GetLanguage(), c.expected) << c.file;
    }

    CConfig model(false);
    model.SetLanguage(german);
    // Both forms are written together. With only the number updated, an older name in the file
    // would still win.
    EXPECT_EQ(m_File->Read("/GlobalSettings/LanguageName", wxEmptyString),
              wxLocale::GetLanguageCanonicalName(german));
    EXPECT_EQ(m_File->ReadLong("/GlobalSettings/Language", 0), german);
    EXPECT_EQ(model.GetLanguage(), german);
}

TEST_F(ConfigModel, ResetAllSettingsEmptiesBothFiles)
{
    const wxString windows = m_Services.GetPath(PATH_SETTINGS) + "windows.ini";
    ASSERT_TRUE(WriteFile(windows, "[Skin]\nx=1\n"));
    CConfig model(false);
    // Gives the reset something to undo: a filled file and a cleared m_FirstRun. The asserts below
    // make sure of both, as the later checks would otherwise prove nothing.
    model.Save(true);
    ASSERT_FALSE(ReadFile(m_Path).empty());
    ASSERT_FALSE(model.m_FirstRun.m_Value);

    model.ResetAllSettings();
    EXPECT_TRUE(model.m_FirstRun.m_Value);
    EXPECT_TRUE(wxFileExists(m_Path));
    EXPECT_TRUE(wxFileExists(windows));
    // The files are emptied, not deleted: both still exist with no content.
    EXPECT_EQ(ReadFile(m_Path), "");
    EXPECT_EQ(ReadFile(windows), "");
    // The open file object must forget its groups too, or its next flush would bring the old
    // settings back.
    EXPECT_FALSE(m_File->HasGroup("/GlobalSettings"));
    m_File.reset(); // nothing left to write
    EXPECT_EQ(ReadFile(m_Path), "");
    Open();
}

TEST_F(ConfigModel, ModelHeldUntilLoadedNeverOverwritesTheFile)
{
    // A message box answered before the first load stores its place with a
    // save at once; the model then holds only defaults.
    OpenWith("[GlobalSettings]\nMaxAlarmWidth=500\n");
    const std::string before = ReadFile(m_Path);
    CConfig model(false);
    // Without the hold, the save below would write every default, and the stored 500 would become
    // 400.
    model.HoldSavesUntilLoaded();
    model.m_WindowPositionX.Set("Dialog", "MessageBox", 40);
    model.Save(true);
    // The request is counted, not dropped or carried out, just as during shutdown.
    EXPECT_EQ(model.GetPendingSaves(), 1);
    EXPECT_FALSE(m_File->HasUnsavedChanges());
    EXPECT_EQ(ReadFile(m_Path), before);

    // Loading ends the hold, because from here on the model contains the file's values and can be
    // written back without losing them.
    model.Load(false);
    EXPECT_FALSE(model.IsHoldingSaves());
    EXPECT_EQ(model.m_MaxAlarmWidth.m_Value, 500);
    model.Save(true);
    // The text changes because a save writes the full set of entries, while the file had just one;
    // the stored 500 has to be among them.
    EXPECT_NE(ReadFile(m_Path), before);
    EXPECT_EQ(LoadFromDisk()->m_MaxAlarmWidth.m_Value, 500);
}
