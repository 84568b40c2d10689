// Auto-complete fields under real typing at the X server: completion from
// the word list or the items, the typed letters taking the word's case,
// deleting never completing, Tab accepting, and owners hearing of changes.
#include "AutoCompleteComboBox.h"
#include "AutoCompleteTextCtrl.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/sizer.h>

namespace
{
// What the field shows and which part of it is selected.
struct Shown
{
    wxString text;
    // Equal from and to mean that nothing is selected and give the caret, so {"B", 1, 1} is a
    // caret just after the B.
    long from = 0;
    long to = 0;
};

bool operator==(const Shown& a, const Shown& b)
{
    return a.text == b.text && a.from == b.from && a.to == b.to;
}

// GoogleTest finds this overload through the namespace of Shown and uses it when a comparison
// fails; without it the report would show raw bytes instead of text and range.
void PrintTo(const Shown& shown, std::ostream* out)
{
    *out << '"' << shown.text.utf8_str() << "\" [" << shown.from << ", " << shown.to << ")";
}

wxArrayString Words(std::initializer_list<const char*> words)
{
    wxArrayString list;
    for (const char* word : words)
        list.push_back(word);
    return list;
}

// Serves both field classes through the same two calls. On the combo box, GetSelection with two
// pointers is the range selected in the text, not the index of the chosen item.
template <class Field>
Shown ShownBy(Field* field)
{
    Shown shown;
    shown.text = field->GetValue();
    field->GetSelection(&shown.from, &shown.to);
    return shown;
}

class AutoComplete : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Frame = new wxFrame(nullptr, wxID_ANY, "fields", wxPoint(30, 30), wxSize(400, 200));
        wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
        // Tab order follows the order of creation, so this button has to be made before the text
        // field: the Shift+Tab check expects the focus to land here.
        m_Before = new wxButton(m_Frame, wxID_ANY, "before");
        m_Text = new CAutoCompleteTextCtrl(m_Frame, 100);
        const wxString items[] = {"Business", "Birthday", "Holiday"};
        // The count of 3 must match the array. Business stands before Birthday, so a lone "b" fits
        // both and the order decides.
        m_Combo = new CAutoCompleteComboBox(m_Frame, 101, wxEmptyString, wxDefaultPosition, wxDefaultSize, 3, items);
        m_After = new wxButton(m_Frame, wxID_ANY, "after");
        sizer->Add(m_Before);
        sizer->Add(m_Text, 0, wxEXPAND);
        sizer->Add(m_Combo, 0, wxEXPAND);
        sizer->Add(m_After);
        m_Frame->SetSizer(sizer);
        m_Frame->Layout();
        // Command events climb from a field to its parent, so the frame hears both fields; the id
        // keeps the combo box's changes out of the record.
        m_Frame->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
            if (event.GetId() == 100)
                m_OwnerSaw.push_back(m_Text->GetValue());
            event.Skip();
        });
        // Keys reach only a mapped window. A fatal failure here skips the test's body, while
        // TearDown still runs.
        ASSERT_TRUE(ShowAndWait(m_Frame));
    }
    void TearDown() override
    {
        // Destroy deletes a top-level window later, not at once, so events are pumped afterwards
        // to keep it out of the next test.
        m_Frame->Destroy();
        xprobe::Pump();
    }

    wxFrame* m_Frame = nullptr;
    wxButton* m_Before = nullptr;
    CAutoCompleteTextCtrl* m_Text = nullptr;
    CAutoCompleteComboBox* m_Combo = nullptr;
    wxButton* m_After = nullptr;
    std::vector<wxString> m_OwnerSaw;
};

TEST_F(AutoComplete, TextFieldCompletesTheLastValueFromTheFirstMatchingWord)
{
    m_Text->words = Words({"Business", "Birthday"});
    ASSERT_TRUE(FocusForTyping(m_Text));
    TypeText("b");
    // The typed b has become the word's B; "usiness;" from 1 to 9 is selected, so the next letter
    // replaces it.
    EXPECT_EQ(ShownBy(m_Text), (Shown{"Business;", 1, 9}));
    TypeText("i");
    // The i leaves "Bi", which Business no longer fits, so the second word is taken.
    EXPECT_EQ(ShownBy(m_Text), (Shown{"Birthday;", 2, 9}));
    // The owner heard of every change, the completion included.
    ASSERT_FALSE(m_OwnerSaw.empty());
    // One key may cause several changes, so just the last recorded value is compared.
    EXPECT_EQ(m_OwnerSaw.back(), "Birthday;");
}

TEST_F(AutoComplete, TextFieldCompletesAfterTheSeparatorAndItsSpaces)
{
    m_Text->words = Words({"Work"});
    // ChangeValue raises no text event, so this preparation does not look like typing.
    m_Text->ChangeValue("Home; ");
    ASSERT_TRUE(FocusForTyping(m_Text));
    m_Text->SetInsertionPointEnd();
    TypeText("w");
    // "Home; " takes six characters and the typed letter the seventh, so the selection runs from 7
    // to the end at 11.
    EXPECT_EQ(ShownBy(m_Text), (Shown{"Home; Work;", 7, 11}));
}

TEST_F(AutoComplete, TextFieldNeverCompletesOnDeletingButOnTheNextLetter)
{
    m_Text->words = Words({"Business", "Birthday"});
    ASSERT_TRUE(FocusForTyping(m_Text));
    TypeText("b");
    ASSERT_EQ(m_Text->GetValue(), "Business;");
    // The first BackSpace removes just the selected "usiness;"; the B stays in the word's case,
    // and completing again here would make the word impossible to delete.
    PressKeys("BackSpace");
    EXPECT_EQ(ShownBy(m_Text), (Shown{"B", 1, 1}));
    PressKeys("BackSpace");
    EXPECT_EQ(m_Text->GetValue(), "");
    TypeText("bu");
    EXPECT_EQ(ShownBy(m_Text), (Shown{"Business;", 2, 9}));
}

TEST_F(AutoComplete, TextFieldDoesNotCompleteInsideTheTextOrAWholeWord)
{
    m_Text->words = Words({"Work", "Business"});
    m_Text->ChangeValue("x; y");
    ASSERT_TRUE(FocusForTyping(m_Text));
    // Position 1 lies between the x and the separator, so text still follows the caret when the b
    // arrives.
    m_Text->SetInsertionPoint(1);
    TypeText("b");
    EXPECT_EQ(m_Text->GetValue(), "xb; y");

    m_Text->ChangeValue("");
    TypeText("work");
    // With the k the word is whole: it has the list's capital W, but no separator follows and
    // nothing is selected.
    EXPECT_EQ(ShownBy(m_Text), (Shown{"Work", 4, 4}));
}

TEST_F(AutoComplete, TabAcceptsACompletionAndOtherwiseMovesTheFocus)
{
    m_Text->words = Words({"Business"});
    ASSERT_TRUE(FocusForTyping(m_Text));
    TypeText("b");
    PressKeys("Tab");
    // Accepting drops the selection and puts the caret behind the separator; the focus stays.
    EXPECT_EQ(ShownBy(m_Text), (Shown{"Business;", 9, 9}));
    EXPECT_EQ(wxWindow::FindFocus(), m_Text);

    // No completion is pending any more, so this Tab moves on and leaves the text alone.
    PressKeys("Tab");
    EXPECT_NE(wxWindow::FindFocus(), m_Text);
    EXPECT_EQ(m_Text->GetValue(), "Business;");

    ASSERT_TRUE(FocusForTyping(m_Text));
    PressKeys("shift+Tab");
    EXPECT_EQ(wxWindow::FindFocus(), m_Before);
}

TEST_F(AutoComplete, ComboBoxCompletesToTheFirstItemWhateverTheCase)
{
    ASSERT_TRUE(FocusForTyping(m_Combo));
    TypeText("b");
    // Unlike the text field, the combo box adds no separator: the selection ends at 8, the length
    // of Business.
    EXPECT_EQ(ShownBy(m_Combo), (Shown{"Business", 1, 8}));
    TypeText("I");
    EXPECT_EQ(ShownBy(m_Combo), (Shown{"Birthday", 2, 8}));
    PressKeys("BackSpace");
    EXPECT_EQ(ShownBy(m_Combo), (Shown{"Bi", 2, 2}));
    // Selecting everything first empties the field in one deletion, so the h starts a new value.
    PressKeys("ctrl+a BackSpace");
    TypeText("h");
    EXPECT_EQ(ShownBy(m_Combo), (Shown{"Holiday", 1, 7}));
}

TEST_F(AutoComplete, ComboBoxKeepsAValueTheProgramSets)
{
    m_Combo->SetValue("Holiday");
    EXPECT_EQ(m_Combo->GetValue(), "Holiday");
    // Private begins none of the three items, so a value from outside the list has to stay too.
    m_Combo->SetValue("");
    m_Combo->SetValue("Private");
    EXPECT_EQ(m_Combo->GetValue(), "Private");
}

TEST_F(AutoComplete, ComboBoxKeepsTheItemPickedFromItsList)
{
    ASSERT_TRUE(FocusForTyping(m_Combo));
    TypeText("h");
    ASSERT_EQ(m_Combo->GetValue(), "Holiday");
    // The list opens with Alt+Down; the second item is picked.
    PressKeys("alt+Down");
    // The list needs time to open; keys sent too early would go to the text instead.
    xprobe::PumpFor(300);
    // Holiday is the third item, so one step up reaches Birthday and Return picks it.
    PressKeys("Up Return");
    xprobe::PumpFor(300);
    EXPECT_EQ(m_Combo->GetValue(), "Birthday");
}
} // namespace
