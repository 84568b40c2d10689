/*
 * Holds the descriptions of the known plug-ins and answers lookups by name. RescanPlugins fills
 * the list with the one built-in entry; until it has run, names and capability flags come back
 * empty or zero. CreateCalendarHandler does not consult the list, so it works before a scan as
 * well.
 */
#include "PluginManager.h"

#include "iCalendarHandler.h"

#include <wx/config.h>

namespace
{
const wchar_t* const c_BuiltInName = L"iCalendar Format";

// Packs 1, 15 and 176 into 0x100F00B0: the build has the low 16 bits, the minor number the 12
// above them.
constexpr uint32_t c_BuiltInVersion = (1u << 28) + (15u << 16) + 176u;
// Bits 0x1, 0x4 and 0x8 are set in both masks as well.
constexpr uint32_t c_BuiltInEventFlags = 0x900042F;
constexpr uint32_t c_BuiltInTaskFlags = 0x900244F;
// Ties the literal to the named bits at compile time: 0xD, 0x2, 0x20 and 0x400 make 0x42F, and the
// two high bits add 0x9000000. Change both sides together.
static_assert(c_BuiltInEventFlags == (0xDu | CAPABILITY_WRITE | CAPABILITY_EVENTS | CAPABILITY_FIVE_ALARMS |
                                      CAPABILITY_TIME_ZONE | CAPABILITY_ATTACHMENTS),
              "event capabilities of the built-in plug-in");
// Differs from the event mask by 0x40 in place of 0x20 and by the subtask bit 0x2000.
static_assert(c_BuiltInTaskFlags == (0xDu | CAPABILITY_WRITE | CAPABILITY_TASKS | CAPABILITY_FIVE_ALARMS |
                                     CAPABILITY_SUBTASKS | CAPABILITY_TIME_ZONE | CAPABILITY_ATTACHMENTS),
              "task capabilities of the built-in plug-in");
} // namespace

CPluginManager::CPluginManager() = default;

CPluginManager::~CPluginManager()
{
    Clear();
}

void CPluginManager::Clear()
{
    // The list owns its entries through raw pointers. Emptying it after the deletes lets the
    // destructor or a rescan call this again without deleting twice.
    for (PluginDescription* description : m_Plugins)
        delete description;
    m_Plugins.clear();
}

bool CPluginManager::RescanPlugins()
{
    // Without this a second scan would list the built-in plug-in twice.
    Clear();
    PluginDescription* description = new PluginDescription;
    description->name = c_BuiltInName;
    description->author = "The Vantorelle developers";
    description->version = c_BuiltInVersion;
    description->eventFlags = c_BuiltInEventFlags;
    description->taskFlags = c_BuiltInTaskFlags;
    m_Plugins.push_back(description);
    return true;
}

PluginDescription* CPluginManager::FindPlugin(const wxString& pluginName)
{
    for (PluginDescription* description : m_Plugins)
    {
        if (description->name == pluginName)
            return description;
    }
    // Reached for an unknown name and for a list not yet filled.
    return nullptr;
}

wxArrayString CPluginManager::GetPluginNames() const
{
    wxArrayString names;
    for (const PluginDescription* description : m_Plugins)
        names.Add(description->name);
    return names;
}

int CPluginManager::GetPluginEventSupportFlags(const wxString& pluginName)
{
    const PluginDescription* description = FindPlugin(pluginName);
    // Zero means no capability at all, so an unknown plug-in counts as unable to write.
    return description ? static_cast<int>(description->eventFlags) : 0;
}

int CPluginManager::GetPluginTaskSupportFlags(const wxString& pluginName)
{
    const PluginDescription* description = FindPlugin(pluginName);
    return description ? static_cast<int>(description->taskFlags) : 0;
}

CiCalendarHandler* CPluginManager::CreateCalendarHandler(const wxString& pluginName,
                                                         const wxString& calendarName)
{
    if (pluginName != c_BuiltInName)
        return nullptr;
    // Get creates the global configuration when none exists yet.
    wxConfigBase* config = wxConfigBase::Get();
    return new CiCalendarHandler(config, calendarName.wc_str(), pluginName.wc_str());
}
