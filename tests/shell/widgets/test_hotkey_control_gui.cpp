// The hot-key field: the program's names of key codes, and a field that
// typing never changes on this desktop.
#include "HotkeyControl.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

namespace
{
TEST(HotkeyControl, KeyCodesHaveTheirDisplayNames)
{
    // Different codes can share a name: 48 and 324 both read "0". Letters keep their case, 65
    // being "A" and 97 "a". Codes without a name, such as 64 just below A and 91 just above Z,
    // give an empty string.
    const std::pair<int, const char*> cases[] = {
        {65, "A"},          {97, "a"},          {90, "Z"},           {122, "z"},          {48, "0"},
        {57, "9"},          {8, "Back"},        {9, "Tab"},          {13, "Return"},      {27, "Esc"},
        {32, "Space"},      {127, "Delete"},    {312, "End"},        {313, "Home"},       {314, "Left"},
        {315, "Up"},        {316, "Right"},     {317, "Down"},       {322, "Insert"},     {324, "0"},
        {333, "9"},         {340, "F1"},        {352, "F13"},        {363, "F24"},        {364, "NumLock"},
        {365, "ScrollLock"}, {366, "Page Up"},  {367, "Page Down"},  {387, "*"},          {388, "+"},
        {389, "."},         {390, "-"},         {391, ","},          {392, "/"},          {368, ""},
        {64, ""},           {91, ""},           {0, ""},             {334, ""},           {394, ""},
    };
    for (const auto& item : cases)
        EXPECT_EQ(CHotkeyControl::ConvertKeycode(item.first), item.second) << item.first;
    // 352, named F13 in the table above, comes back unchanged.
    EXPECT_EQ(CHotkeyControl::ConvertKeycodeToVK(352), 352);
}

TEST(HotkeyControl, EveryDefinitionReadsEmpty)
{
    // Key, modifier and function are all filled in, so the empty answer does not come from an
    // incomplete definition.
    HotkeyDefinition definition;
    definition.KeyCode = 'K';
    definition.Modifier = wxMOD_CONTROL;
    definition.Function = "Hotkey_ShowManager";
    EXPECT_EQ(CHotkeyControl::ConvertHotkeyDefinitionToString(&definition), "");
    // A null pointer is accepted and reads the same as a filled definition.
    EXPECT_EQ(CHotkeyControl::ConvertHotkeyDefinitionToString(nullptr), "");
}

TEST(HotkeyControl, TypingLeavesTheFieldAsTheProgramSetIt)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "hot key", wxPoint(40, 40), wxSize(300, 80));
    CHotkeyControl* field = new CHotkeyControl(frame, 1302);
    EXPECT_EQ(field->GetValue(), "");
    EXPECT_EQ(field->m_Hotkey.KeyCode, 0);
    // This sets the text alone: the key code in m_Hotkey is still 0 at the end.
    field->ChangeValue("Ctrl+K");
    ASSERT_TRUE(ShowAndWait(frame));
    ASSERT_TRUE(FocusForTyping(field));
    TypeText("abc");
    // Deleting in both directions and pasting can change a text without typing a letter, so they
    // are tried as well.
    PressKeys("BackSpace Delete ctrl+v");
    EXPECT_EQ(field->GetValue(), "Ctrl+K");
    EXPECT_EQ(field->m_Hotkey.KeyCode, 0);
    frame->Destroy();
    xprobe::Pump();
}
} // namespace
