// Ending what waits for the user above the main loop: the toolkit's modal
// dialogs (one over another too), GTK's own message box, the file chooser
// and a pop-up menu each return as Cancel would, and are named.
#include "ModalLoops.h"

#include <wx/arrstr.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

#include <gtest/gtest.h>

#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace
{
struct Case
{
    const char* what;
    // Opens the thing on the frame and returns once it is over: the
    // answer it gave.
    std::function<int(wxFrame* frame)> open;
    // What is ended, innermost first: titles, or "menu".
    std::vector<const char*> named;
};

// A GLib source asks for the innermost loop's end every 100 ms, as the
// program does at every idle time: it runs inside every kind of loop (the
// toolkit's, gtk_dialog_run's, a menu's). A loop it cannot end ends the
// test program after a while instead of leaving it hanging.
gboolean EndInnermost(gpointer data)
{
    wxArrayString* ended = static_cast<wxArrayString*>(data);
    const wxString name = CModalLoops::EndInnermost();
    if (!name.empty())
        ended->push_back(name);
    return G_SOURCE_CONTINUE;
}

gboolean GiveUp(gpointer data)
{
    fprintf(stderr, "Still waiting for the user after 20 s: %s\n", static_cast<const char*>(data));
    std::_Exit(1);
}

int ModalDialog(wxFrame* frame, const wxString& title)
{
    wxDialog dialog(frame, wxID_ANY, title);
    return dialog.ShowModal();
}

const Case c_Cases[] = {
    {"a modal dialog", [](wxFrame* frame) { return ModalDialog(frame, "Change Fields"); }, {"Change Fields"}},
    {"a modal dialog over another",
     [](wxFrame* frame) {
         wxDialog outer(frame, wxID_ANY, "Outer");
         int inner = 0;
         outer.CallAfter([&] { inner = ModalDialog(frame, "Inner"); });
         const int answer = outer.ShowModal();
         return inner == wxID_CANCEL ? answer : -2;
     },
     {"Inner", "Outer"}},
    {"GTK's own message box",
     [](wxFrame* frame) {
         wxMessageDialog box(frame, "Really?", "Question box", wxYES_NO | wxCANCEL);
         return box.ShowModal();
     },
     {"Question box"}},
    {"the file chooser",
     [](wxFrame* frame) {
         wxFileDialog dialog(frame, "Choose a file", wxString(), wxString(), "*.ics", wxFD_SAVE);
         return dialog.ShowModal();
     },
     {"Choose a file"}},
    {"a pop-up menu over a dialog",
     [](wxFrame* frame) {
         wxDialog dialog(frame, wxID_ANY, "Options", wxPoint(60, 60), wxSize(200, 150));
         dialog.CallAfter([&] {
             wxMenu menu;
             menu.Append(1, "Exit");
             dialog.PopupMenu(&menu, 10, 10);
         });
         return dialog.ShowModal();
     },
     {"menu", "Options"}},
};
} // namespace

TEST(ModalLoops, EachEndsAsCancelInnermostFirst)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Owner", wxPoint(50, 50), wxSize(300, 200));
    frame->Show();
    // With nothing open nothing is ended.
    EXPECT_TRUE(CModalLoops::EndInnermost().empty());
    for (const Case& test : c_Cases)
    {
        SCOPED_TRACE(test.what);
        wxArrayString ended;
        const guint ending = g_timeout_add(100, &EndInnermost, &ended);
        const guint giving = g_timeout_add(20000, &GiveUp, const_cast<char*>(test.what));
        const int answer = test.open(frame);
        g_source_remove(giving);
        g_source_remove(ending);
        EXPECT_EQ(answer, wxID_CANCEL);
        wxArrayString expected;
        for (const char* name : test.named)
            expected.push_back(name);
        EXPECT_EQ(wxJoin(ended, ','), wxJoin(expected, ','));
    }
    EXPECT_TRUE(CModalLoops::EndInnermost().empty());
    frame->Destroy();
}
