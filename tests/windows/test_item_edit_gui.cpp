// The edit box in a shown skin window: typing posts the update action with
// the typed text as "#TEXT#", Enter posts the action, text set by a script
// posts nothing; the properties before and after the field exists.
#include "ItemEdit.h"
#include "SkinXML.h"
#include "SkinXMLItems.h"
#include "WindowContainer.h"
#include "WindowImplOSXHelpers.h"
#include "WindowTestSupport.h"
#include "XServerProbe.h"

#include <wx/sstream.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

namespace
{
// Fixture that builds one edit box straight from an XML tag, without a skin file, in a window it
// owns. Open() makes the window, and Posted() turns the actions collected by the recording control
// window into text the tests can compare.
class ItemEditTest : public testing::Test
{
protected:
    // The path need not exist: the fixture never calls LoadSkin, and the skin object only serves
    // the window and the item parser.
    ItemEditTest() : m_Skin("/nonexistent", "Skin", false) {}
    ~ItemEditTest() override
    {
        // The window goes first, then the pump handles events still pending while the services are
        // registered; members are destroyed only after this body.
        m_Window.reset();
        xprobe::Pump();
    }

    // A window at (100, 100) holding one edit box read from the tag.
    CItemEdit* Open(const wxString& tag, bool show = true)
    {
        m_Window = std::make_unique<CWindowContainer>("Search", &m_Skin);
        m_Window->Create();
        m_Window->SetSkinSize(wxSize(200, 40));
        // The tag is wrapped in a root element because ParseItems is given the root's children.
        wxStringInputStream input("<window>" + tag + "</window>");
        wxXmlDocument document(input);
        EXPECT_TRUE(document.IsOk());
        CSkinXMLItems::ParseItems(&m_Skin, m_Window.get(), nullptr, document.GetRoot()->GetChildren(), nullptr);
        CItemEdit* edit = m_Window->GetItems().empty() ? nullptr : dynamic_cast<CItemEdit*>(m_Window->GetItems()[0]);
        // Without show the window is created but not initialized, so the edit box has no field
        // yet.
        if (!show)
            return edit;
        m_Window->Move(wxPoint(100, 100));
        m_Window->Initialize(false);
        m_Window->ShowWindow(false);
        // Mouse and key input goes through the X server, so the window must be mapped before a
        // test sends any.
        EXPECT_TRUE(xprobe::WaitFor([&] { return xprobe::QueryWindow(m_Window->GetImpl().GetXWindow()).mapped; }));
        return edit;
    }

    // Returns each action so far as "Name(arg,arg)", with the substituted arguments. Nothing is
    // cleared, so a later call repeats the earlier ones.
    std::vector<wxString> Posted()
    {
        xprobe::Pump();
        std::vector<wxString> texts;
        for (const auto& action : m_Services.m_Control.m_Actions)
            texts.push_back(action->m_Name + "(" + wxJoin(action->m_SubstitutedArguments, ',') + ")");
        return texts;
    }

    // Declared first, so the services are registered before the skin is constructed and outlive
    // both skin and window.
    WindowTestServices m_Services;
    CSkinXML m_Skin;
    std::unique_ptr<CWindowContainer> m_Window;
};
} // namespace

TEST_F(ItemEditTest, TypingAndEnterPostTheActionsWithTheTypedText)
{
    CItemEdit* edit = Open("<edit id=\"q\" x=\"10\" y=\"5\" w=\"150\" h=\"24\" action=\"Global_Add(#TEXT#, x#TEXT#)\" "
                           "changeaction=\"Global_Typed(#TEXT#)\"/>");
    ASSERT_NE(nullptr, edit);
    ASSERT_NE(nullptr, edit->GetField());

    // Script text is set without a change report.
    edit->Set("text", "start");
    EXPECT_EQ("start", edit->Get("text"));
    EXPECT_TRUE(Posted().empty());
    // Emptied so that the first typed letter reports "a" and not "starta".
    edit->Set("text", "");

    // The field covers x 110 to 260 and y 105 to 129 on the screen (window at 100, 100 plus the
    // tag's 10, 5), so the click lands inside it.
    ASSERT_TRUE(xprobe::XDoTool("mousemove 150 117 click 1"));
    edit->Set("focus", "1");
    EXPECT_TRUE(edit->GetFocus());
    ASSERT_TRUE(xprobe::WaitFor([&] { return edit->Get("focus") == "1"; }));
    ASSERT_TRUE(xprobe::XDoTool("type --delay 30 abc"));
    // One update action per letter; waiting for all three keeps Enter's action fourth in the list.
    ASSERT_TRUE(xprobe::WaitFor([&] { return m_Services.m_Control.m_Actions.size() >= 3; }));
    ASSERT_TRUE(xprobe::XDoTool("key Return"));
    ASSERT_TRUE(xprobe::WaitFor([&] { return m_Services.m_Control.m_Actions.size() >= 4; }));
    // Only whole arguments are replaced.
    EXPECT_EQ((std::vector<wxString>{"Global_Typed(a)", "Global_Typed(ab)", "Global_Typed(abc)",
                                     "Global_Add(abc,x#TEXT#)"}),
              Posted());
    EXPECT_EQ("abc", edit->Get("text"));

    // An invisible edit box posts nothing, even with its field focused.
    edit->Set("visible", "0");
    EXPECT_FALSE(static_cast<COSXEditControl*>(edit->GetField())->GetControl()->IsShown());
    ASSERT_TRUE(xprobe::XDoTool("type --delay 30 d"));
    // A missing action cannot be waited for, so a wrong one gets 200 ms to arrive before the count
    // is checked.
    xprobe::PumpFor(200);
    EXPECT_EQ(4u, m_Services.m_Control.m_Actions.size());

    edit->Set("focus", "0");
    EXPECT_FALSE(edit->GetFocus());
}

TEST_F(ItemEditTest, PropertiesBeforeTheFieldExistAreLost)
{
    CItemEdit* edit = Open("<edit id=\"q\" x=\"0\" y=\"0\" w=\"50\" h=\"20\" text=\"Hello\" infotext=\"Type\"/>", false);
    ASSERT_NE(nullptr, edit);
    EXPECT_EQ(nullptr, edit->GetField());
    EXPECT_EQ(wxString(), edit->Get("text"));
    edit->Set("text", "lost");
    edit->Set("action", "Global_X()");
    EXPECT_EQ(nullptr, edit->GetAction());

    // Initialize makes the field, even though the window is never shown. It takes the tag's
    // "Hello", not the "lost" set earlier.
    m_Window->Initialize(false);
    ASSERT_NE(nullptr, edit->GetField());
    EXPECT_EQ("Hello", edit->Get("text"));
    EXPECT_EQ("Type", edit->Get("infotext"));
    edit->Set("action", "Global_X(1)");
    // The argument reads back quoted, so the text differs from what was set.
    EXPECT_EQ("Global_X('1')", edit->Get("action"));
    edit->Set("updateaction", "");
    EXPECT_EQ(wxString(), edit->Get("updateaction"));
    edit->Set("textcolor", "1,2,3");
    EXPECT_EQ("1,2,3", edit->Get("textcolor"));
    // An empty value also gives the focus; the test above takes it away with "0".
    edit->Set("focus", "");
    EXPECT_TRUE(edit->GetFocus());

    // A copy keeps what the template holds and makes its own field.
    std::unique_ptr<CItem> copy(edit->Duplicate());
    CItemEdit* duplicate = dynamic_cast<CItemEdit*>(copy.get());
    ASSERT_NE(nullptr, duplicate);
    EXPECT_EQ(nullptr, duplicate->GetField());
    EXPECT_EQ("Hello", duplicate->GetText());
    EXPECT_EQ("Type", duplicate->GetInfoText());
    EXPECT_EQ("1,2,3", duplicate->GetTextColor());
    ASSERT_NE(nullptr, duplicate->GetAction());
    // The copy has an action object of its own, equal in name but not shared with the template.
    EXPECT_NE(edit->GetAction(), duplicate->GetAction());
    EXPECT_EQ("Global_X", duplicate->GetAction()->m_Name);
}
