// The plug-in registry: the built-in plug-in's description and capability
// masks, and the handlers it creates.
#include "PluginManager.h"

#include "iCalendarHandler.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <wx/fileconf.h>

#include <memory>

namespace
{
// Installs a settings file of a temporary folder as the toolkit's global
// configuration for one test.
class GlobalConfig : public testing::Test
{
protected:
    // Set returns the configuration that was active until now, possibly null, and it is kept so
    // that TearDown can put it back. The test's own settings go to a file in m_Folder.
    void SetUp() override
    {
        m_Config = new wxFileConfig(wxEmptyString, wxEmptyString, m_Folder.File("vantorelle2.ini"),
                                    wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
        m_Previous = wxConfigBase::Set(m_Config);
    }
    // Set returns the object it replaces, here m_Config, so it is deleted only once it is no
    // longer the global one. A wxFileConfig writes pending changes when it is destroyed, and
    // m_Folder still exists then because members go after TearDown.
    void TearDown() override { delete wxConfigBase::Set(m_Previous); }

    TempFolder m_Folder;
    wxFileConfig* m_Config = nullptr;
    wxConfigBase* m_Previous = nullptr;
};
} // namespace

// Before the first RescanPlugins a lookup gives null and a mask of 0, the same answers an unknown
// name gets after a scan.
TEST(PluginManager, NewRegistryIsEmpty)
{
    CPluginManager registry;
    EXPECT_EQ(registry.FindPlugin("iCalendar Format"), nullptr);
    EXPECT_EQ(registry.GetPluginEventSupportFlags("iCalendar Format"), 0);
    EXPECT_EQ(registry.GetPluginTaskSupportFlags("iCalendar Format"), 0);
}

TEST(PluginManager, RescanDescribesTheBuiltInPluginOnce)
{
    CPluginManager registry;
    EXPECT_TRUE(registry.RescanPlugins());
    // A second scan must succeed too, although the plug-in is already known.
    EXPECT_TRUE(registry.RescanPlugins());

    PluginDescription* description = registry.FindPlugin("iCalendar Format");
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->name, "iCalendar Format");
    EXPECT_FALSE(description->fileName.IsOk());
    EXPECT_FALSE(description->author.empty());
    // Three numbers are packed into 32 bits: 1 in the top 4 bits, 15 in the next 12 and 176 in the
    // low 16, together 269418672. The shifts and masks below take them apart again.
    EXPECT_EQ(description->version, (1u << 28) + (15u << 16) + 176u);
    EXPECT_EQ(description->version >> 28, 1u);
    EXPECT_EQ((description->version >> 16) & 0xFFF, 15u);
    EXPECT_EQ(description->version & 0xFFFF, 176u);

    registry.Clear();
    EXPECT_EQ(registry.FindPlugin("iCalendar Format"), nullptr);
}

TEST(PluginManager, CapabilityMasksOfTheBuiltInPlugin)
{
    CPluginManager registry;
    registry.RescanPlugins();
    const int events = registry.GetPluginEventSupportFlags("iCalendar Format");
    const int tasks = registry.GetPluginTaskSupportFlags("iCalendar Format");
    // The masks differ in 0x2060: bit 0x20 is set for events alone, bits 0x40 and 0x2000 for tasks
    // alone. The table below checks the same values bit by bit, so a failure names the bit.
    EXPECT_EQ(events, 0x900042F);
    EXPECT_EQ(tasks, 0x900244F);

    struct Bit
    {
        uint32_t bit;
        bool inEvents;
        bool inTasks;
    };
    const Bit bits[] = {
        {0x1, true, true},
        {CAPABILITY_WRITE, true, true},
        {0x4, true, true},
        {0x8, true, true},
        {CAPABILITY_EVENTS, true, false},
        {CAPABILITY_TASKS, false, true},
        {CAPABILITY_NO_RECURRENCE, false, false},
        {CAPABILITY_FIVE_ALARMS, true, true},
        {CAPABILITY_NO_ALARMS, false, false},
        {CAPABILITY_SUBTASKS, false, true},
        {CAPABILITY_TIME_ZONE, true, true},
        {CAPABILITY_ATTACHMENTS, true, true},
    };
    for (const Bit& b : bits)
    {
        EXPECT_EQ((events & b.bit) != 0, b.inEvents) << std::hex << b.bit;
        EXPECT_EQ((tasks & b.bit) != 0, b.inTasks) << std::hex << b.bit;
    }
}

TEST(PluginManager, NamesCompareExactly)
{
    CPluginManager registry;
    registry.RescanPlugins();
    // The wrong names differ in case, by a trailing space, by being only a prefix, or by being
    // empty; none may match loosely.
    for (const char* name : {"icalendar format", "ICALENDAR FORMAT", "iCalendar Format ", "iCalendar", ""})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(registry.FindPlugin(name), nullptr);
        EXPECT_EQ(registry.GetPluginEventSupportFlags(name), 0);
        EXPECT_EQ(registry.GetPluginTaskSupportFlags(name), 0);
    }
}

TEST_F(GlobalConfig, CreatesTheBuiltInHandlerOnTheGlobalConfiguration)
{
    // Settings live under plug-in name, then calendar name. They are written before the handler is
    // created because its fields are checked right after creation, with no separate load call.
    m_Config->Write("/iCalendar Format/Work/Filename", "/home/me/work.ics");
    m_Config->Write("/iCalendar Format/Work/Monitor", true);

    CPluginManager registry;
    registry.RescanPlugins();
    // The caller owns the returned handler, so the unique_ptr frees it, and does so before
    // TearDown deletes the configuration it points to.
    std::unique_ptr<CiCalendarHandler> handler(registry.CreateCalendarHandler("iCalendar Format", "Work"));
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->GetConfig(), m_Config);
    EXPECT_EQ(handler->m_Name, "Work");
    EXPECT_EQ(handler->m_PluginName, "iCalendar Format");
    EXPECT_EQ(handler->m_Filename, "/home/me/work.ics");
    EXPECT_TRUE(handler->m_Monitor);
    EXPECT_EQ(handler->GetOperationCount(true), 0u);
}

TEST_F(GlobalConfig, OtherPluginNamesCreateNothing)
{
    CPluginManager registry;
    registry.RescanPlugins();
    for (const char* name : {"icalendar format", "CalDAV", ""})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(registry.CreateCalendarHandler(name, "Work"), nullptr);
    }
    // A refused name must not leave a group of its own in the settings either.
    EXPECT_FALSE(m_Config->HasGroup("/icalendar format"));
}
