#pragma once

// A settings model on a private settings file and an empty in-memory secret
// store in place of the desktop's, for the tests of stored passwords.

#include "Config.h"
#include "ConfigFile.h"
#include "PasswordManager.h"
#include "SecretStoreMemory.h"
#include "TestSupport.h"

#include <wx/config.h>

#include <gtest/gtest.h>

#include <memory>

class SecretStoreFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        m_File = std::make_unique<CConfigFile>(m_Services.GetPath(PATH_SETTINGS) + "vantorelle2.ini");
        wxConfigBase::Set(m_File.get());
        m_Model = std::make_unique<CConfig>(false);
        m_Services.m_Config = m_Model.get();
        CSecretStore::Set(&m_Secrets);
        CPasswordManager::Initialize();
    }
    void TearDown() override
    {
        CSecretStore::Set(nullptr);
        CPasswordManager::Initialize();
        m_Services.m_Config = nullptr;
        m_Model.reset();
        wxConfigBase::Set(nullptr);
        m_File.reset();
    }

    FakeCoreServices m_Services;
    std::unique_ptr<CConfigFile> m_File;
    std::unique_ptr<CConfig> m_Model;
    CSecretStoreMemory m_Secrets;
};
