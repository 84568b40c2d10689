// INI skins reach the skin manager through the window factory (their reader
// builds items and windows, above the skin engine): the manager asks the
// registered factory for a reader of every path that ends in "ini".
#include "ElementTestSupport.h"
#include "SkinManager.h"
#include "SkinTestSupport.h"
#include "SkinWindowFactory.h"
#include "SkinXML.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A factory that hands out plain skins and remembers what it was asked.
class IniFactory : public ISkinWindowFactory
{
public:
    CWindowContainer* CreateWindow(CSkinXML*, const wxString&) override { return nullptr; }
    CWindowContainer* CreateToday(CSkinXML*) override { return nullptr; }
    CWindowTooltip* CreateTooltip(CSkinXML*) override { return nullptr; }
    CWindowAlarm* CreateAlarm(CSkinXML*) override { return nullptr; }
    void InitializeTrayIcon(CSkinXML*, CTrayIcon&) override {}
    CSkin* CreateIniSkin(const wxString& path, const wxString& name) override
    {
        m_Asked.push_back(path + "|" + name);
        return new TestSkin(name);
    }
    std::vector<wxString> m_Asked;
};

// A factory written before INI skins: the default answer is no reader.
class XmlOnlyFactory : public IniFactory
{
public:
    CSkin* CreateIniSkin(const wxString& path, const wxString& name) override
    {
        return ISkinWindowFactory::CreateIniSkin(path, name);
    }
};

TEST(SkinManagerIni, PathsEndingInIniGetTheFactorysReader)
{
    FakeCoreServices services;
    IniFactory factory;
    SetSkinWindowFactory(&factory);
    const struct
    {
        const char* path;
        bool ini;
    } cases[] = {
        {"/skins/Classic/calendar.ini", true},
        {"/skins/Classic/CALENDAR.INI", true},
        {"/skins/Classic/calendar.Ini", true},
        {"/skins/Classic/calendar.ini.bak", false},
        {"/skins/Classic/calendar.txt", false},
    };
    for (const auto& c : cases)
    {
        factory.m_Asked.clear();
        std::unique_ptr<CSkin> skin(CSkinManager::CreateSkin(c.path, "Classic:calendar.ini"));
        EXPECT_EQ(skin != nullptr, c.ini) << c.path;
        if (c.ini)
        {
            EXPECT_EQ(factory.m_Asked, (std::vector<wxString>{wxString(c.path) + "|Classic:calendar.ini"}));
            EXPECT_EQ(skin->GetSkinName(), "Classic:calendar.ini");
        }
        else
            EXPECT_TRUE(factory.m_Asked.empty()) << c.path;
    }
    // XML skins still get the XML reader.
    std::unique_ptr<CSkin> xml(CSkinManager::CreateSkin("/skins/Modern/skin.xml", "Modern"));
    EXPECT_TRUE(dynamic_cast<CSkinXML*>(xml.get()));
    EXPECT_TRUE(factory.m_Asked.empty());
    SetSkinWindowFactory(nullptr);
}

TEST(SkinManagerIni, TheScanListsEveryIniFileTheReaderTakesWhateverTheCaseOfItsExtension)
{
    FakeCoreServices services;
    IniFactory factory;
    SetSkinWindowFactory(&factory);
    const wxString skins = services.GetPath(PATH_SKINS_PROGRAM);
    ASSERT_TRUE(WriteSkinFolder(skins + "Loud", {{"CALENDAR.INI", ""},
                                                 {"lists.ini", ""},
                                                 {"todo.Ini", ""},
                                                 {"calendar.ini.bak", ""},
                                                 {"notes.txt", ""},
                                                 {"xini", ""}}));
    // Upper-case XML documents are not a folder skin: the XML reader opens
    // "skin.xml" by that name.
    ASSERT_TRUE(WriteSkinFolder(skins + "Capitals", {{"SKIN.XML", "<skin/>"}}));
    CSkinManager manager;
    EXPECT_TRUE(manager.RescanSkins(skins));
    EXPECT_EQ(manager.m_Names, wxSplit("Loud:CALENDAR.INI,Loud:lists.ini,Loud:todo.Ini", ','));
    for (const wxString& path : manager.m_Paths)
    {
        std::unique_ptr<CSkin> skin(CSkinManager::CreateSkin(path, "Loud"));
        EXPECT_TRUE(skin) << path;
    }
    EXPECT_EQ(manager.GetSkinPath("Loud:todo.Ini"), skins + "Loud/todo.Ini");
    SetSkinWindowFactory(nullptr);
}

TEST(SkinManagerIni, WithoutAReaderThereIsNoSkin)
{
    FakeCoreServices services;
    EXPECT_EQ(CSkinManager::CreateSkin("/skins/Classic/calendar.ini", "Classic"), nullptr);
    XmlOnlyFactory factory;
    SetSkinWindowFactory(&factory);
    EXPECT_EQ(CSkinManager::CreateSkin("/skins/Classic/calendar.ini", "Classic"), nullptr);
    SetSkinWindowFactory(nullptr);
}
} // namespace
