#pragma once

// What the program's message box needs around it in a test: the built
// resource archive for its icons, a settings model over a private settings
// file, and no answer hook, so that a box really shows.
#include "Config.h"
#include "ConfigFile.h"
#include "DialogMessage.h"
#include "TestSupport.h"

#include <wx/app.h>
#include <wx/config.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>

#include <gtest/gtest.h>

#include <memory>

class MessageBoxFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!wxFileSystem::HasHandlerForPath("a.zip#zip:b"))
            wxFileSystem::AddHandler(new wxArchiveFSHandler);
        // The message-box icons come from the built resource archive.
        m_Services.m_Folders.m_Program = VT_BIN_DIR;
        m_File = std::make_unique<CConfigFile>(m_Services.m_Root.File("vantorelle2.ini"));
        wxConfigBase::Set(m_File.get());
        m_Config = std::make_unique<CConfig>(false);
        m_Config->Load(false);
        m_Services.m_Config = m_Config.get();
        CDialogMessage::SetAnswerHook(nullptr);
    }
    void TearDown() override
    {
        CDialogMessage::SetAnswerHook(nullptr);
        CDialogMessage::DestroyWindows();
        wxTheApp->ProcessIdle();
        m_Services.m_Config = nullptr;
        m_Config.reset();
        wxConfigBase::Set(nullptr);
        m_File.reset();
    }

    static std::unique_ptr<CDialogMessage> NewBox(wxWindow* parent = nullptr)
    {
        return std::make_unique<CDialogMessage>(parent, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                                wxDefaultSize, wxDEFAULT_DIALOG_STYLE);
    }

    FakeCoreServices m_Services;
    std::unique_ptr<CConfigFile> m_File;
    std::unique_ptr<CConfig> m_Config;
};
