#pragma once

// What the tests that show a skin's tooltip and alarm window on the X server
// share: a list fixture whose windows have their services, skin data, a
// tooltip hook and a silent alarm sound, the clock at 10 June 2026 09:50 in
// Berlin, and the steps that bring the two windows up for an item.

#include "../lists/ListTestSupport.h"

#include "Skin.h"
#include "WindowAlarm.h"
#include "WindowTestSupport.h"
#include "WindowTooltip.h"
#include "XServerProbe.h"

#include <gtest/gtest.h>

#include <memory>

namespace screen_test
{
class ScreenServices : public ListTestServices
{
public:
    bool HasTooltipWindow() const override { return m_Tooltip != nullptr; }
    TooltipClient* GetCurrentTooltip() const override
    {
        return m_Tooltip ? m_Tooltip->GetCurrentTooltip() : nullptr;
    }
    CWindowTooltip* m_Tooltip = nullptr;
};

class QuietSound : public IAlarmSoundSink
{
public:
    QuietSound() { CWindowAlarm::SetSoundSink(this); }
    ~QuietSound() override { CWindowAlarm::SetSoundSink(nullptr); }
    bool Play(const wxString&, bool) override { return true; }
    void Stop() override {}
};

// Holds the records an item of a skin window would make.
class RecordItem : public CItem
{
public:
    RecordItem(CSkin* skin, IItemWindow* window, TooltipClient* record) : CItem(skin, window)
    {
        m_Tooltips.push_back(record);
    }
    CItem* Duplicate() const override { return nullptr; }
    wxRect Draw(wxBitmap&) override { return wxRect(); }
};

inline int Differing(const wxRect& rect, const wxColour& colour)
{
    return xprobe::CountDiffering(rect, colour);
}

class ScreenFixture : public ::testing::Test, public ListFixture
{
protected:
    ScreenFixture()
    {
        m_Config.m_TimeFormat.m_Value = "%H:%M";
        SetWindowServices(&m_Windows);
        m_Windows.m_SkinData = &m_Data;
        m_Screen.m_Store = &m_Store;
    }
    ~ScreenFixture() override
    {
        m_Data.m_Tooltip = nullptr;
        m_Data.m_Alarm = nullptr;
        SetWindowServices(nullptr);
        xprobe::Pump();
    }

    // Makes the tooltip the skin data's and the hook's, gives the owner
    // (a "Calendar" window of the reader's skin at 200, 300) an item whose
    // record is the tooltip's for the stored item, points at (40, 50) of
    // the owner and shows the record.
    ::testing::AssertionResult ShowTooltip(CWindowTooltip& tooltip, CWindowContainer& owner, const char* uid)
    {
        m_Data.m_Tooltip = &tooltip;
        m_Screen.m_Tooltip = &tooltip;
        owner.Create();
        owner.Move(wxPoint(200, 300));
        CComponentArray components{m_Store.GetComponent(uid)};
        TooltipClient* record = tooltip.CreateTooltip(components, &owner, wxRect(0, 0, 100, 100), Day(2026, 6, 10));
        if (!record)
            return ::testing::AssertionFailure() << "no record for " << uid;
        owner.AddItem(new RecordItem(m_Reader.get(), &owner, record));

        wxMouseEvent motion(wxEVT_MOTION);
        motion.m_x = 40;
        motion.m_y = 50;
        tooltip.MouseMove(&owner, motion);
        if (tooltip.GetCurrentTooltip() != record)
            return ::testing::AssertionFailure() << "the pointer did not choose the record";
        tooltip.ShowTooltip(tooltip.GetAnchor());
        xprobe::PumpFor(300);
        return ::testing::AssertionSuccess();
    }

    // Makes the alarm window the skin data's and shows it with the stored
    // item as the one due alarm.
    ::testing::AssertionResult ShowAlarm(CWindowAlarm& alarm, const char* uid)
    {
        m_Data.m_Alarm = &alarm;
        m_Alarms.m_HasAlarmWindow = true;
        m_Alarms.m_Visible.Add(uid);
        alarm.ExtractAlarmsFromComponents();
        alarm.Step();
        const size_t visible = alarm.GetVisibleAlarmGUIDs().size();
        if (visible != 1u)
            return ::testing::AssertionFailure() << visible << " visible alarms";
        xprobe::PumpFor(300);
        return ::testing::AssertionSuccess();
    }

    ScopedTimeZone m_Zone{"Europe/Berlin"};
    ScopedClock m_Clock{Day(2026, 6, 10, 9, 50)};
    FakeWindowServices m_Windows;
    SkinData m_Data;
    ScreenServices m_Screen;
    QuietSound m_Sound;
    // Made by the test's fixture; gone after the services are reset.
    std::unique_ptr<CSkin> m_Reader;
};
} // namespace screen_test
