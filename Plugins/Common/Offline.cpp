/*
 * Keeps a calendar's items in memory as a map from full id to an owned libical component, backed
 * by one iCalendar file. The constructor loads the file, edits replace or flag entries and set
 * m_Changed, and SaveChanges writes the whole map back only when that flag is set, which the
 * destructor also triggers. MergeCalendars reconciles the map with the server's items in place and
 * leaves its results for the caller in the upload and dropped lists, which stay valid until the
 * next merge or destruction. Components cross the class boundary as clones or borrowed pointers,
 * so each owner frees only its own.
 */
#include "Offline.h"

#include "Log.h"
#include "PluginHandler.h"
#include "PluginInterface.h"
#include "SafeFile.h"
#include "Util.h"

#include <libical/icalss.h>

#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <string>

#include <sys/stat.h>

namespace
{
// These names and the value are written into the saved file with the items. With other strings,
// flags in files that already exist would no longer be recognised.
const char* const c_OfflineProperty = "X-VANTORELLE-OFFLINE";
const char* const c_UploadPending = "UPLOAD-PENDING";
// Only read here: the merge takes its presence as proof that an item came from the server.
const char* const c_EtagProperty = "X-VANTORELLE-CALDAV-ETAG";

// The flag is a property of the item itself, so it is saved with it and a pending change is still
// known as pending after a reload.
bool IsUploadPending(icalcomponent* component)
{
    return CPluginHandler::GetXProperty(component, c_OfflineProperty) == c_UploadPending;
}

// A property without a value counts as missing, so callers can read the time from a non-null
// result without a further check.
icalproperty* LastModified(icalcomponent* component)
{
    icalproperty* property = icalcomponent_get_first_property(component, ICAL_LASTMODIFIED_PROPERTY);
    return property && icalproperty_get_value(property) ? property : nullptr;
}

// LAST-MODIFIED when the item has one, else DTSTAMP.
icaltimetype ChangeTime(icalcomponent* component)
{
    if (icalproperty* property = LastModified(component))
        return icalproperty_get_lastmodified(property);
    icalproperty* stamp = icalcomponent_get_first_property(component, ICAL_DTSTAMP_PROPERTY);
    if (stamp && icalproperty_get_value(stamp))
        return icalproperty_get_dtstamp(stamp);
    // The null time sorts before any real time, so an item with neither property loses against a
    // dated one, and two such items compare as equal.
    return icaltime_null_time();
}
} // namespace

// The 100 only sizes the hash map at the start and is no limit. Loading leaves m_Changed false, so
// a store that is read and never edited does not rewrite its file.
COffline::COffline(const wxString& fileName) : m_Components(100), m_File(fileName)
{
    const wxString path = m_File.GetFullPath();
    Log(LOG_MESSAGE, L"Reading offline file \"%s\"", static_cast<const wchar_t*>(path.wc_str()));
    if (!m_File.FileExists())
    {
        Log(LOG_DEBUG, L"The offline file doesn't exist.");
        return;
    }

    // libical takes a write lock even on a read-only set; on the read-only
    // descriptor that lock fails and is ignored, and the file is still read.
    icalfileset_options options = {O_RDONLY, 0644, 0, nullptr};
    icalset* set = icalset_new(ICAL_FILE_SET, path.utf8_str().data(), &options);
    if (!set)
    {
        Log(LOG_ERROR, L"Unable to open file \"%s\" for reading.",
            static_cast<const wchar_t*>(path.wc_str()));
        return;
    }

    // A malformed file parses to no calendar at all: the store stays empty.
    icalcomponent* calendar = icalset_get_first_component(set);
    // Only the first calendar in the file is read, which matches SaveChanges, where exactly one is
    // written.
    if (calendar)
    {
        for (icalcomponent* item = icalcomponent_get_first_component(calendar, ICAL_ANY_COMPONENT); item;
             item = icalcomponent_get_next_component(calendar, ICAL_ANY_COMPONENT))
        {
            // Time zones do not enter the map; SaveChanges finds them again through the items that
            // use them. The clone is needed because the original goes with the set below.
            if (icalcomponent_isa(item) == ICAL_VTIMEZONE_COMPONENT)
            {
                Vantorelle_AddTimeZone(CUtil::CloneComponent(item));
                continue;
            }
            const wxString id = GetFullID(item);
            if (id.empty())
                continue;
            Log(LOG_DEBUG, L"Offline component: %s", static_cast<const wchar_t*>(id.wc_str()));
            // The lookup creates a null entry for a new id. When an id occurs twice in the file,
            // the later item replaces the earlier one, which is freed here.
            icalcomponent*& stored = m_Components[id];
            if (stored)
                icalcomponent_free(stored);
            stored = CUtil::CloneComponent(item);
        }
    }
    // This frees the parsed components too, which is why the loop kept clones only.
    icalset_free(set);
}

COffline::~COffline()
{
    // Must come before the loop below, because the file is written from the components that the
    // loop frees. Passing false keeps completed tasks in the file.
    SaveChanges(false);
    for (CIcalComponentMap::iterator it = m_Components.begin(); it != m_Components.end(); ++it)
    {
        if (it->second)
            icalcomponent_free(it->second);
    }
    m_Components.clear();
    ClearLists();
}

// Formats the message, puts the file name in front and doubles each percent sign, so that the text
// survives being handed on in the place of a format: "50%" is passed as "50%%".
void COffline::Log(int level, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const wxString text = CLog::Format(format ? format : L"", args);
    va_end(args);

    wxString line = m_File.GetName() + ": " + text;
    line.Replace("%", "%%");
    Vantorelle_Log(static_cast<unsigned int>(level), line.wc_str());
}

wxString COffline::GetFullID(icalcomponent* component)
{
    wxString id = CPluginHandler::GetGuid(component);
    if (id.empty())
        return id;
    if (!icalcomponent_get_first_property(component, ICAL_RECURRENCEID_PROPERTY))
        return id;
    const icaltimetype recurrenceId = icalcomponent_get_recurrenceid(component);
    // A null recurrence time falls back to the bare UID, so such an item shares its key with the
    // series itself.
    if (icaltime_is_null_time(recurrenceId))
        return id;
    // The _r variant returns a buffer that belongs to the caller, hence the free after the text
    // has been copied into the id.
    char* text = icaltime_as_ical_string_r(recurrenceId);
    id += "-" + wxString::FromUTF8(text ? text : "");
    icalmemory_free_buffer(text);
    return id;
}

// The map's own size would also count the null entries that a merge leaves behind.
size_t COffline::CountStored() const
{
    size_t count = 0;
    for (CIcalComponentMap::const_iterator it = m_Components.begin(); it != m_Components.end(); ++it)
    {
        if (it->second)
            ++count;
    }
    return count;
}

// Returns null both for an unknown id and for an entry emptied by a merge. Unlike the index
// operator it adds no entry; the component stays owned by the map.
icalcomponent* COffline::Find(const wxString& fullId) const
{
    CIcalComponentMap::const_iterator it = m_Components.find(fullId);
    return it == m_Components.end() ? nullptr : it->second;
}

void COffline::AddComponents(CCalendarHandler* handler)
{
    for (CIcalComponentMap::iterator it = m_Components.begin(); it != m_Components.end(); ++it)
    {
        if (!it->second)
            continue;
        // A clone goes out, so the stored item can later be replaced or freed without touching
        // what was handed over.
        icalcomponent* clone = CUtil::CloneComponent(it->second);
        Vantorelle_AddComponent(clone, handler, 0);
        // Without a handler the store does not take the clone.
        if (!handler)
            icalcomponent_free(clone);
    }
}

bool COffline::WriteComponent(icalcomponent* component)
{
    const wxString id = GetFullID(component);
    if (id.empty())
    {
        Log(LOG_ERROR, L"The UID is missing from the component.");
        return false;
    }
    // Cloning before the old entry is freed keeps the call valid even when the argument is the
    // stored item itself. The flag goes on the clone, so the caller's component is not changed.
    icalcomponent* clone = CUtil::CloneComponent(component);
    CPluginHandler::CreateXProperty(clone, c_OfflineProperty, c_UploadPending);
    icalcomponent*& stored = m_Components[id];
    if (stored)
        icalcomponent_free(stored);
    stored = clone;
    m_Changed = true;
    return true;
}

bool COffline::RemovePendingStatus(icalcomponent* component)
{
    const wxString id = GetFullID(component);
    if (id.empty())
    {
        Log(LOG_ERROR, L"The UID is missing from the component.");
        return false;
    }
    icalcomponent* stored = Find(id);
    if (!stored)
    {
        Log(LOG_WARNING, L"Unable to find component: %s", static_cast<const wchar_t*>(id.wc_str()));
        return false;
    }
    // The argument only supplies the id; the flag is taken off the copy in the map. From then on a
    // merge treats that copy as having no local change, so a server version with a different
    // change time replaces it.
    CPluginHandler::RemoveXProperty(stored, c_OfflineProperty);
    m_Changed = true;
    return true;
}

bool COffline::RemoveComponent(icalcomponent* component)
{
    const wxString id = GetFullID(component);
    if (id.empty())
    {
        Log(LOG_ERROR, L"The UID is missing from the component.");
        return false;
    }
    // The id is a string of its own, so the argument may be the stored component that the overload
    // frees.
    return RemoveComponent(id);
}

bool COffline::RemoveComponent(const wxString& fullId)
{
    m_Changed = true;
    CIcalComponentMap::iterator it = m_Components.find(fullId);
    const bool found = it != m_Components.end() && it->second;
    // An entry emptied by a merge is erased as well, but the result is still false because it held
    // no item.
    if (it != m_Components.end())
    {
        if (it->second)
            icalcomponent_free(it->second);
        m_Components.erase(it);
    }
    if (!found)
        Log(LOG_WARNING, L"Unable to find component: %s", static_cast<const wchar_t*>(fullId.wc_str()));
    return found;
}

// Builds a new calendar from clones of the stored items, turns it into text and replaces the file
// with that. True also means that there was nothing to write.
bool COffline::SaveChanges(bool skipCompletedTasks)
{
    if (!m_Changed)
        return true;

    const wxString path = m_File.GetFullPath();
    Log(LOG_MESSAGE, L"Writing offline file \"%s\"", static_cast<const wchar_t*>(path.wc_str()));

    // Only the file's own folder is made; a missing parent fails the write.
    const wxString folder = m_File.GetPath();
    // The result of mkdir is not looked at: if the folder is still missing, the write below fails
    // and reports it. The process umask narrows the mode.
    if (!folder.empty() && !wxFileName::DirExists(folder))
        mkdir(folder.utf8_str().data(), 0777);

    icalcomponent* calendar = icalcomponent_new_vcalendar();
    icalcomponent_add_property(calendar, icalproperty_new_prodid("-//Vantorelle/OfflineFile//EN"));
    icalcomponent_add_property(calendar, icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar, icalproperty_new_method(ICAL_METHOD_PUBLISH));

    // Each zone goes in once, just before the first item that uses it.
    std::set<std::string> writtenZones;
    for (CIcalComponentMap::iterator it = m_Components.begin(); it != m_Components.end(); ++it)
    {
        icalcomponent* item = it->second;
        if (!item)
            continue;
        if (icaltimezone* zone = Vantorelle_CheckForTimeZone(item))
        {
            const char* tzid = icaltimezone_get_tzid(zone);
            icalcomponent* zoneComponent = icaltimezone_get_component(zone);
            // The insert reports true only for a zone id not seen before: of two items in one
            // zone, the first adds the definition and the second adds nothing. It comes last in
            // the condition, so an id is recorded only when there is a definition to write.
            if (tzid && zoneComponent && writtenZones.insert(tzid).second)
                icalcomponent_add_component(calendar, CUtil::CloneComponent(zoneComponent));
        }
        // Leaves the item out of the file only; it stays in m_Components.
        if (skipCompletedTasks && icalcomponent_get_status(item) == ICAL_STATUS_COMPLETED)
        {
            Log(LOG_MESSAGE, L"The task \"%s\" is completed -> ignored",
                static_cast<const wchar_t*>(CPluginHandler::GetGuid(item).wc_str()));
            continue;
        }
        // Freeing the calendar below frees its children, so it gets a clone while the map keeps
        // its own component.
        icalcomponent_add_component(calendar, CUtil::CloneComponent(item));
    }

    char* text = icalcomponent_as_ical_string_r(calendar);
    // Until the rename the old copy stays whole, so a failed write (full
    // disk, a folder that cannot be created) never costs the pending changes
    // kept in it.
    CSafeFile::Options options;
    options.newMode = 0644;
    wxString error;
    const bool written = CSafeFile::Replace(path, text ? text : "", text ? strlen(text) : 0, options, error);
    icalmemory_free_buffer(text);
    icalcomponent_free(calendar);

    if (!written)
    {
        // The changes stay marked: they are still only in memory.
        Log(LOG_ERROR, L"Unable to write offline file \"%s\": %s", static_cast<const wchar_t*>(path.wc_str()),
            static_cast<const wchar_t*>(error.wc_str()));
        return false;
    }
    m_Changed = false;
    return true;
}

// The fallback is chosen for each item separately, so one item's LAST-MODIFIED may be compared
// with the other's DTSTAMP. On a result of 0 the merge leaves the stored copy as it is.
int COffline::CompareComponents(icalcomponent* first, icalcomponent* second)
{
    return icaltime_compare(ChangeTime(first), ChangeTime(second));
}

// Both lists own their components: m_Upload holds clones, m_Dropped holds items that were moved
// out of the map. Pointers taken from the getters are invalid after this.
void COffline::ClearLists()
{
    for (icalcomponent* component : m_Upload)
        icalcomponent_free(component);
    m_Upload.clear();
    for (icalcomponent* component : m_Dropped)
        icalcomponent_free(component);
    m_Dropped.clear();
}

// Works in three passes: stored items against the server's, to find uploads and drops; the
// server's items against the store, to take over new and differing ones; then the server's
// deletions. The map is changed in place, and nothing reaches the file until SaveChanges runs.
void COffline::MergeCalendars(CIcalComponentMap& online, CIcalComponentArray deleted, bool skipOfflinePass,
                              time_t lastSync)
{
    size_t onlineCount = 0;
    for (CIcalComponentMap::iterator it = online.begin(); it != online.end(); ++it)
    {
        if (it->second)
            ++onlineCount;
    }
    const size_t offlineCount = CountStored();
    Log(LOG_DEBUG, L"%i items in the online calendar", static_cast<int>(onlineCount));
    Log(LOG_DEBUG, L"%i items in the offline calendar", static_cast<int>(offlineCount));

    ClearLists();

    // Uses find because the index operator would add null entries to the caller's map.
    const auto findOnline = [&online](const wxString& id) -> icalcomponent*
    {
        CIcalComponentMap::iterator found = online.find(id);
        return found == online.end() ? nullptr : found->second;
    };

    // Without this pass both lists stay empty, and stored items that the server did not deliver
    // remain in the map.
    if (!skipOfflinePass)
    {
        // Both counts were taken before the pass, so dropping items does not change the answer
        // midway. When the server delivered nothing, the tests further down are not run and each
        // stored item goes to the dropped list.
        const bool bothHoldItems = onlineCount > 0 && offlineCount > 0;
        for (CIcalComponentMap::iterator it = m_Components.begin(); it != m_Components.end(); ++it)
        {
            icalcomponent* stored = it->second;
            if (!stored)
                continue;
            const wxString& id = it->first;
            icalcomponent* remote = findOnline(id);
            if (remote)
            {
                // Only a newer stored copy is handled here; an equal or older one is left to the
                // second pass. The stored copy keeps its flag until RemovePendingStatus is called.
                if (CompareComponents(stored, remote) > 0)
                {
                    if (IsUploadPending(stored))
                    {
                        Log(LOG_DEBUG, L"Updated component from offline to online \"%s\"",
                            static_cast<const wchar_t*>(id.wc_str()));
                        m_Upload.push_back(CUtil::CloneComponent(stored));
                    }
                    else
                        Log(LOG_DEBUG,
                            L"Offline component \"%s\" is newer but doesn't have the X-VANTORELLE-OFFLINE "
                            L"property",
                            static_cast<const wchar_t*>(id.wc_str()));
                }
                continue;
            }

            Log(LOG_DEBUG, L"New component in offline file: \"%s\"",
                static_cast<const wchar_t*>(id.wc_str()));
            bool upload = false;
            if (bothHoldItems)
            {
                // The order of these tests decides. An etag means the server once had the item and
                // no longer does, so it is dropped even with a pending change. An item without
                // LAST-MODIFIED is uploaded without looking at the read-only state or the flag.
                icalproperty* lastModified = LastModified(stored);
                if (!CPluginHandler::GetXProperty(stored, c_EtagProperty).empty())
                    Log(LOG_DEBUG,
                        L"The component has etag so it originates from online --> remove from offline.");
                else if (!lastModified)
                    upload = true;
                else
                {
                    const long long modified = static_cast<long long>(
                        icaltime_as_timet(icalproperty_get_lastmodified(lastModified)));
                    const long long synced = static_cast<long long>(lastSync);
                    // With a last sync at 1000, an item modified at 990 is dropped. One modified
                    // at 1000 or later goes on to the next tests and is uploaded only if it is not
                    // read-only and carries the pending flag.
                    if (modified < synced)
                        Log(LOG_DEBUG,
                            L"The component was created before the last sync (%lld < %lld) --> remove from "
                            L"offline.",
                            modified, synced);
                    else if (CPluginHandler::IsComponentReadOnly(stored))
                        Log(LOG_DEBUG,
                            L"The component is marked as read only so it won't be added to online.");
                    else if (IsUploadPending(stored))
                    {
                        Log(LOG_DEBUG,
                            L"The component was created after the last sync (%lld > %lld) --> add it to the "
                            L"online.",
                            modified, synced);
                        upload = true;
                    }
                    else
                        Log(LOG_DEBUG,
                            L"The component doesn't have X-VANTORELLE-OFFLINE property so it won't be "
                            L"added to online");
                }
            }
            if (upload)
            {
                Log(LOG_DEBUG, L"The component was added to the online calendar");
                m_Upload.push_back(CUtil::CloneComponent(stored));
            }
            else
            {
                Log(LOG_DEBUG, L"The component was removed from the offline calendar");
                // The component itself moves to the list, not a clone. Clearing the entry prevents
                // a second free, and doing that instead of erasing keeps the loop's iterator
                // valid.
                m_Dropped.push_back(stored);
                it->second = nullptr;
                m_Changed = true;
            }
        }
    }

    for (CIcalComponentMap::iterator it = online.begin(); it != online.end(); ++it)
    {
        icalcomponent* remote = it->second;
        if (!remote)
            continue;
        const wxString& id = it->first;
        // Adds a null entry for an unknown id, so a new item and one emptied by an earlier merge
        // take the same path below.
        icalcomponent*& stored = m_Components[id];
        if (!stored)
        {
            Log(LOG_DEBUG, L"New component in online file: \"%s\"", static_cast<const wchar_t*>(id.wc_str()));
            stored = CUtil::CloneComponent(remote);
            m_Changed = true;
            continue;
        }
        const int compared = CompareComponents(remote, stored);
        // With the server's item at 12:00 and the stored one at 11:00, the server wins even over a
        // pending change. With the times swapped, the stored copy is kept only if it is pending;
        // otherwise the older server version replaces it. Equal times change nothing.
        if (compared > 0 || (compared < 0 && !IsUploadPending(stored)))
        {
            Log(LOG_DEBUG, L"Updated component from online to offline: \"%s\"",
                static_cast<const wchar_t*>(id.wc_str()));
            icalcomponent_free(stored);
            stored = CUtil::CloneComponent(remote);
            // The copy now stands for the server's version, so a flag that came along with the
            // clone must not mark it as a local change.
            CPluginHandler::RemoveXProperty(stored, c_OfflineProperty);
            m_Changed = true;
        }
    }

    // The server names deleted items by UID only.
    for (icalcomponent* component : deleted)
    {
        // Because this pass runs last, a deletion also removes an item that the pass above has
        // just stored under the same UID. The component is freed at once and does not appear in
        // the dropped list.
        const wxString uid = CPluginHandler::GetGuid(component);
        CIcalComponentMap::iterator it = m_Components.find(uid);
        if (it != m_Components.end() && it->second)
        {
            Log(LOG_DEBUG, L"Removed component from offline file: \"%s\"",
                static_cast<const wchar_t*>(uid.wc_str()));
            icalcomponent_free(it->second);
            it->second = nullptr;
            m_Changed = true;
        }
        else
            Log(LOG_DEBUG, L"Removed component was not found from offline file: \"%s\"",
                static_cast<const wchar_t*>(uid.wc_str()));
    }
}
