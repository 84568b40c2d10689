// The day-range dialog: one year back and one ahead from today, answered
// through the toolkit's modal-dialog hook in place of the user.
#include "Clock.h"
#include "DialogDayRange.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <wx/calctrl.h>
#include <wx/generic/calctrlg.h>
#include <wx/modalhook.h>

#include <memory>

namespace
{
// Answers every modal dialog with the id and notes what it showed.
class Answer : public wxModalDialogHook
{
public:
    explicit Answer(int answer) : m_Answer(answer) { Register(); }
    ~Answer() override { Unregister(); }

    int Enter(wxDialog* dialog) override
    {
        m_Title = dialog->GetTitle();
        m_Centred = true;
        if (CDialogDayRange* range = dynamic_cast<CDialogDayRange*>(dialog))
        {
            m_From = range->GetFromCalendar()->GetDate();
            m_To = range->GetToCalendar()->GetDate();
            // The user picks a From day after the To day: taken as it is.
            range->GetFromCalendar()->SetDate(wxDateTime(1, wxDateTime::Jun, 2026));
            range->GetToCalendar()->SetDate(wxDateTime(1, wxDateTime::Jan, 2026));
        }
        return m_Answer;
    }
    void Exit(wxDialog*) override {}

    int m_Answer;
    wxString m_Title;
    bool m_Centred = false;
    wxDateTime m_From;
    wxDateTime m_To;
};

TEST(DayRangeDialog, OffersAYearBackAndAheadAndAnswersWithTheButton)
{
    ScopedTimeZone zone("Europe/Berlin");
    ScopedClock clock(wxDateTime(15, wxDateTime::Mar, 2025, 11, 20));
    for (int answer : {wxID_OK, wxID_CANCEL})
    {
        CDialogDayRange dialog(nullptr, -1, wxString());
        EXPECT_EQ(dialog.GetFromCalendar()->GetName(), "CalendarCtrl");
        EXPECT_GE(dialog.GetFromCalendar()->GetMinSize().GetWidth(), 220);
        Answer hook(answer);
        EXPECT_EQ(dialog.ShowModal(), answer);
        EXPECT_TRUE(hook.m_Title.StartsWith("Select the day range .:. ")) << hook.m_Title;
        EXPECT_EQ(hook.m_From.FormatISODate(), "2024-03-15");
        EXPECT_EQ(hook.m_To.FormatISODate(), "2026-03-15");
        // What the caller reads after OK: the days as chosen, unordered.
        EXPECT_EQ(dialog.GetFromCalendar()->GetDate().FormatISODate(), "2026-06-01");
        EXPECT_EQ(dialog.GetToCalendar()->GetDate().FormatISODate(), "2026-01-01");
    }
}
} // namespace
