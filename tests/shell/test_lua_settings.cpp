// Script functions for the settings file, skin variables, skin descriptions
// and text services, run from Lua as skins call them.
#include "LuaTestHarness.h"

#include <wx/config.h>

#include <gtest/gtest.h>

namespace
{
// Calls the settings, variable, skin description and text functions from Lua, then checks their
// results and what they leave in wxConfig, the settings model and the log. Each test has its own
// harness, refreshed in SetUp. Eval returns text, so "nil" stands for a Lua nil and "" for an
// empty string; where a result is joined between brackets, a nil would raise an error, so "[]"
// proves an empty string. The variable and description tests share this skin, so a value changed
// here must be changed in their expectations too.
const char* const c_Skin =
    "<skin version=\"1.0\"><info><version>1.2</version><author>Ann</author><email>ann@example.org</email>"
    "<homepage>https://example.org</homepage><comment>Calm</comment>"
    "<history><version value=\"1.0\">First</version><version value=\"1.1\">Fixed | again</version>"
    "<version value=\"1.2\">Bolder</version></history></info>"
    "<variables>"
    "<variable name=\"Dark\" default=\"true\" type=\"boolean\"/>"
    "<variable name=\"Width\" default=\"120\" window=\"Calendar\"/>"
    "</variables>"
    "<window id=\"Calendar\" default=\"1\"/></skin>";

class LuaSettings : public testing::Test
{
protected:
    void SetUp() override { m_Lua.Refresh(); }
    LuaHarness m_Lua;
};
} // namespace

TEST_F(LuaSettings, OptionsAreReadAndWrittenInTheSettingsFileWithoutFlushing)
{
    // With false, Get returns the current configuration object or null and does not create one.
    wxConfigBase* config = wxConfigBase::Get(false);
    ASSERT_NE(config, nullptr);
    // A path other than the root makes two things visible: where a relative section ends up, and
    // whether the functions restore the path.
    config->SetPath("/Calendars");
    // 'Scripts/Mine' is resolved from the current path and becomes /Calendars/Scripts/Mine, while
    // '/Other' starts at the root.
    ASSERT_TRUE(m_Lua.Run("Vantorelle_SetOption('Scripts/Mine', 'Colour', 'blue')\n"
                          "Vantorelle_SetOption('/Other', 'Empty', '')"));
    EXPECT_EQ(config->GetPath(), "/Calendars") << "the path the program had is put back";
    EXPECT_EQ(config->Read("/Calendars/Scripts/Mine/Colour", ""), "blue") << "a section is a relative path";
    // Read could not tell an empty entry from a missing one, as both would give its default "".
    EXPECT_TRUE(config->Exists("/Other/Empty"));
    config->SetPath("/");
    // The same section now means /Scripts/Mine, where nothing was written.
    EXPECT_EQ(m_Lua.Eval("Vantorelle_GetOption('Scripts/Mine', 'Colour')"), "") << "relative to the root now";
    EXPECT_EQ(m_Lua.Eval("Vantorelle_GetOption('/Calendars/Scripts/Mine', 'Colour')"), "blue");
    EXPECT_EQ(m_Lua.Eval("'[' .. Vantorelle_GetOption('Nothing', 'Here') .. ']'"), "[]") << "missing: empty, not nil";
    // The file is read directly because the configuration object would answer from memory.
    const std::string onDisk = ReadFile(m_Lua.m_Core.GetPath(PATH_SETTINGS) + "vantorelle2.ini");
    EXPECT_EQ(onDisk.find("Colour"), std::string::npos) << "nothing is flushed";

    CapturedLog log;
    // An empty section or key is refused with nil and a warning, unlike a missing entry, which
    // reads as an empty string.
    EXPECT_EQ(m_Lua.Eval("Vantorelle_GetOption('', 'Colour')"), "nil");
    EXPECT_EQ(m_Lua.Eval("Vantorelle_SetOption('Scripts', '', 'x')"), "nil");
    EXPECT_TRUE(log.Contains("WARNING: Lua_GetOption(): Some parameter is missing"));
    EXPECT_TRUE(log.Contains("WARNING: Lua_SetOption(): Some parameter is missing"));
}

TEST_F(LuaSettings, VariablesOfLoadedSkinsAreReadAndDeclaredOnSet)
{
    ASSERT_NE(m_Lua.AddSkin("Dusk", {{"skin.xml", c_Skin}}), nullptr);
    // A nil window asks for the variable declared for the whole skin; its default "true" comes
    // back as "1".
    EXPECT_EQ(m_Lua.Eval("Vantorelle_GetVariable('Dusk', nil, 'Dark')"), "1") << "booleans read as 1 and 0";
    EXPECT_EQ(m_Lua.Eval("Vantorelle_GetVariable('dusk', 'Calendar', 'Width')"), "120") << "skin in any case";
    EXPECT_EQ(m_Lua.Eval("'[' .. Vantorelle_GetVariable('Dusk', nil, 'Width') .. ']'"), "[]")
        << "declared for the window only";
    EXPECT_EQ(m_Lua.Eval("'[' .. Vantorelle_GetVariable('Gone', nil, 'Dark') .. ']'"), "[]");

    // The first call finds the skin despite the capitals. The last one names a skin that is not
    // loaded, which must do nothing rather than raise an error, or Run would fail.
    ASSERT_TRUE(m_Lua.Run("Vantorelle_SetVariable('DUSK', nil, 'Dark', 'false')\n"
                          "Vantorelle_SetVariable('Dusk', 'Calendar', 'Mood', 'calm')\n"
                          "Vantorelle_SetVariable('Gone', nil, 'Dark', '1')"));
    EXPECT_EQ(m_Lua.Eval("Vantorelle_GetVariable('Dusk', nil, 'Dark')"), "0");
    EXPECT_EQ(m_Lua.Eval("Vantorelle_GetVariable('Dusk', 'Calendar', 'Mood')"), "calm")
        << "an undeclared variable is declared by setting it";
    CConfig& model = m_Lua.m_Settings.Model();
    // Asking the model directly shows that the value left the Lua side and reached the settings.
    EXPECT_EQ(model.ReadVariable("Dusk", "Calendar", "Mood"), "calm") << "and stored as the user's value";

    CapturedLog log;
    EXPECT_EQ(m_Lua.Eval("Vantorelle_GetVariable('', nil, 'Dark')"), "nil");
    EXPECT_EQ(m_Lua.Eval("Vantorelle_SetVariable('Dusk', nil, '', 'x')"), "nil");
    EXPECT_TRUE(log.Contains("WARNING: Lua_GetVariable(): Some parameter is missing"));
    EXPECT_TRUE(log.Contains("WARNING: Lua_SetVariable(): Some parameter is missing"));
}

TEST_F(LuaSettings, SkinInfoDescribesEachLoadedSkinWithItsHistoryTable)
{
    // next() gives nil for an empty table but raises an error for a nil argument, so this also
    // proves that a table was returned.
    EXPECT_EQ(m_Lua.Eval("next(Vantorelle_GetSkinInfo())"), "nil") << "no skin set: an empty table";
    ASSERT_NE(m_Lua.AddSkin("Dusk", {{"skin.xml", c_Skin}}), nullptr);
    // The result is keyed by skin name. The entry is kept in a global because the later Eval calls
    // are separate chunks.
    ASSERT_TRUE(m_Lua.Run("info = Vantorelle_GetSkinInfo().Dusk"));
    EXPECT_EQ(m_Lua.Eval("info.version .. '/' .. info.author .. '/' .. info.email .. '/' .. info.homepage"),
              "1.2/Ann/ann@example.org/https://example.org");
    EXPECT_EQ(m_Lua.Eval("info.comment"), "Calm");
    // The skin has no screenshot element, and the field is still present as an empty string.
    EXPECT_EQ(m_Lua.Eval("info.screenshot"), "");
    EXPECT_EQ(m_Lua.Eval("info.history['1.0']"), "First");
    // "Fixed | again" splits at its "|", so the pairs shift after it: the
    // version 1.2 becomes a change text, and the last part ("Bolder"), left
    // without a partner, is dropped.
    EXPECT_EQ(m_Lua.Eval("info.history['1.1']"), "Fixed ");
    EXPECT_EQ(m_Lua.Eval("'[' .. info.history[' again'] .. ']'"), "[]");
    EXPECT_EQ(m_Lua.Eval("info.history['1.2']"), "nil");
    // The keys are strings, which the # operator does not count, so a loop does. The three are
    // '1.0', '1.1' and ' again'.
    ASSERT_TRUE(m_Lua.Run("count = 0; for k in pairs(info.history) do count = count + 1 end"));
    EXPECT_EQ(m_Lua.Eval("count"), "3");
}

TEST_F(LuaSettings, TextServices)
{
    EXPECT_EQ(m_Lua.Eval("Vantorelle_Md5('abc')"), "900150983cd24fb0d6963f7d28e17f72");
    // Lua sees four bytes here, an a, a zero, b and c, yet the hash equals that of the single
    // letter a.
    EXPECT_EQ(m_Lua.Eval("Vantorelle_Md5('a\\0bc')"), m_Lua.Eval("Vantorelle_Md5('a')")) << "up to a zero byte";
    // Byte 233 is é in ISO-8859-1 and becomes the two bytes C3 A9 in UTF-8.
    EXPECT_EQ(m_Lua.Eval("Vantorelle_ConvertString('\\233t\\233', 'iso-8859-1')"), "\xC3\xA9t\xC3\xA9");
    // A text without a translation comes back unchanged.
    EXPECT_EQ(m_Lua.Eval("Vantorelle_GetString('Some text no catalogue has')"), "Some text no catalogue has");
    EXPECT_EQ(m_Lua.Eval("Vantorelle_GetLocale()"), "en_GB");

    const wxString file = m_Lua.m_Core.m_Root.File("notes.txt");
    ASSERT_TRUE(WriteFile(file, "line one\n\xC3\xBC\n"));
    // The path is pasted into single-quoted Lua strings below, so it must contain no quote or
    // backslash.
    const std::string path = std::string(file.utf8_str());
    EXPECT_EQ(m_Lua.Eval("Vantorelle_ReadFile('" + path + "')"), "line one\n\xC3\xBC\n");

    CapturedLog log;
    // A file that cannot be read gives an empty string and a warning, not a Lua error.
    EXPECT_EQ(m_Lua.Eval("'[' .. Vantorelle_ReadFile('" + path + ".missing') .. ']'"), "[]");
    EXPECT_TRUE(log.Contains("WARNING: Unable to read the file: " + path + ".missing")) << log.All();
    // An empty required text gives nil. For ConvertString the empty one is the second argument, so
    // a valid first text does not help.
    for (const char* call : {"Vantorelle_Md5('')", "Vantorelle_ReadFile('')", "Vantorelle_ConvertString('x', '')",
                             "Vantorelle_GetString('')", "Vantorelle_CopyToClipboard('')"})
        EXPECT_EQ(m_Lua.Eval(call), "nil") << call;
    // One log collects the warnings of all five calls, and the function name in each message tells
    // them apart.
    for (const char* name : {"Md5", "ReadFile", "ConvertString", "GetString", "CopyToClipboard"})
        EXPECT_TRUE(log.Contains(wxString::Format("WARNING: Lua_%s(): Some parameter is missing", name))) << name;
}
