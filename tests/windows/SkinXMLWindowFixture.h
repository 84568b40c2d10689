#pragma once

// The set-up of the tests that read the item tags of one skin window: a
// skin file written into the test's settings folder, loaded, and a window
// "Main" made for it with its variable section chosen.

#include "SkinXML.h"
#include "TestSupport.h"
#include "WindowContainer.h"

#include <wx/filename.h>
#include <wx/xml/xml.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

class SkinXMLWindowFixture : public testing::Test
{
protected:
    // Writes and loads the skin "<skin version="1.0">head<window id="Main">
    // body</window></skin>" (its elements read unless told otherwise) and
    // returns the window's first child node. The window of an earlier call
    // goes first.
    wxXmlNode* LoadWindow(const std::string& head, const std::string& body, bool readElements = true)
    {
        m_Window.reset();
        const wxString folder = m_Core.m_Root.Path() + "Skin";
        wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
        const std::string skin = "<skin version=\"1.0\">" + head + "<window id=\"Main\">" + body + "</window></skin>";
        EXPECT_TRUE(WriteFile(folder + "/skin.xml", skin));
        m_Skin = std::make_unique<CSkinXML>(folder + "/skin.xml", "Skin", false);
        EXPECT_TRUE(m_Skin->LoadSkin(false));
        if (readElements)
            m_Skin->ReadElements();
        m_Window = std::make_unique<CWindowContainer>("Main", m_Skin.get());
        wxXmlNode* window = m_Skin->GetWindowNodes().at("Main");
        m_Skin->SetVariableSection("Main");
        return window->GetChildren();
    }

    FakeCoreServices m_Core;
    std::unique_ptr<CSkinXML> m_Skin;
    std::unique_ptr<CWindowContainer> m_Window;
};
