// A drop-down list filled at once answers as one filled entry by entry:
// the same entries in the same order, in the toolkit's record and in the
// model its popup shows, with client data, selection, deletion and
// emptying working as before; and it asks for the room of its shown entry.
#include "LongChoice.h"

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/frame.h>

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace
{
// Numbers are padded to three digits, so Entries(3, "Local ") gives "Local 000" to "Local 002",
// all distinct up to 1000 entries. A count of 0 gives an empty array.
wxArrayString Entries(int count, const wxString& prefix)
{
    wxArrayString entries;
    for (int i = 0; i < count; i++)
        entries.Add(wxString::Format("%s%03i", prefix, i));
    return entries;
}

// The texts of the model the list's popup shows.
std::vector<std::string> ModelTexts(wxChoice* choice)
{
    std::vector<std::string> texts;
    // Read straight from the GTK widget, past the toolkit's own record, so that a fill which
    // updates only one of the two shows up as a difference.
    GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(choice->GetHandle()));
    GtkTreeIter row;
    // A missing or an empty model makes the first test false, and the result is then an empty
    // vector. The row is only valid while the flag is true.
    for (bool more = model && gtk_tree_model_get_iter_first(model, &row); more;
         more = gtk_tree_model_iter_next(model, &row))
    {
        gchar* text = nullptr;
        // GTK hands out a newly allocated copy of the text in column 0, which has to be freed
        // here; -1 ends the list of columns. A cell without text counts as "".
        gtk_tree_model_get(model, &row, 0, &text, -1);
        texts.push_back(text ? text : "");
        g_free(text);
    }
    return texts;
}

// The lists are created as children of the frame, so those a test leaves behind go with it.
class LongChoice : public testing::Test
{
protected:
    void SetUp() override { m_Frame = new wxFrame(nullptr, wxID_ANY, "lists"); }
    void TearDown() override
    {
        m_Frame->Destroy();
        // Destroying a top-level window only queues its deletion. The idle processing carries it
        // out, so that no frame or list reaches into the next test.
        wxTheApp->ProcessIdle();
    }

    // The same entries once through AppendAll, once through Append.
    void ExpectSameAsAppended(CLongChoice* filled, wxChoice* appended)
    {
        // The counts come first, as the loop below reads both lists by the same index. A failed
        // ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(filled->GetCount(), appended->GetCount());
        for (unsigned int i = 0; i < appended->GetCount(); i++)
            ASSERT_EQ(filled->GetString(i), appended->GetString(i)) << i;
        EXPECT_EQ(ModelTexts(filled), ModelTexts(appended));
        EXPECT_EQ(filled->GetSelection(), appended->GetSelection());
    }

    wxFrame* m_Frame = nullptr;
};

TEST_F(LongChoice, HoldsWhatAppendingEntryByEntryWouldHold)
{
    // Each row builds the same starting list twice and then adds the same entries. Between them
    // the rows cover a fill into an empty list, a fill behind existing entries, and a fill with
    // nothing.
    const struct
    {
        const char* name;
        wxArrayString before; // entries already there, the first selected
        wxArrayString added;
    } cases[] = {
        {"empty list, many entries", wxArrayString(), Entries(600, "Zone/")},
        {"after entries already there, selection kept", Entries(3, "Local "), Entries(50, "Europe/")},
        {"texts beyond ASCII", wxArrayString(),
         wxArrayString(3, std::vector<wxString>{wxString::FromUTF8("América/Bogotá - [-5:00]"),
                                                wxString::FromUTF8("Europe/Zürich - [+1:00/+2:00]"), "UTC - [+0:00]"}
                              .data())},
        {"nothing added", Entries(2, "Local "), wxArrayString()},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        CLongChoice* filled = new CLongChoice(m_Frame, wxID_ANY);
        wxChoice* appended = new wxChoice(m_Frame, wxID_ANY);
        if (!each.before.empty())
        {
            // Both lists get their first entries the ordinary way, and the selection is made
            // before the fill. The fill therefore has to keep index 0 selected; in the rows
            // without earlier entries nothing is selected in either list.
            filled->Append(each.before);
            appended->Append(each.before);
            filled->SetSelection(0);
            appended->SetSelection(0);
        }
        // This is the one step where the two lists are treated differently.
        filled->AppendAll(each.added);
        appended->Append(each.added);
        ExpectSameAsAppended(filled, appended);
        // An empty list would make the last index -1, and there would be no text to read.
        if (filled->GetCount() > 0)
        {
            // The last entry is one the fill added, where there was one: with 3 entries before and
            // 50 added it is index 52. Selecting and finding it shows that the added entries are
            // reachable by index and by text.
            const int last = static_cast<int>(filled->GetCount()) - 1;
            filled->SetSelection(last);
            EXPECT_EQ(filled->GetSelection(), last);
            EXPECT_EQ(filled->GetStringSelection(), appended->GetString(static_cast<unsigned int>(last)));
            EXPECT_EQ(filled->FindString(appended->GetString(static_cast<unsigned int>(last))), last);
        }
        filled->Destroy();
        appended->Destroy();
    }
}

// The entries the list shows when it is opened: those of its popup menu.
int PopupEntries(wxChoice* choice)
{
    // Each menu item is an accessible child of the popup. Without a popup the answer is -1, which
    // cannot be taken for an empty menu.
    AtkObject* popup = gtk_combo_box_get_popup_accessible(GTK_COMBO_BOX(choice->GetHandle()));
    return popup ? atk_object_get_n_accessible_children(popup) : -1;
}

TEST_F(LongChoice, OpenedItShowsEveryEntry)
{
    CLongChoice* filled = new CLongChoice(m_Frame, wxID_ANY);
    wxChoice* appended = new wxChoice(m_Frame, wxID_ANY);
    filled->Append("Local");
    appended->Append("Local");
    filled->AppendAll(Entries(250, "Zone/"));
    appended->Append(Entries(250, "Zone/"));
    // 1 entry and 250 added make 251. The fixed number is checked on the ordinary list first,
    // because two lists without a popup would also agree, at -1 each.
    EXPECT_EQ(PopupEntries(appended), 251);
    EXPECT_EQ(PopupEntries(filled), PopupEntries(appended));
    // The popup has to follow later changes too, not just the fill.
    filled->Delete(0);
    EXPECT_EQ(PopupEntries(filled), 250);
}

TEST_F(LongChoice, ClientDataDeletionAndEmptyingWorkAfterAFill)
{
    CLongChoice* filled = new CLongChoice(m_Frame, wxID_ANY);
    wxChoice* appended = new wxChoice(m_Frame, wxID_ANY);
    filled->AppendAll(Entries(300, "Zone/"));
    appended->Append(Entries(300, "Zone/"));
    // Only the addresses matter, as 300 distinct pointers; the values are not read.
    static int marks[300];
    for (unsigned int i = 0; i < 300; i++)
    {
        filled->SetClientData(i, &marks[i]);
        appended->SetClientData(i, &marks[i]);
    }
    // Deleting index 10 moves marks 11 to 299 down by one. Inserting at 5 then moves everything
    // from index 5 up by one, so indexes 6 to 10 hold marks 5 to 9, and from 11 on index and mark
    // agree again. The new entry at 5 has no data.
    filled->Delete(10);
    appended->Delete(10);
    filled->Insert("Inserted", 5);
    appended->Insert("Inserted", 5);
    ExpectSameAsAppended(filled, appended);
    EXPECT_EQ(filled->GetClientData(4), &marks[4]);
    EXPECT_EQ(filled->GetClientData(5), nullptr);
    EXPECT_EQ(filled->GetClientData(10), &marks[9]);
    EXPECT_EQ(filled->GetClientData(11), &marks[11]);
    EXPECT_EQ(filled->GetClientData(299), &marks[299]);

    // Both the record and the popup's model have to be empty, and a second fill has to start again
    // at index 0.
    filled->Clear();
    EXPECT_EQ(filled->GetCount(), 0u);
    EXPECT_TRUE(ModelTexts(filled).empty());
    filled->AppendAll(Entries(4, "Again/"));
    EXPECT_EQ(filled->GetCount(), 4u);
    EXPECT_EQ(filled->GetString(3), "Again/003");
}

TEST_F(LongChoice, AFillSendsNoChoiceEvent)
{
    CLongChoice* filled = new CLongChoice(m_Frame, wxID_ANY);
    int choices = 0;
    // The counter covers the append and the selection made by code as well, so none of the three
    // calls may send the event.
    filled->Bind(wxEVT_CHOICE, [&](wxCommandEvent&) { choices++; });
    filled->Append("Local");
    filled->SetSelection(0);
    filled->AppendAll(Entries(100, "Zone/"));
    // An event that was queued instead of sent at once would only be counted here.
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(choices, 0);
    EXPECT_EQ(filled->GetSelection(), 0);
}

// Entries that own client objects are freed with the list.
class Counted : public wxClientData
{
public:
    // Holds a reference to the caller's counter, which must outlive every object made with it.
    explicit Counted(int& alive) : m_Alive(alive) { m_Alive++; }
    ~Counted() override { m_Alive--; }

private:
    int& m_Alive;
};

TEST_F(LongChoice, GoesWithItsEntriesAndTheirClientObjects)
{
    int alive = 0;
    CLongChoice* owning = new CLongChoice(m_Frame, wxID_ANY);
    owning->AppendAll(Entries(20, "Zone/"));
    for (unsigned int i = 0; i < 20; i++)
        owning->SetClientObject(i, new Counted(alive));
    EXPECT_EQ(alive, 20);
    CLongChoice* plain = new CLongChoice(m_Frame, wxID_ANY);
    plain->AppendAll(Entries(500, "Zone/"));
    // Deleted directly, since the count is checked on the next line and must not wait for a later
    // deletion. A child window takes itself off its parent, so the frame does not delete it again.
    delete owning;
    EXPECT_EQ(alive, 0);
    delete plain;
}

TEST_F(LongChoice, AsksForTheRoomOfTheEntryItShows)
{
    const wxString longest = "America/Argentina/ComodRivadavia - [-3:00] and a good deal more text";
    CLongChoice* filled = new CLongChoice(m_Frame, wxID_ANY);
    wxChoice* appended = new wxChoice(m_Frame, wxID_ANY);
    // Both are filled entry by entry, so the widths differ by the kind of list and not by the way
    // it was filled.
    for (wxChoice* choice : {static_cast<wxChoice*>(filled), appended})
    {
        choice->Append("Local");
        choice->Append(longest);
        choice->SetSelection(0);
    }
    // The toolkit's own list is as wide as its widest entry, this one as
    // its shown entry; both as high.
    EXPECT_LT(filled->GetBestSize().x + 100, appended->GetBestSize().x);
    EXPECT_EQ(filled->GetBestSize().y, appended->GetBestSize().y);
    filled->SetSelection(1);
    // The toolkit caches the best size; dropping it makes the next call measure for the entry now
    // shown.
    filled->InvalidateBestSize();
    // The bare text is a lower bound, as the arrow and the borders need room as well.
    EXPECT_GE(filled->GetBestSize().x, filled->GetTextExtent(longest).x);
}
} // namespace
