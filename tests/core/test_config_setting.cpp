// Resolution of per-window settings and their layout in the settings file.
#include "Util.h"
#include "ConfigFile.h"
#include "ConfigSetting.h"
#include "ConfigValue.h"
#include "TestSupport.h"

#include <wx/config.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Gives each test its own CConfigFile on settings.ini in a temporary folder and installs it as
// wxWidgets' global config object. CConfigSetting's Write() and Read() take no file argument, so
// tests see their effect in m_File only while it and the global are the same object. Open() keeps
// the two in step.
class SettingFile : public testing::Test
{
protected:
    void SetUp() override { Open(); }
    void TearDown() override
    {
        // Every operation must leave the shared current path at the root.
        EXPECT_EQ(m_File->GetPath(), "");
        // wxConfigBase::Set() doesn't delete the object it replaces, so m_File still owns it.
        // Detaching it here keeps the global from pointing at freed memory once the fixture is
        // destroyed.
        wxConfigBase::Set(nullptr);
    }
    void Open()
    {
        // Detach first: the assignment below destroys the previous file object, which must no
        // longer be the global one by then.
        wxConfigBase::Set(nullptr);
        m_File = std::make_unique<CConfigFile>(m_Folder.File("settings.ini"));
        wxConfigBase::Set(m_File.get());
    }
    // Writes what is in memory and opens the file afresh from disk.
    void Reopen()
    {
        // The new object is built before the old one is destroyed, so unflushed changes would be
        // missing from what it reads.
        ASSERT_TRUE(m_File->Flush());
        Open();
    }

    // Declared before m_File and so destroyed after it: the file object is gone before its folder
    // is.
    TempFolder m_Folder;
    std::unique_ptr<CConfigFile> m_File;
};
} // namespace

// Get() tries the exact pair, then the same name under the empty section, then the current
// default. "Skin B"/"Calendar" misses the first test and gets 120 from the second; "Skin B"/"List"
// misses both and gets 100.
TEST(ConfigSettingResolution, PrecedenceOfOverrides)
{
    CConfigSetting<int> setting;
    setting.Init("FontScale", 100);
    setting.Set("", "Calendar", 120); // every skin's window "Calendar"
    setting.Set("Skin A", "Calendar", 150);
    setting.Set("Skin A", "List", 90);

    struct Case
    {
        const char* section;
        const char* name;
        int expected;
    } cases[] = {
        {"Skin A", "Calendar", 150}, // exact override wins over the empty-section one
        {"Skin B", "Calendar", 120}, // empty-section override applies to other skins
        {"", "Calendar", 120},       // empty section: both tests coincide
        {"Skin A", "List", 90},
        {"Skin B", "List", 100}, // no override: current default
        {"Skin A", "", 100},     // empty name: the current default, overrides ignored
        {"", "", 100},
        {"skin a", "Calendar", 120}, // comparisons are case-sensitive
        {"Skin A", "calendar", 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(setting.Get(c.section, c.name), c.expected) << c.section << "/" << c.name;
}

TEST(ConfigSettingResolution, HasValueCountsExactPairsOnly)
{
    CConfigSetting<wxString> setting;
    setting.Init("DefaultPath", wxEmptyString);
    setting.Set("", "AlarmFile", "/somewhere");
    // Get() falls back to the empty section but HasValue() does not, so a window can have an
    // effective value without having an override of its own.
    EXPECT_FALSE(setting.HasValue("Path", "AlarmFile"));
    EXPECT_EQ(setting.Get("Path", "AlarmFile"), "/somewhere");
    setting.Set("Path", "AlarmFile", "/music");
    EXPECT_TRUE(setting.HasValue("Path", "AlarmFile"));
    EXPECT_EQ(setting.Get("Path", "AlarmFile"), "/music");
}

TEST(ConfigSettingResolution, DefaultChangesAndInitRestores)
{
    CConfigSetting<bool> setting;
    setting.Init("LockWindows", false);
    // With both names empty, Set() changes the current default instead of adding an override. The
    // built-in default given to Init() stays as it was.
    setting.Set("", "", true);
    // An override equal to the built-in default is still stored. It shields S/W from the changed
    // default, so S/W reads false while S/Other reads true.
    setting.Set("S", "W", false);
    EXPECT_TRUE(setting.Get("S", "Other"));
    EXPECT_FALSE(setting.Get("S", "W"));
    EXPECT_FALSE(setting.GetBuiltInDefault());

    // A second Init() drops the overrides as well as the changed default.
    setting.Init("LockWindows", false);
    EXPECT_FALSE(setting.Get("S", "Other"));
    EXPECT_FALSE(setting.HasValue("S", "W"));
}

TEST_F(SettingFile, SetTwiceKeepsOneOverrideWithTheSecondValue)
{
    CConfigSetting<int> setting;
    setting.Init("WindowScale", 100);
    setting.Set("S", "W", 110);
    // The Get() below can't tell a replaced value from a second override found ahead of the first.
    // Only the Clear() that follows shows that 110 isn't still there underneath.
    setting.Set("S", "W", 130);
    EXPECT_EQ(setting.Get("S", "W"), 130);
    // One node: clearing it leaves no override behind.
    setting.Clear("S", "W");
    EXPECT_FALSE(setting.HasValue("S", "W"));
    EXPECT_EQ(setting.Get("S", "W"), 100);
}

TEST_F(SettingFile, WriteAndReadBackEveryType)
{
    CConfigSetting<int> number;
    CConfigSetting<bool> flag;
    CConfigSetting<wxString> text;
    number.Init("WindowScale", 100);
    flag.Init("LockWindows", false);
    text.Init("FontFace", wxEmptyString);
    number.Set("Skin", "Calendar", -7);
    flag.Set("Skin", "Calendar", true);
    // The value starts with a space and holds characters with a meaning in INI files, plus one
    // outside ASCII, so quoting, escaping and encoding are all exercised.
    text.Set("", "", L" Sans = ; # \"x\" \\ \u00fc");
    text.Set("Skin", "Calendar", "Serif");
    // Write() puts the current default in DefaultSettings under the setting's key, and each
    // override in OverriddenSettings/section/name under that same key.
    number.Write();
    flag.Write();
    text.Write();
    EXPECT_EQ(m_File->Read("/DefaultSettings/WindowScale", wxEmptyString),
              "100"); // written even when unchanged
    EXPECT_EQ(m_File->Read("/OverriddenSettings/Skin/Calendar/LockWindows", wxEmptyString), "1");
    EXPECT_EQ(m_File->Read("/DefaultSettings/LockWindows", wxEmptyString), "0");
    Reopen();

    // New objects, so a value can only come from the reopened file and not from what the first
    // three still hold.
    CConfigSetting<int> number2;
    CConfigSetting<bool> flag2;
    CConfigSetting<wxString> text2;
    number2.Init("WindowScale", 100);
    flag2.Init("LockWindows", false);
    text2.Init("FontFace", wxEmptyString);
    // Read() looks its key up in the current group, so the caller must set the path first. The two
    // arguments only say which pair the value is stored for; two empty ones mean the current
    // default.
    m_File->SetPath("DefaultSettings");
    number2.Read("", "");
    flag2.Read("", "");
    text2.Read("", "");
    m_File->SetPath("/OverriddenSettings/Skin/Calendar");
    number2.Read("Skin", "Calendar");
    flag2.Read("Skin", "Calendar");
    text2.Read("Skin", "Calendar");
    m_File->SetPath("/");

    EXPECT_EQ(number2.Get("Skin", "Calendar"), -7);
    EXPECT_TRUE(flag2.Get("Skin", "Calendar"));
    // No override exists for "List", so this is the default, read back from "0".
    EXPECT_FALSE(flag2.Get("Skin", "List"));
    EXPECT_EQ(text2.Get("", ""), L" Sans = ; # \"x\" \\ \u00fc");
    EXPECT_EQ(text2.Get("Skin", "Calendar"), "Serif");
}

TEST_F(SettingFile, ReadingAGroupWithoutTheKeyMakesNoOverride)
{
    WriteFile(m_Folder.File("settings.ini"), "[OverriddenSettings/S/W]\nFontScale=140\n");
    // SetUp() has already opened the file, so the text written above is seen only by a new object.
    Open();
    CConfigSetting<int> fontScale;
    CConfigSetting<int> windowScale;
    fontScale.Init("FontScale", 100);
    windowScale.Init("WindowScale", 100);
    m_File->SetPath("/OverriddenSettings/S/W");
    fontScale.Read("S", "W");
    // The group exists but has no WindowScale entry. Storing the default 100 as an override here
    // would cut S/W off from later changes of the default.
    windowScale.Read("S", "W");
    m_File->SetPath("/");
    EXPECT_TRUE(fontScale.HasValue("S", "W"));
    EXPECT_EQ(fontScale.Get("S", "W"), 140);
    EXPECT_FALSE(windowScale.HasValue("S", "W"));
}

TEST_F(SettingFile, MissingOrBadDefaultEntryGivesTheBuiltInDefault)
{
    WriteFile(m_Folder.File("settings.ini"), "[DefaultSettings]\nWindowScale=abc\n");
    Open();
    CConfigSetting<int> windowScale;
    CConfigSetting<int> fontScale;
    windowScale.Init("WindowScale", 100);
    fontScale.Init("FontScale", 90);
    // Moves the default away from 90 so the test can tell the cases apart: after reading a group
    // without the entry it must be 90 again, not still 50.
    fontScale.Set("", "", 50);
    m_File->SetPath("DefaultSettings");
    windowScale.Read("", "");
    fontScale.Read("", "");
    m_File->SetPath("/");
    EXPECT_EQ(windowScale.Get("", ""), 100);
    EXPECT_EQ(fontScale.Get("", ""), 90);
}

TEST_F(SettingFile, ClearOfTheLastEntryRemovesItsGroup)
{
    CConfigSetting<int> fontScale;
    CConfigSetting<int> windowScale;
    fontScale.Init("FontScale", 100);
    windowScale.Init("WindowScale", 100);
    fontScale.Set("S", "W", 120);
    windowScale.Set("S", "W", 80);
    fontScale.Write();
    windowScale.Write();

    // Clear() changes memory and file together, with no Write() needed. WindowScale still has an
    // entry in the group, so the group stays.
    fontScale.Clear("S", "W");
    EXPECT_FALSE(fontScale.HasValue("S", "W"));
    EXPECT_TRUE(m_File->HasGroup("/OverriddenSettings/S/W"));
    EXPECT_FALSE(m_File->HasEntry("/OverriddenSettings/S/W/FontScale"));

    windowScale.Clear("S", "W");
    EXPECT_FALSE(m_File->HasGroup("/OverriddenSettings/S/W"));
    // Checks that the removal also holds on disk and that no empty group header is left behind.
    Reopen();
    EXPECT_FALSE(m_File->HasGroup("/OverriddenSettings/S/W"));

    // Clearing an override that only lived in memory leaves no trace in the file.
    fontScale.Set("Memory", "Only", 1);
    // This pair was never written, so Clear() must not create its group while looking for the
    // entry.
    fontScale.Clear("Memory", "Only");
    EXPECT_FALSE(m_File->HasGroup("/OverriddenSettings/Memory"));

    // Clearing what does not exist, or the default, changes nothing.
    windowScale.Clear("S", "W");
    windowScale.Set("", "", 70);
    // Two empty names do not reset the default: 70 stays in force. Init() is the way back to the
    // built-in value.
    windowScale.Clear("", "");
    EXPECT_EQ(windowScale.Get("", ""), 70);
}

TEST_F(SettingFile, NamesWithSlashesAndIniCharactersRoundTrip)
{
    // Each string holds something that a path or an INI line could misread: a separator, a
    // bracket, a comment sign, outer spaces, a variable or a backslash.
    const wxString sections[] = {"Skins/Dark", "a [b] = c",       ";x", "#y", " lead", "trail ",
                                 "$HOME",      L"\u00fc\\\u00df", "%s"};
    const wxString names[] = {"Event List/2", "W=1", "Tab\there", "\"q\"", ".hidden", "x.1.2"};
    CConfigSetting<wxString> text;
    text.Init("FontFace", wxEmptyString);
    int count = 0;
    // Numbers the 9 x 6 pairs v1 to v54, section by section: the second section starts at v7. The
    // checking loop below must run in the same order.
    for (const wxString& section : sections)
        for (const wxString& name : names)
            text.Set(section, name, wxString::Format("v%d", ++count));
    text.Write();
    // The slash is encoded, so each name takes up exactly one path level.
    EXPECT_TRUE(m_File->HasGroup("/OverriddenSettings/Skins_#FS#_Dark/Event List_#FS#_2"));
    Reopen();

    // Read back the way the model walks the file: every group of every
    // section, names decoded.
    CConfigSetting<wxString> back;
    back.Init("FontFace", wxEmptyString);
    m_File->SetPath("OverriddenSettings");
    wxString section;
    long i = 0;
    // GetNextGroup() continues in the current group, so the path must be back at the parent before
    // each step. Each level also needs its own index: i here, j inside.
    for (bool more = m_File->GetFirstGroup(section, i); more; more = m_File->GetNextGroup(section, i))
    {
        m_File->SetPath(section);
        wxString name;
        long j = 0;
        for (bool next = m_File->GetFirstGroup(name, j); next; next = m_File->GetNextGroup(name, j))
        {
            m_File->SetPath(name);
            // SetPath() needs the encoded names as found in the file, while Read() needs the
            // decoded ones that callers will ask for.
            back.Read(CUtil::DecodeForIni(section), CUtil::DecodeForIni(name));
            m_File->SetPath("..");
        }
        m_File->SetPath("..");
    }
    m_File->SetPath("/");

    count = 0;
    for (const wxString& s : sections)
        for (const wxString& n : names)
        {
            ++count;
            EXPECT_TRUE(back.HasValue(s, n)) << "[" << s << "] / [" << n << "]";
            EXPECT_EQ(back.Get(s, n), wxString::Format("v%d", count)) << "[" << s << "] / [" << n << "]";
        }

    // Clearing a slashed pair finds its group too.
    back.Clear("Skins/Dark", "Event List/2");
    EXPECT_FALSE(m_File->HasGroup("/OverriddenSettings/Skins_#FS#_Dark/Event List_#FS#_2"));
}

TEST_F(SettingFile, OverridesWithoutAGroupNameStayInMemory)
{
    // An empty section, "." or ".." cannot be a group level; writing such
    // an override must neither move the current path nor touch other groups.
    CConfigSetting<int> setting;
    setting.Init("FontScale", 100);
    setting.Set("", "Calendar", 110);
    setting.Set("..", "Calendar", 111);
    setting.Set("S", ".", 112);
    setting.Set("S", "W", 113);
    // Of the four overrides only S/W can be stored. Used as a path, ".." would lead up towards the
    // root and "S/." would mean S itself, which is what the HasEntry() checks below look for.
    setting.Write();
    EXPECT_EQ(m_File->GetPath(), "");
    EXPECT_EQ(m_File->ReadLong("/OverriddenSettings/S/W/FontScale", 0), 113);
    EXPECT_FALSE(m_File->HasEntry("/FontScale"));
    EXPECT_FALSE(m_File->HasEntry("/OverriddenSettings/FontScale"));
    EXPECT_FALSE(m_File->HasEntry("/OverriddenSettings/S/FontScale"));
    EXPECT_EQ(setting.Get("Any", "Calendar"), 110);
    // Clear() must still drop the copy in memory although the pair has no group in the file.
    setting.Clear("..", "Calendar");
    EXPECT_FALSE(setting.HasValue("..", "Calendar"));
}

TEST_F(SettingFile, GlobalValuesKeepTheirValueWhenTheEntryIsMissing)
{
    WriteFile(m_Folder.File("settings.ini"),
              "[GlobalSettings]\nMaxTooltipWidth=250\nShowTrayIcon=0\nTimeFormat=%H.%M\n");
    Open();
    CConfigValue<int> width, delay;
    CConfigValue<bool> tray;
    CConfigValue<wxString> time, date;
    // Init() sets the starting value. Unlike a CConfigSetting default, which a missing entry
    // resets, a CConfigValue keeps what it holds: the delay stays 1000 and the date format "keep".
    width.Init("MaxTooltipWidth", 400);
    delay.Init("TooltipShowDelay", 1000);
    tray.Init("ShowTrayIcon", true);
    time.Init("TimeFormat", wxEmptyString);
    date.Init("DateFormat", "keep");
    m_File->SetPath("GlobalSettings");
    // The list type is spelled out because the pointers have different types, from which a plain
    // braced list could not be deduced.
    for (CConfigBase* value : std::initializer_list<CConfigBase*>{&width, &delay, &tray, &time, &date})
        value->Read();
    m_File->SetPath("/");
    EXPECT_EQ(width.m_Value, 250);
    EXPECT_EQ(delay.m_Value, 1000);
    EXPECT_FALSE(tray.m_Value);
    EXPECT_EQ(time.m_Value, "%H.%M");
    EXPECT_EQ(date.m_Value, "keep");
}
