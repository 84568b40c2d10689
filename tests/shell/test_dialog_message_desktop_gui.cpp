// The program's message box as a window manager shows it: a window manager
// frames a window only once it is mapped, so a box sized for a bare screen
// can lose part of its content to the frame and land where the window
// manager puts it. Read back from the X server: every text of the box lies
// whole inside the box's client area, and the box is centred.
//
// A program of its own: the first box a process shows under a window
// manager is the one whose frame the toolkit cannot know beforehand.
#include "DesktopSession.h"
#include "MessageBoxFixture.h"

#include <wx/config.h>
#include <wx/dcmemory.h>
#include <wx/fs_arc.h>
#include <wx/filesys.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
struct Seen
{
    bool mapped = false;
    wxRect client;                  // the box's client window on the screen
    std::vector<wxString> problems; // texts that do not fit
};

// Every static text of the window's tree with its rectangle in the box's
// client coordinates.
void Texts(wxWindow* window, wxWindow* box, std::vector<std::pair<wxStaticText*, wxRect>>& found)
{
    for (wxWindow* child : window->GetChildren())
    {
        if (wxStaticText* text = dynamic_cast<wxStaticText*>(child))
        {
            const wxPoint corner = box->ScreenToClient(text->GetScreenPosition());
            found.push_back({text, wxRect(corner, text->GetSize())});
        }
        Texts(child, box, found);
    }
}

// What the label needs in its own font.
wxSize Needed(wxStaticText* text)
{
    wxBitmap canvas(1, 1);
    wxMemoryDC dc(canvas);
    dc.SetFont(text->GetFont());
    wxCoord width = 0;
    wxCoord height = 0;
    dc.GetMultiLineTextExtent(text->GetLabelText(), &width, &height);
    return wxSize(width, height);
}

// Runs the box's real modal loop; once the window manager has framed it and
// the toolkit has settled, reads the client window from the server and
// checks every text against it, then ends the box.
Seen ShowAndRead(CDialogMessage& box)
{
    Seen seen;
    wxTimer poll;
    int rounds = 0;
    wxRect last;
    int stable = 0;
    poll.Bind(wxEVT_TIMER,
              [&](wxTimerEvent&)
              {
                  rounds++;
                  GtkWidget* widget = static_cast<GtkWidget*>(box.GetHandle());
                  GdkWindow* window = widget ? gtk_widget_get_window(widget) : nullptr;
                  const xprobe::WindowState state = xprobe::QueryWindow(window ? GDK_WINDOW_XID(window) : 0);
                  // Settled: mapped and the same rectangle for a few rounds.
                  stable = state.mapped && state.rect == last ? stable + 1 : 0;
                  last = state.rect;
                  if (stable < 5 && rounds < 300)
                      return;
                  seen.mapped = state.mapped;
                  seen.client = state.rect;
                  std::vector<std::pair<wxStaticText*, wxRect>> texts;
                  Texts(&box, &box, texts);
                  const wxRect inside(wxPoint(0, 0), state.rect.GetSize());
                  for (const auto& text : texts)
                  {
                      const wxSize needed = Needed(text.first);
                      const wxRect whole(text.second.GetPosition(), needed);
                      if (text.second.width < needed.x || text.second.height < needed.y ||
                          !inside.Contains(whole))
                          seen.problems.push_back(wxString::Format(
                              "\"%s\" needs %ix%i at %i,%i; it has %ix%i in a client of %ix%i",
                              text.first->GetLabelText().Left(40), needed.x, needed.y, whole.x, whole.y,
                              text.second.width, text.second.height, inside.width, inside.height));
                  }
                  poll.Stop();
                  box.EndModal(wxID_OK);
              });
    poll.Start(20);
    box.ShowModal();
    return seen;
}

typedef MessageBoxFixture MessageBoxOnADesktop;
} // namespace

TEST_F(MessageBoxOnADesktop, UnderOpenboxEveryTextIsWholeAndTheBoxIsCentred)
{
    xprobe::DesktopSession openbox(xprobe::Desktop::Openbox);
    ASSERT_TRUE(openbox.IsReady()) << "openbox did not start";
    const wxRect screen = wxGetClientDisplayRect();

    struct Case
    {
        const char* what;
        std::vector<std::pair<int, const char*>> buttons;
        long icon;
        const char* title;
        const char* message;
    };
    const Case cases[] = {
        // The first box of the session.
        {"another instance",
         {{wxID_YES, "&Yes"}, {wxID_NO, "&No"}},
         wxICON_QUESTION,
         "Do you want to start another instance?",
         "Vantorelle seems to be already running. You can start another instance by selecting 'Yes'.\n\nIf "
         "this "
         "is not the case and this question pops up every time you start Vantorelle please remove this "
         "file:\n"
         "/run/user/1000/Vantorelle2-1000"},
        {"delete",
         {{wxID_YES, "&Yes"}, {wxID_NO, "&No"}},
         wxICON_QUESTION,
         "Do you want to delete this item?",
         "Lunch with Ann"},
        {"read error",
         {{wxID_OK, "&OK"}},
         wxICON_ERROR,
         "Unable to read the calendar",
         "The file /home/someone/calendars/work.ics could not be read: the line 12 holds no property name."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CDialogMessage box(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                           wxDEFAULT_DIALOG_STYLE);
        for (const auto& button : c.buttons)
            box.AddButton(button.first, button.second, true);
        box.AddMessage(c.icon, c.title, c.message);
        const Seen seen = ShowAndRead(box);
        ASSERT_TRUE(seen.mapped);
        for (const wxString& problem : seen.problems)
            ADD_FAILURE() << problem;
        // Centred on the screen (the frame's title bar may shift it a
        // little downwards).
        const wxPoint centre(seen.client.x + seen.client.width / 2, seen.client.y + seen.client.height / 2);
        EXPECT_NEAR(centre.x, screen.x + screen.width / 2, 4) << seen.client.x;
        EXPECT_NEAR(centre.y, screen.y + screen.height / 2, 30) << seen.client.y;
    }
}
