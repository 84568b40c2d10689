#pragma once

// Shared set-up of the window tests: application services with a settings
// model, a window services fake that hands out a skin set and a layout
// store, and a recording control window.

#include "Action.h"
#include "Config.h"
#include "CustomEvent.h"
#include "ItemServices.h"
#include "SkinData.h"
#include "TestSupport.h"
#include "WindowManager.h"
#include "WindowServices.h"

#include <wx/event.h>

#include <memory>
#include <vector>

// The application side that the windows ask for: the skin set and the
// layout store belong to the test.
class FakeWindowServices : public IWindowServices
{
public:
    SkinData* GetSkinData() const override { return m_SkinData; }
    CWindowManager* GetWindowManager() const override { return m_WindowManager; }
    wxString GetWindowTitle() const override { return "Vantorelle"; }
    void RedrawAll(bool force, bool monthChangeOnly) override { ++m_RedrawAllCalls; }
    bool RedrawOne(CWindowContainer*, bool, wxPoint&) override { return false; }
    bool IsRedrawingAll() const override { return false; }

    SkinData* m_SkinData = nullptr;
    CWindowManager* m_WindowManager = nullptr;
    int m_RedrawAllCalls = 0;
};

// Collects the actions posted to the control window (id 2000) once the
// pending events are processed.
class RecordingControlWindow : public wxEvtHandler
{
public:
    bool ProcessEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_CUSTOM_EVENT && event.GetId() == CUSTOM_EVENT_EXECUTE_ACTION)
        {
            Action* action = static_cast<Action*>(static_cast<wxCommandEvent&>(event).GetClientData());
            m_Actions.emplace_back(action);
            return true;
        }
        return wxEvtHandler::ProcessEvent(event);
    }
    std::vector<std::unique_ptr<Action>> m_Actions;
};

// Every service a window test needs, registered for the life of the object.
class WindowTestServices
{
public:
    WindowTestServices() : m_Config(false)
    {
        m_Core.m_Config = &m_Config;
        m_Core.m_ControlWindow = &m_Control;
        SetCoreServices(&m_Core);
        SetWindowServices(&m_Windows);
    }
    ~WindowTestServices()
    {
        SetWindowServices(nullptr);
        SetCoreServices(nullptr);
    }

    FakeCoreServices m_Core;
    CConfig m_Config;
    RecordingControlWindow m_Control;
    FakeWindowServices m_Windows;
};
