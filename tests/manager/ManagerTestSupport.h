#pragma once

// The manager on real calendar files (two calendars read into the real
// store), opened as the program opens it: through the control window's
// command 108, with the program's layouts and pictures from the build.
#include "../editors/EditorTestSupport.h"
#include "CommandIds.h"
#include "ComponentListBox.h"
#include "DialogNewManager.h"
#include "ToolButton.h"

#include <wx/stattext.h>

class ManagerFixture : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        static bool layout = false;
        if (!layout)
            layout = wxXmlResource::Get()->Load(VT_BIN_DIR "/resources/newmanager.xrs");
        ASSERT_TRUE(layout);
    }
    void TearDown() override
    {
        for (wxWindow* window : wxTopLevelWindows)
            if (dynamic_cast<CDialogNewManager*>(window))
                window->Destroy();
        // Gone for good, not only being deleted: the next test's command
        // must not find this one.
        Pump([] {
            for (wxWindow* window : wxTopLevelWindows)
                if (dynamic_cast<CDialogNewManager*>(window))
                    return false;
            return true;
        });
        EditorFixture::TearDown();
    }

    // Home: three events, one weekly; Work: an event and three tasks, one
    // a sub-task of another.
    void InstallTwoCalendars()
    {
        Install({{"Home", "BEGIN:VEVENT\r\nUID:meeting\r\nSUMMARY:Team meeting\r\nLOCATION:Room 4\r\n"
                          "DTSTART:20260303T090000\r\nDTEND:20260303T100000\r\nRRULE:FREQ=WEEKLY\r\n"
                          "CATEGORIES:Work\r\nEND:VEVENT\r\n"
                          "BEGIN:VEVENT\r\nUID:dentist\r\nSUMMARY:Dentist\r\nDTSTART:20260312T150000\r\n"
                          "DTEND:20260312T160000\r\nEND:VEVENT\r\n"
                          "BEGIN:VEVENT\r\nUID:lunch\r\nSUMMARY:Lunch with Dana\r\nDTSTART:20260309T120000\r\n"
                          "DTEND:20260309T130000\r\nDESCRIPTION:At the corner place\r\nEND:VEVENT\r\n"},
                 {"Work", "BEGIN:VEVENT\r\nUID:review\r\nSUMMARY:Review\r\nDTSTART;VALUE=DATE:20260320\r\n"
                          "DTEND;VALUE=DATE:20260321\r\nEND:VEVENT\r\n"
                          "BEGIN:VTODO\r\nUID:report\r\nSUMMARY:Write report\r\nDUE:20260315T170000\r\n"
                          "STATUS:IN-PROCESS\r\nPERCENT-COMPLETE:40\r\nPRIORITY:1\r\nEND:VTODO\r\n"
                          "BEGIN:VTODO\r\nUID:draft\r\nSUMMARY:Draft outline\r\nRELATED-TO:report\r\n"
                          "DUE:20260311T170000\r\nSTATUS:COMPLETED\r\nCOMPLETED:20260310T080000Z\r\nEND:VTODO\r\n"
                          "BEGIN:VTODO\r\nUID:milk\r\nSUMMARY:Buy milk\r\nDUE:20260313T090000\r\n"
                          "CATEGORIES:Shopping\r\nEND:VTODO\r\n"}});
        // The fixture waits for the events only: the tasks may still be
        // on their way.
        ASSERT_TRUE(Pump(
            [&]
            {
                bool written = true;
                m_Store.FlushComponents(written);
                return m_Store.m_Components.size() == 7;
            }));
    }

    static void Command(CControlWindow* control, int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        control->OnCommand(event);
    }
    CDialogNewManager* OpenManager()
    {
        Command(m_Control, ID_MANAGER);
        return Manager();
    }
    // Closed: deleted at the next idle time.
    static bool Leaving(wxWindow* window)
    {
        return window->IsBeingDeleted() || wxTheApp->IsScheduledForDestruction(window);
    }
    static CDialogNewManager* Manager()
    {
        for (wxWindow* window : wxTopLevelWindows)
            if (CDialogNewManager* manager = dynamic_cast<CDialogNewManager*>(window))
                if (!Leaving(manager))
                    return manager;
        return nullptr;
    }
    static int ManagerCount()
    {
        int count = 0;
        for (wxWindow* window : wxTopLevelWindows)
            if (dynamic_cast<CDialogNewManager*>(window) && !Leaving(window))
                count++;
        return count;
    }
    // The UIDs of the rows shown, in order.
    static std::vector<std::string> Shown(CDialogNewManager* manager)
    {
        std::vector<std::string> uids;
        CComponentListBox* list = manager->GetList();
        for (size_t i = 0; i < list->GetShownCount(); i++)
            uids.push_back(std::string(list->GetItemGuid(i).utf8_str()));
        return uids;
    }
    static void Click(CDialogNewManager* manager, int id)
    {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(manager->FindWindow(id));
        manager->GetEventHandler()->ProcessEvent(event);
    }
    static void MenuCommand(CDialogNewManager* manager, int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(manager);
        manager->GetEventHandler()->ProcessEvent(event);
    }
    static wxString Details(CDialogNewManager* manager)
    {
        wxWindow* details = manager->FindWindow(1004);
        return details ? details->GetLabel() : wxString();
    }
};
