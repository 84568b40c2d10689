// The skin model's variables and the value pipeline: declaration, the
// user's stored values, "%name%" references, "#SCALE#", the one-level
// conditional and integer evaluation.
#include "Config.h"
#include "ElementTestSupport.h"
#include "ConfigFile.h"
#include "MathParser.h"
#include "Skin.h"
#include "TestSupport.h"

#include <wx/config.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// Follows a value through a skin: references are replaced by the user's or the declared value, a
// conditional picks one branch, and arithmetic turns the rest into an integer. The fixture
// declares one set of variables in a window section and the global section, and installs a
// settings file and a configuration model that the skin reads user values and font scales from.
// Both are detached again after each test. Tests that store values write them through the model or
// the skin and then check which of the stored, window and global values wins.
class SkinVariables : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Path = m_Services.GetPath(PATH_SETTINGS) + "vantorelle2.ini";
        m_File = std::make_unique<CConfigFile>(m_Path);
        // Set only stores the pointer, so m_File remains the owner and has to live as long as the
        // pointer is installed.
        wxConfigBase::Set(m_File.get());
        m_Services.m_Config = &m_Model;

        // Window section "Calendar", global section "".
        m_Skin.CreateVariableValue("Calendar", "w", "120", "Width", "", "", false);
        // Has the same name as the variable in "Calendar". That window sees its own 120, and
        // windows without a "w" of their own get this 90.
        m_Skin.CreateVariableValue("", "w", "90", "", "", "", false);
        m_Skin.CreateVariableValue("", "g", "global", "", "", "", false);
        m_Skin.CreateVariableValue("", "a", "A", "", "", "", false);
        m_Skin.CreateVariableValue("", "b", "B", "", "", "", false);
        m_Skin.CreateVariableValue("", "on", "true", "", "", "", false);
        m_Skin.CreateVariableValue("", "off", "false", "", "", "", false);
        // Only the exact lower-case words "true" and "false" turn into 1 and 0, so this one is
        // inserted as "True".
        m_Skin.CreateVariableValue("", "cap", "True", "", "", "", false);
        // Declared but without a value. A reference to it is left in the text as if the name were
        // unknown.
        m_Skin.CreateVariableValue("", "empty", "", "", "", "", false);
        m_Skin.CreateVariableValue("", "self", "%self%", "", "", "", false);
        m_Skin.CreateVariableValue("", "ping", "<%pong%>", "", "", "", false);
        m_Skin.CreateVariableValue("", "pong", "(%ping%)", "", "", "", false);
        m_Skin.CreateVariableValue("", "big", "1", "", "", "boolean", false);
    }
    void TearDown() override
    {
        // Reading and writing variables has to leave the configuration at its root, since a group
        // left open would make later relative paths point elsewhere.
        EXPECT_EQ(wxConfigBase::Get()->GetPath(), "");
        m_Services.m_Config = nullptr;
        // Uninstalled before the fixture destroys m_File, so that no dangling pointer stays behind
        // for the next test.
        wxConfigBase::Set(nullptr);
    }

    FakeCoreServices m_Services;
    wxString m_Path;
    std::unique_ptr<CConfigFile> m_File;
    CConfig m_Model{false};
    // The slash in the name is deliberate: it separates groups in configuration paths, so the name
    // has to be encoded before values are stored under it.
    TestSkin m_Skin{"Dusk/line"};
};

struct Case
{
    const char* text;
    const char* windowId;
    const char* expected;
};
} // namespace

// An unknown name gets its opening "%" back, but its closing one is lost when it ends the text:
// "%x%" becomes "%x", while "%nope%px" stays whole. A window id with a number after the dot uses
// the section of its base name, and the global section is the fallback.
TEST_F(SkinVariables, ReplaceVariables)
{
    const Case cases[] = {
        {"Width %w%px", "Calendar", "Width 120px"},
        {"Width %w%px", "Calendar.2", "Width 120px"}, // instances share their base name's variables
        {"Width %w%px", "Event List", "Width 90px"},  // the global one
        {"Width %w%px", "", "Width 90px"},
        {"%g%", "Calendar", "global"},
        {"Width %nope%px", "Calendar", "Width %nope%px"},
        {"50%", "Calendar", "50%"},
        {"%", "Calendar", "%"},
        {"", "Calendar", ""},
        {"%a%%b%", "", "AB"},
        {"%x%%b%", "", "%x%B"},
        {"%x%", "", "%x"},
        {"%x%%", "", "%x%"},
        {"%empty%-%a%", "", "%empty%-A"},
        {"%on%/%off%", "", "1/0"},
        {"%cap%", "", "True"},
        {"100%%a%", "", "100%A"},
        {"%a% and %b% and %c%", "", "A and B and %c"},
        {"#", "", "#"},
        {"#SCAL#", "", "#SCAL#"},
        // Values are inserted as they are and never scanned again: a
        // variable that refers to itself or a cycle of variables ends here.
        {"%self%", "", "%self%"},
        {"%ping%", "", "<%pong%>"},
        {"%pong%", "", "(%ping%)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_Skin.ReplaceVariables(c.text, c.windowId), c.expected) << c.text << " in " << c.windowId;
}

// The token stands for the font scale divided by 100, written without trailing zeros, so 150 gives
// "1.5". A scale of zero or less counts as 100.
TEST_F(SkinVariables, ScaleTokenFollowsTheGeneralFontScale)
{
    const struct
    {
        int fontScale;
        const char* expected;
    } cases[] = {{100, "w=1"}, {150, "w=1.5"}, {0, "w=1"}, {-20, "w=1"}, {250, "w=2.5"}};
    for (const auto& c : cases)
    {
        m_Model.m_FontScale.Set("", "", c.fontScale);
        // A window's own font scale does not change the token.
        m_Model.m_FontScale.Set("Dusk/line", "Calendar", 300);
        EXPECT_EQ(m_Skin.ReplaceVariables("w=#SCALE#", "Calendar"), c.expected) << c.fontScale;
    }
    m_Model.m_FontScale.Set("", "", 150);
    // Each token in the text is replaced, and the result is still text: nothing is calculated at
    // this step.
    EXPECT_EQ(m_Skin.ReplaceVariables("%w%*#SCALE#/#SCALE#", "Calendar"), "120*1.5/1.5");
}

// The condition is evaluated as an integer and zero picks the part after the first ":". In "a ? b
// : c ? d : e" the letter "a" evaluates to 0, so "c ? d : e" is returned and its own conditional
// is not resolved. Text without a "?" followed later by a ":" is returned unchanged, and blanks
// around the chosen part are trimmed.
TEST_F(SkinVariables, CheckForConditional)
{
    const Case cases[] = {
        {"1 ? left : right", "", "left"},
        {"0 ? left : right", "", "right"},
        {" 3-3 ? a : b ", "", "b"},
        {"2*3-5 ?yes:no", "", "yes"},
        {"x:y ? a : b", "", "x:y ? a : b"},
        {"a ? b", "", "a ? b"},
        {"a ? b : c ? d : e", "", "c ? d : e"},
        {"1 ? x ? y : z", "", "x ? y"},
        {"no condition", "", "no condition"},
        {"? a : b", "", "b"},
        {"1?:", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_Skin.CheckForConditional(c.text), c.expected) << c.text;
}

// A conditional is not understood here and evaluates to 0. The length is checked after the
// variables are in: "%a%" becomes "A", a single character, and is returned without evaluation,
// whereas "%w%/7" becomes 120/7 = 17.
TEST_F(SkinVariables, RecalculateValueEvaluatesWithoutTheConditional)
{
    const Case cases[] = {
        {"%w%*2", "Calendar", "240"},
        {"%w%/7", "Calendar", "17"}, // truncated
        {"7", "", "7"},              // one character: used as it stands
        {"x", "", "x"},
        {"", "", ""},
        {"%a%", "", "A"},
        {"(%w%+%w%)/4", "Event List", "45"},
        {"1 ? 2 : 3", "", "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_Skin.RecalculateValue(c.text, c.windowId), c.expected) << c.text;
}

TEST_F(SkinVariables, PipelineOfVariablesConditionalAndArithmetic)
{
    m_Model.m_FontScale.Set("", "", 150);
    // The steps as the readers chain them for a number.
    auto number = [this](const wxString& text, const wxString& windowId)
    {
        // Variables go in first so that the condition can itself be a variable, and the
        // conditional comes before the arithmetic so that only the chosen branch is calculated.
        const wxString value = m_Skin.CheckForConditional(m_Skin.ReplaceVariables(text, windowId));
        return value.length() > 1 ? wxString::Format("%i", CMathParser::Evaluate(value)) : value;
    };
    // The text becomes "1 ? 120*1.5 : 5", then "120*1.5", then 180.
    EXPECT_EQ(number("%big% ? %w%*#SCALE# : 5", "Calendar.1"), "180");
    EXPECT_EQ(m_Skin.SetVariableValue("", "big", "false"), true);
    // The boolean now reads as "0", so the other branch is taken. It is one character long and
    // skips the arithmetic.
    EXPECT_EQ(number("%big% ? %w%*#SCALE# : 5", "Calendar.1"), "5");
    EXPECT_EQ(number("%big% ? 1 : %w% - 20", "Calendar.1"), "100");
}

TEST_F(SkinVariables, UserValuesComeFirstPerWindowInstance)
{
    // Stored under the full window id: two instances hold their own values.
    m_Model.WriteVariable("Dusk/line", "Calendar.2", "w", "200");
    m_Model.WriteVariable("Dusk/line", "", "g", "mine");
    // The user's value belongs to this one instance. "Calendar" itself still has the declared 120.
    EXPECT_EQ(m_Skin.GetVariableValue("Calendar.2", "w"), "200");
    EXPECT_EQ(m_Skin.GetVariableValue("Calendar", "w"), "120");
    EXPECT_EQ(m_Skin.GetVariableValue("", "g"), "mine");
    EXPECT_EQ(m_Skin.ReplaceVariables("%w%:%g%", "Calendar.2"), "200:mine");
    // An empty stored value falls back to the skin's.
    m_Model.WriteVariable("Dusk/line", "Calendar.2", "w", "");
    EXPECT_EQ(m_Skin.GetVariableValue("Calendar.2", "w"), "120");
    // An undeclared variable has no value, whatever the file holds.
    m_Model.WriteVariable("Dusk/line", "", "stray", "1");
    EXPECT_EQ(m_Skin.GetVariableValue("", "stray"), "");
    EXPECT_EQ(m_Skin.ReplaceVariables("%stray%", ""), "%stray");
    // Another skin of a similar name does not see them.
    TestSkin other("Dusk");
    other.CreateVariableValue("", "g", "theirs", "", "", "", false);
    // If the slash in "Dusk/line" were taken as a path, that skin's group would lie inside the
    // group of "Dusk". The value stored there must not appear here.
    EXPECT_EQ(other.GetVariableValue("", "g"), "theirs");
}

TEST_F(SkinVariables, TypesChangeHowValuesRead)
{
    m_Skin.CreateVariableValue("", "flag", "false", "", "", "boolean", false);
    // Names differ by case, so this is a second variable beside "flag". Its value is not the exact
    // word "true" and is therefore returned as declared.
    m_Skin.CreateVariableValue("", "Flag", "TRUE", "", "", "boolean", false);
    // An empty value of this type stands for the user's time format, and a declared one such as
    // "%H.%M" takes precedence over it. A setting that is empty or "Default" gives the built-in
    // format.
    m_Skin.CreateVariableValue("", "time", "", "", "", "timeformat", false);
    m_Skin.CreateVariableValue("", "own", "%H.%M", "", "", "timeformat", false);
    m_Skin.CreateVariableValue("", "date", "", "", "", "dateformat", false);
    m_Skin.CreateVariableValue("", "typed", "", "", "", "Timeformat", false);
    EXPECT_EQ(m_Skin.GetVariableValue("", "flag"), "0");
    EXPECT_EQ(m_Skin.GetVariableValue("", "Flag"), "TRUE");

    const struct
    {
        const char* setting;
        const char* time;
        const char* date;
    } cases[] = {
        {"", "%#H:%M", "%#d.%#m."}, {"Default", "%#H:%M", "%#d.%#m."}, {"%I:%M %p", "%I:%M %p", "%I:%M %p"}};
    for (const auto& c : cases)
    {
        m_Model.m_TimeFormat.m_Value = c.setting;
        m_Model.m_DateFormat.m_Value = c.setting;
        EXPECT_EQ(m_Skin.GetVariableValue("", "time"), c.time) << c.setting;
        EXPECT_EQ(m_Skin.GetVariableValue("", "date"), c.date) << c.setting;
        EXPECT_EQ(m_Skin.GetVariableValue("", "own"), "%H.%M");
        EXPECT_EQ(m_Skin.GetVariableValue("", "typed"), ""); // types compare exactly
    }
}

TEST_F(SkinVariables, SetVariableValueChangesDeclaredVariablesOnly)
{
    EXPECT_FALSE(m_Skin.SetVariableValue("", "nope", "1"));
    // Reading maps "Calendar.1" to "Calendar", but writing does not, so this section has no
    // declared "w" and the call is refused.
    EXPECT_FALSE(m_Skin.SetVariableValue("Calendar.1", "w", "1")); // the section as passed
    EXPECT_FALSE(m_File->HasUnsavedChanges());
    // A refused write must leave no trace, not even an empty group in the file.
    EXPECT_FALSE(wxConfigBase::Get()->HasGroup("Variables"));

    EXPECT_TRUE(m_Skin.SetVariableValue("Calendar", "w", "333"));
    EXPECT_EQ(m_Skin.GetVariableValue("Calendar.4", "w"), "333");
    // The stored text is read raw here. Expansion is on again afterwards, so the "$HOME" check at
    // the end shows that the skin reads its values unexpanded by itself.
    wxConfigBase::Get()->SetExpandEnvVars(false);
    EXPECT_EQ(wxConfigBase::Get()->Read("Variables/Dusk_#FS#_line/Calendar/w", ""), "333");
    wxConfigBase::Get()->SetExpandEnvVars(true);
    // Written into the file configuration, not flushed.
    EXPECT_TRUE(m_File->HasUnsavedChanges());
    EXPECT_EQ(ReadFile(m_Path), "");

    // The value outlives the skin object, through the settings file.
    ASSERT_TRUE(m_File->Flush());
    TestSkin again("Dusk/line");
    // The new skin has to declare the variable again, because a stored value counts only for a
    // declared name.
    again.CreateVariableValue("Calendar", "w", "120", "", "", "", false);
    EXPECT_EQ(again.GetVariableValue("Calendar", "w"), "333");
    EXPECT_TRUE(again.SetVariableValue("Calendar", "w", "$HOME"));
    EXPECT_EQ(again.GetVariableValue("Calendar", "w"), "$HOME");
}

TEST_F(SkinVariables, DeclarationsReplaceAndAreListedPerSection)
{
    m_Skin.CreateVariableValue("Event List", "rows", "5", "Rows shown", "1;5;10", "", true);
    // The second declaration replaces the whole record, so the hidden flag and the old list of
    // values go as well.
    m_Skin.CreateVariableValue("Event List", "rows", "7", "Rows", "7;8", "number", false);
    EXPECT_EQ(m_Skin.GetVariableValue("Event List.3", "rows"), "7");
    EXPECT_EQ(m_Skin.GetVariableValues("Event List.3", "rows"), "7;8");
    EXPECT_EQ(m_Skin.GetVariableDescriptions("Event List", "rows"), "Rows");
    EXPECT_EQ(m_Skin.GetVariableValues("Calendar", "rows"), "");
    EXPECT_EQ(m_Skin.GetVariableDescriptions("", "nope"), "");
    const Variable* rows = m_Skin.GetVariables().find("Event List")->second.find("rows")->second;
    EXPECT_FALSE(rows->hidden);
    EXPECT_EQ(rows->type, "number");
    EXPECT_EQ(rows->value, "7");
    EXPECT_EQ(rows->skin, "");

    wxArrayString names = m_Skin.GetAllVariables("Calendar");
    EXPECT_EQ(names, wxArrayString(1, "w"));
    EXPECT_TRUE(m_Skin.GetAllVariables("Missing").empty());
    // Listing takes the section literally, unlike the value lookup, which accepts an instance id.
    EXPECT_TRUE(m_Skin.GetAllVariables("Calendar.1").empty());
    // Looking up undeclared names leaves no empty entries behind.
    m_Skin.GetVariableValue("Todo List", "x");
    m_Skin.SetVariableValue("Todo List", "x", "1");
    EXPECT_TRUE(m_Skin.GetVariables().find("Todo List") == m_Skin.GetVariables().end());

    m_Skin.SetThemeVariableValue("Dark", "w", "1");
    // A theme's value is kept apart and does not change what the plain lookup returns.
    EXPECT_EQ(m_Skin.GetVariableValue("Calendar", "w"), "120");
}

TEST_F(SkinVariables, CopyAndDeleteVariableMaps)
{
    CVariableMapMap copy;
    // The target already has an entry of this name, which the copy has to replace.
    copy["Calendar"]["w"] = new Variable;
    copy["Calendar"]["w"]->value = "old";
    CSkin::CopyVariableMap(m_Skin.GetVariables(), copy);
    ASSERT_EQ(copy["Calendar"].count("w"), 1u);
    EXPECT_EQ(copy["Calendar"]["w"]->value, "120");
    EXPECT_EQ(copy["Calendar"]["w"]->description, "Width");
    // The records themselves are copied, so each map can be deleted without affecting the other.
    EXPECT_NE(copy["Calendar"]["w"], m_Skin.GetVariables().find("Calendar")->second.find("w")->second);
    EXPECT_EQ(copy[""].size(), m_Skin.GetVariables().find("")->second.size());

    CSkin::CopyVariableMap(copy, copy); // onto itself: nothing freed twice
    EXPECT_EQ(copy["Calendar"]["w"]->value, "120");
    // The map holds plain pointers, so its records have to be deleted explicitly.
    CSkin::DeleteVariableMap(copy);
    // Indexing inserts a null pointer for a missing name, so this holds if the entry was removed
    // as well as if it was set to null.
    EXPECT_EQ(copy["Calendar"]["w"], nullptr);
}
