#pragma once

// The fixtures of the settings tests: the settings file "vantorelle2.ini" in
// the test's settings folder, installed as the global configuration, and
// over it a settings model whose warnings and errors go to a log file.

#include "Config.h"
#include "ConfigFile.h"
#include "Log.h"
#include "TestSupport.h"

#include <wx/config.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

class ConfigFileFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Path = m_Services.GetPath(PATH_SETTINGS) + "vantorelle2.ini";
        Open();
    }
    void TearDown() override { wxConfigBase::Set(nullptr); }
    // Opens the file as it is on disk and makes it the global configuration.
    void Open()
    {
        wxConfigBase::Set(nullptr);
        m_File.reset();
        m_File = std::make_unique<CConfigFile>(m_Path);
        wxConfigBase::Set(m_File.get());
    }
    // Writes the text as the file and opens it.
    void OpenWith(const std::string& text)
    {
        wxConfigBase::Set(nullptr);
        m_File.reset();
        ASSERT_TRUE(WriteFile(m_Path, text));
        Open();
    }

    FakeCoreServices m_Services;
    wxString m_Path;
    std::unique_ptr<CConfigFile> m_File;
};

class ConfigModelFixture : public ConfigFileFixture
{
protected:
    void SetUp() override
    {
        ConfigFileFixture::SetUp();
        m_Model = std::make_unique<CConfig>(false);

        m_SavedMask = CLog::c_Mask;
        CLog::c_Mask = LOG_ERROR | LOG_WARNING;
        m_LogPath = m_Services.m_Root.File("test.log");
        FILE* file = fopen(m_LogPath.utf8_str(), "wb");
        ASSERT_NE(file, nullptr);
        m_PreviousLog = wxLog::SetActiveTarget(new CLogStream(file));
        wxLog::EnableLogging(true);
    }
    void TearDown() override
    {
        delete wxLog::SetActiveTarget(m_PreviousLog);
        CLog::c_Mask = m_SavedMask;
        EXPECT_EQ(wxConfigBase::Get()->GetPath(), "") << "the current group must be the root";
        m_Model.reset();
        ConfigFileFixture::TearDown();
    }
    // What was logged so far.
    std::string Log()
    {
        wxLog::FlushActive();
        return ReadFile(m_LogPath);
    }

    std::unique_ptr<CConfig> m_Model;
    wxString m_LogPath;
    wxLog* m_PreviousLog = nullptr;
    int m_SavedMask = 0;
};
