// The offline copy of a remote calendar: its file across restarts, pending
// uploads, failed writes, malformed files and the merge with a sync.
#include "Offline.h"

#include "CalendarTestSupport.h"
#include "PluginHandler.h"
#include "PluginInterface.h"
#include "TestSupport.h"

#include <wx/dir.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

// The program's exports that reach the component store and the zone
// registry, standing in for them here: items handed to the store and zones
// registered are recorded.
namespace
{
// Holds copies of the values, since Vantorelle_AddComponent frees the component as soon as it has
// recorded it.
struct HandedItem
{
    // Reload and Stored use this as their map key, so two items with the same id would show up
    // there as one.
    std::string m_FullId;
    std::string m_Offline; // X-VANTORELLE-OFFLINE
    std::string m_Summary;
    CCalendarHandler* m_Handler;
    int m_Flags;
};
// Global because the exported C functions below get no fixture to write to. Reload and Stored
// empty it before and after use; tests that call AddComponents directly rely on SetUp or on
// clearing it themselves.
std::vector<HandedItem> g_Handed;
// Owns its zones; ClearZones frees them. Pointers given out by Vantorelle_CheckForTimeZone are
// valid only until then.
std::map<std::string, icaltimezone*> g_Zones;
// Counts calls, including those for nameless or already known zones. Compared with the size of
// g_Zones it shows whether a zone was handed over more than once.
int g_ZonesAdded = 0;

void ClearZones()
{
    // The second argument of 1 makes libical free the zone structure itself, not just its
    // contents. The map is cleared right after, so no freed pointer stays in it.
    for (auto& zone : g_Zones)
        icaltimezone_free(zone.second, 1);
    g_Zones.clear();
    g_ZonesAdded = 0;
}
} // namespace

// Takes over the component it records: the needed values are copied out first, then the component
// is freed.
extern "C" void Vantorelle_AddComponent(icalcomponent* component, CCalendarHandler* handler, int flags)
{
    if (!component || !handler)
        return;
    // This points into the component, so it must be copied into the record before the component is
    // freed. A missing summary is recorded as an empty string.
    const char* summary = icalcomponent_get_summary(component);
    g_Handed.push_back(
        {std::string(COffline::GetFullID(component).utf8_str()),
         std::string(CPluginHandler::GetXProperty(component, "X-VANTORELLE-OFFLINE").utf8_str()),
         summary ? summary : "", handler, flags});
    icalcomponent_free(component);
}

// Takes over the component. For a new name it passes on to the zone in g_Zones; for a missing or
// known name it is freed here, so the first definition of a zone stays in force.
extern "C" void Vantorelle_AddTimeZone(icalcomponent* timeZone)
{
    ++g_ZonesAdded;
    icalproperty* tzid = icalcomponent_get_first_property(timeZone, ICAL_TZID_PROPERTY);
    // A std::string copy, because the TZID text belongs to the component, which may be freed
    // below.
    const std::string name = tzid ? icalproperty_get_tzid(tzid) : "";
    if (name.empty() || g_Zones.count(name))
    {
        icalcomponent_free(timeZone);
        return;
    }
    icaltimezone* zone = icaltimezone_new();
    // The zone owns the component from here on, and icaltimezone_free releases both.
    icaltimezone_set_component(zone, timeZone);
    g_Zones[name] = zone;
}

// The first of the three properties that carries a TZID decides, even if its zone is not
// registered: the answer is then null and later properties are not tried. Dates without a TZID,
// such as 20240104T100000Z, give null too.
extern "C" icaltimezone* Vantorelle_CheckForTimeZone(icalcomponent* component)
{
    // DUE is needed for tasks: the completed task in a test below names its zone nowhere else.
    for (icalproperty_kind kind : {ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY, ICAL_DUE_PROPERTY})
    {
        icalproperty* property = icalcomponent_get_first_property(component, kind);
        icalparameter* tzid =
            property ? icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER) : nullptr;
        if (!tzid)
            continue;
        auto found = g_Zones.find(icalparameter_get_tzid(tzid));
        return found == g_Zones.end() ? nullptr : found->second;
    }
    return nullptr;
}

namespace
{
const char* const c_Berlin = "BEGIN:VTIMEZONE\r\n"
                             "TZID:Europe/Berlin\r\n"
                             "BEGIN:STANDARD\r\n"
                             "DTSTART:19701025T030000\r\n"
                             "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\n"
                             "TZOFFSETFROM:+0200\r\n"
                             "TZOFFSETTO:+0100\r\n"
                             "END:STANDARD\r\n"
                             "BEGIN:DAYLIGHT\r\n"
                             "DTSTART:19700329T020000\r\n"
                             "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\n"
                             "TZOFFSETFROM:+0100\r\n"
                             "TZOFFSETTO:+0200\r\n"
                             "END:DAYLIGHT\r\n"
                             "END:VTIMEZONE\r\n";

// A second zone with another name, so that a test can tell "each zone once" from "one zone in
// all".
const char* const c_Tokyo = "BEGIN:VTIMEZONE\r\n"
                            "TZID:Asia/Tokyo\r\n"
                            "BEGIN:STANDARD\r\n"
                            "DTSTART:19700101T000000\r\n"
                            "TZOFFSETFROM:+0900\r\n"
                            "TZOFFSETTO:+0900\r\n"
                            "END:STANDARD\r\n"
                            "END:VTIMEZONE\r\n";

// The parsed component is handed on and must not be freed by the caller; ClearZones releases it
// with its zone.
void RegisterZone(const char* text)
{
    Vantorelle_AddTimeZone(ParseComponent(text));
}

// An item from its lines between BEGIN and END.
icalcomponent* Item(const std::string& kind, const std::string& lines)
{
    // END follows the lines directly, so each line passed in has to bring its own CRLF.
    const std::string text = "BEGIN:" + kind + "\r\n" + lines + "END:" + kind + "\r\n";
    return ParseComponent(text.c_str());
}

// The caller owns the result and has to free it or hand it to something that does.
icalcomponent* Event(const std::string& lines)
{
    return Item("VEVENT", lines);
}

std::string Id(icalcomponent* component)
{
    return std::string(COffline::GetFullID(component).utf8_str());
}

// Moves on by one character after a match, so overlapping matches count too: "aa" occurs twice in
// "aaa".
int Count(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Sorted so that tests do not depend on the order of the merge's lists. Repeats are kept, so an
// item listed twice would fail a comparison.
std::vector<std::string> Ids(const wxVector<icalcomponent*>& components)
{
    std::vector<std::string> ids;
    for (icalcomponent* component : components)
        ids.push_back(Id(component));
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Hidden files are included so that a temporary file left behind by a save would be noticed.
// Subfolders are not listed.
std::vector<std::string> Files(const wxString& folder)
{
    std::vector<std::string> names;
    wxDir dir(folder);
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN); more;
         more = dir.GetNext(&name))
        names.push_back(std::string(name.utf8_str()));
    std::sort(names.begin(), names.end());
    return names;
}

class Offline : public testing::Test
{
protected:
    Offline() : m_Zone("Europe/Berlin"), m_Handler(nullptr, L"Remote", L"Network Calendar")
    {
        // The file's base name is what the expected log lines start with: "remote: ...". Renaming
        // it means changing those texts as well.
        m_Path = m_Folder.File("remote.ics");
    }
    void SetUp() override { g_Handed.clear(); }
    void TearDown() override
    {
        g_Handed.clear();
        // The registry is global, so a zone left here would be known to the next test and could
        // hide a missing registration.
        ClearZones();
    }

    // What a restarted store hands to the component store, by full id.
    std::map<std::string, HandedItem> Reload()
    {
        // Drops what earlier calls recorded, so that the result holds this store's items alone.
        g_Handed.clear();
        // Reads what is on disk. A store that still holds changes has to be saved or destroyed
        // before Reload is called, otherwise its changes are not seen.
        COffline store(m_Path);
        store.AddComponents(&m_Handler);
        std::map<std::string, HandedItem> items;
        for (const HandedItem& item : g_Handed)
            items[item.m_FullId] = item;
        g_Handed.clear();
        return items;
    }

    ScopedTimeZone m_Zone;
    // As a member of the fixture the folder outlives the stores local to a test body, whose
    // destructors may still write into it.
    TempFolder m_Folder;
    wxString m_Path;
    CPluginHandler m_Handler;
};
} // namespace

TEST(OfflineFullId, IsTheUidAndTheRecurrenceIdInICalendarForm)
{
    // The recurrence id follows the UID after a hyphen. The Z of a UTC time stays, while a TZID
    // leaves no trace, so the Berlin time and the floating time give the same id. Without a UID
    // the id is empty, even if there is a RECURRENCE-ID.
    const struct
    {
        const char* lines;
        const char* id;
    } cases[] = {
        {"UID:abc\r\n", "abc"},
        {"UID:abc\r\nRECURRENCE-ID:20240105T100000\r\n", "abc-20240105T100000"},
        {"UID:abc\r\nRECURRENCE-ID:20240105T100000Z\r\n", "abc-20240105T100000Z"},
        {"UID:abc\r\nRECURRENCE-ID;VALUE=DATE:20240105\r\n", "abc-20240105"},
        {"UID:abc\r\nRECURRENCE-ID;TZID=Europe/Berlin:20240105T100000\r\n", "abc-20240105T100000"},
        {"RECURRENCE-ID:20240105T100000\r\n", ""},
        {"SUMMARY:no uid\r\n", ""},
    };
    for (const auto& c : cases)
    {
        icalcomponent* event = Event(c.lines);
        EXPECT_EQ(c.id, Id(event)) << c.lines;
        icalcomponent_free(event);
    }
}

TEST_F(Offline, KeepsTheCopyAndItsPendingChangesAcrossARestart)
{
    // Registered before any item is written, so that looking up the items' TZID in the registry
    // finds a zone.
    RegisterZone(c_Berlin);
    {
        COffline store(m_Path);
        // This item and the next share the UID "series". They are kept apart by full id: "series"
        // and "series-20240108T100000".
        icalcomponent* master = Event("UID:series\r\nSUMMARY:weekly\r\n"
                                      "DTSTART;TZID=Europe/Berlin:20240101T100000\r\n"
                                      "RRULE:FREQ=WEEKLY\r\n");
        icalcomponent* moved = Event("UID:series\r\nSUMMARY:moved\r\n"
                                     "RECURRENCE-ID;TZID=Europe/Berlin:20240108T100000\r\n"
                                     "DTSTART;TZID=Europe/Berlin:20240108T120000\r\n");
        icalcomponent* task = Item("VTODO", "UID:task\r\nSUMMARY:todo\r\n");
        icalcomponent* gone = Event("UID:gone\r\n");
        for (icalcomponent* item : {master, moved, task, gone})
        {
            EXPECT_TRUE(store.WriteComponent(item));
            // Freed straight after the write, so the store has to work on its own copy; the save
            // below still needs the content.
            icalcomponent_free(item);
        }
        EXPECT_TRUE(store.SaveChanges(false));
    }

    std::map<std::string, HandedItem> items = Reload();
    ASSERT_EQ(4u, items.size());
    EXPECT_EQ("weekly", items["series"].m_Summary);
    EXPECT_EQ("moved", items["series-20240108T100000"].m_Summary);
    for (const auto& item : items)
    {
        // WriteComponent marks an item as waiting for upload, and the mark has to be in the file
        // to be found here by a new store.
        EXPECT_EQ("UPLOAD-PENDING", item.second.m_Offline) << item.first;
        EXPECT_EQ(&m_Handler, item.second.m_Handler);
        EXPECT_EQ(0, item.second.m_Flags);
    }

    // Changes made after a restart are kept by the destructor's save.
    {
        COffline store(m_Path);
        icalcomponent* uploaded = Item("VTODO", "UID:task\r\n");
        EXPECT_TRUE(store.RemovePendingStatus(uploaded));
        EXPECT_TRUE(store.RemoveComponent(wxString("gone")));
        icalcomponent_free(uploaded);
    }
    items = Reload();
    // Four items less the removed "gone".
    ASSERT_EQ(3u, items.size());
    // An empty string here means that the item no longer has the X-VANTORELLE-OFFLINE property, or
    // has it without a value.
    EXPECT_EQ("", items["task"].m_Offline);
    EXPECT_EQ("todo", items["task"].m_Summary);
    EXPECT_EQ("UPLOAD-PENDING", items["series"].m_Offline);
    EXPECT_EQ(0u, items.count("gone"));
}

TEST_F(Offline, WritesOneCalendarWithEachZoneOnceBeforeItsFirstItem)
{
    RegisterZone(c_Berlin);
    RegisterZone(c_Tokyo);
    {
        // The inner scope matters: no SaveChanges is called, so the file is written when the store
        // is destroyed at its end.
        COffline store(m_Path);
        // Two items share Berlin, one uses Tokyo and one is in UTC, so four events but only two
        // zones are expected in the file.
        const char* items[] = {
            "UID:a\r\nDTSTART;TZID=Europe/Berlin:20240101T100000\r\n",
            "UID:b\r\nDTSTART;TZID=Europe/Berlin:20240102T100000\r\n",
            "UID:c\r\nDTSTART;TZID=Asia/Tokyo:20240103T100000\r\n",
            "UID:d\r\nDTSTART:20240104T100000Z\r\n",
        };
        for (const char* lines : items)
        {
            icalcomponent* event = Event(lines);
            store.WriteComponent(event);
            icalcomponent_free(event);
        }
    }

    const std::string text = ReadFile(m_Path);
    icalcomponent* calendar = icalparser_parse_string(text.c_str());
    ASSERT_NE(nullptr, calendar);
    ASSERT_EQ(ICAL_VCALENDAR_COMPONENT, icalcomponent_isa(calendar));
    EXPECT_STREQ("-//Vantorelle/OfflineFile//EN",
                 icalproperty_get_prodid(icalcomponent_get_first_property(calendar, ICAL_PRODID_PROPERTY)));
    EXPECT_STREQ("2.0",
                 icalproperty_get_version(icalcomponent_get_first_property(calendar, ICAL_VERSION_PROPERTY)));
    EXPECT_EQ(ICAL_METHOD_PUBLISH, icalcomponent_get_method(calendar));
    // libical notes what it could not parse as error properties inside the component; a count of 0
    // means the text was read without any.
    EXPECT_EQ(0, icalcomponent_count_errors(calendar));

    // The components are visited in file order, so at each event this set holds just the zones
    // written before it.
    std::set<std::string> zonesSeen;
    int events = 0;
    for (icalcomponent* c = icalcomponent_get_first_component(calendar, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(calendar, ICAL_ANY_COMPONENT))
    {
        if (icalcomponent_isa(c) == ICAL_VTIMEZONE_COMPONENT)
        {
            const char* tzid = icalproperty_get_tzid(icalcomponent_get_first_property(c, ICAL_TZID_PROPERTY));
            // insert reports false in second when the name is already in the set, which would mean
            // a repeated zone.
            EXPECT_TRUE(zonesSeen.insert(tzid).second) << "zone written twice: " << tzid;
            continue;
        }
        ++events;
        icalproperty* start = icalcomponent_get_first_property(c, ICAL_DTSTART_PROPERTY);
        icalparameter* tzid = icalproperty_get_first_parameter(start, ICAL_TZID_PARAMETER);
        // The UTC item has no TZID and needs no zone ahead of it.
        if (tzid)
        {
            EXPECT_EQ(1u, zonesSeen.count(icalparameter_get_tzid(tzid))) << Id(c) << " before its zone";
        }
    }
    EXPECT_EQ(4, events);
    EXPECT_EQ((std::set<std::string>{"Asia/Tokyo", "Europe/Berlin"}), zonesSeen);
    icalcomponent_free(calendar);

    // A restart hands the written zones to the zone registry.
    ClearZones();
    // The returned items are not needed; the call is made for the zones that reading the file
    // registers. ClearZones has set the counter back to 0.
    Reload();
    // Two calls and two distinct names together mean that neither zone was handed over twice.
    EXPECT_EQ(2, g_ZonesAdded);
    EXPECT_EQ(2u, g_Zones.size());
}

TEST_F(Offline, SavingWithoutCompletedTasksKeepsThemInMemory)
{
    RegisterZone(c_Tokyo);
    MemoryLog log;
    COffline store(m_Path);
    // Tokyo is named by this task alone. If the file still holds the zone after the task is left
    // out, it can only come from here.
    icalcomponent* done =
        Item("VTODO", "UID:done\r\nSTATUS:COMPLETED\r\nDUE;TZID=Asia/Tokyo:20240101T100000\r\n");
    icalcomponent* open = Item("VTODO", "UID:open\r\nSTATUS:NEEDS-ACTION\r\n");
    store.WriteComponent(done);
    store.WriteComponent(open);
    icalcomponent_free(done);
    icalcomponent_free(open);

    // The argument true leaves completed tasks out of the file; the other saves in these tests
    // pass false.
    EXPECT_TRUE(store.SaveChanges(true));
    const std::string text = ReadFile(m_Path);
    EXPECT_EQ(std::string::npos, text.find("UID:done"));
    EXPECT_NE(std::string::npos, text.find("UID:open"));
    // The completed task's zone is written all the same.
    EXPECT_EQ(1, Count(text, "TZID:Asia/Tokyo"));
    EXPECT_EQ(1u, log.Find("remote: The task \"done\" is completed -> ignored").size());

    store.AddComponents(&m_Handler);
    // The completed task is missing from the file but not from the store, so both items are handed
    // over.
    EXPECT_EQ(2u, g_Handed.size());
}

TEST_F(Offline, ItemsWithoutUidAreRefusedAndUnknownIdsWarned)
{
    // Declared before the store, so it still catches what the store logs while it is destroyed.
    MemoryLog log;
    {
        COffline store(m_Path);
        icalcomponent* noUid = Event("SUMMARY:no uid\r\n");
        EXPECT_FALSE(store.WriteComponent(noUid));
        EXPECT_FALSE(store.RemovePendingStatus(noUid));
        EXPECT_FALSE(store.RemoveComponent(noUid));
        icalcomponent_free(noUid);
        // One line for each of the three refused calls above.
        EXPECT_EQ(3u, log.Find("remote: The UID is missing from the component.").size());

        icalcomponent* unknown = Event("UID:unknown\r\n");
        EXPECT_FALSE(store.RemovePendingStatus(unknown));
        EXPECT_FALSE(store.RemoveComponent(unknown));
        icalcomponent_free(unknown);
        // Two lines for the two calls on an id the store does not hold. The items without a UID
        // are reported differently and do not count here.
        EXPECT_EQ(2u, log.Find("remote: Unable to find component: unknown").size());

        store.AddComponents(&m_Handler);
        EXPECT_TRUE(g_Handed.empty());
    }
}

TEST_F(Offline, MissingOrMalformedFilesGiveAnEmptyStoreAndStayUntouched)
{
    // The literal is split after \x01 because a hex escape takes in all hex digits that follow:
    // joined to BEGIN it would swallow the B and the E as well.
    const char binary[] = "\0\xff\xfe\x01"
                          "BEGIN:\x80\x81\r\n\0"
                          "END";
    const struct
    {
        const char* name;
        // A std::string rather than a char pointer, since the binary case has null bytes inside
        // and would be cut at the first one.
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text", "this is not a calendar\n"},
        {"cut short", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:a\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:b\r\n"},
        {"binary", std::string(binary, sizeof binary - 1)},
        {"no end", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\n"},
        {"stray end", "END:VEVENT\r\nEND:VCALENDAR\r\n"},
        {"bare event",
         "BEGIN:VEVENT\r\nSUMMARY:no uid\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nEND:VALARM\r\nEND:VEVENT\r\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case overwrites the file of the one before, so the store below reads this case's
        // bytes and nothing else.
        ASSERT_TRUE(WriteFile(m_Path, c.bytes));
        g_Handed.clear();
        {
            // The store has to be destroyed before the bytes are compared, because its destructor
            // is what might write the file.
            COffline store(m_Path);
            store.AddComponents(&m_Handler);
            EXPECT_TRUE(g_Handed.empty());
        }
        // Nothing changed, so nothing was written over it.
        EXPECT_EQ(c.bytes, ReadFile(m_Path));
    }

    MemoryLog log;
    const wxString missing = m_Folder.File("missing.ics");
    {
        COffline store(missing);
        store.AddComponents(&m_Handler);
        EXPECT_TRUE(g_Handed.empty());
    }
    EXPECT_EQ(1u, log.Find("missing: The offline file doesn't exist.").size());
    // A store without changes does not create its file either, not even when it is destroyed.
    EXPECT_FALSE(wxFileExists(missing));
}

TEST_F(Offline, ALaterItemWithTheSameIdReplacesAnEarlierOneWhenRead)
{
    // The item without a UID sits between the two that share one: it has to be skipped without
    // ending the read, or "second" would never be reached.
    ASSERT_TRUE(WriteFile(m_Path, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
                                  "BEGIN:VEVENT\r\nUID:same\r\nSUMMARY:first\r\nEND:VEVENT\r\n"
                                  "BEGIN:VEVENT\r\nSUMMARY:no uid\r\nEND:VEVENT\r\n"
                                  "BEGIN:VEVENT\r\nUID:same\r\nSUMMARY:second\r\nEND:VEVENT\r\n"
                                  "END:VCALENDAR\r\n"));
    std::map<std::string, HandedItem> items = Reload();
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ("second", items["same"].m_Summary);
}

TEST_F(Offline, AFailedWriteLeavesTheOldFileWholeAndIsTriedAgain)
{
    {
        COffline store(m_Path);
        icalcomponent* first = Event("UID:first\r\nSUMMARY:kept\r\n");
        store.WriteComponent(first);
        icalcomponent_free(first);
    }
    // Kept to compare with after the failed save. The check below makes sure the comparison is not
    // between two empty texts.
    const std::string old = ReadFile(m_Path);
    ASSERT_FALSE(old.empty());

    MemoryLog log;
    {
        COffline store(m_Path);
        // 20000 characters of description put the file well above the 4096 bytes allowed below,
        // whatever else it holds.
        icalcomponent* big = Event("UID:big\r\nDESCRIPTION:" + std::string(20000, 'x') + "\r\n");
        store.WriteComponent(big);
        icalcomponent_free(big);

        // A file-size limit below the new file's size makes its write fail
        // part-way, as a full disk would.
        struct rlimit saved;
        ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
        // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
        // write fail with an error that the store can handle.
        void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
        struct rlimit limited = saved;
        // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
        // without special rights.
        limited.rlim_cur = 4096;
        ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limited));
        const bool saved_ok = store.SaveChanges(false);
        // The limit and the signal handler are put back before the checks: the limit holds for the
        // whole process and would hit other files written from here on.
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, previous);

        EXPECT_FALSE(saved_ok);
        EXPECT_EQ(1u, log.Find("remote: Unable to write offline file").size());
        EXPECT_EQ(old, ReadFile(m_Path));
        // Nothing but the old file may be left; the listing includes hidden files, so a
        // half-written temporary file would show as a second name.
        EXPECT_EQ(std::vector<std::string>{"remote.ics"}, Files(m_Folder.Path()));
    }
    // The destructor's save tried again, this time with room.
    std::map<std::string, HandedItem> items = Reload();
    // Both must be there: "first" came from the old file and "big" stayed in memory as an unsaved
    // change after the failure.
    EXPECT_EQ(1u, items.count("first"));
    EXPECT_EQ(1u, items.count("big"));
}

TEST_F(Offline, MakesItsOwnFolderButNoMissingParent)
{
    // Just one level, "offline", is missing here, and the store creates it.
    const wxString own = m_Folder.File("offline/remote.ics");
    {
        COffline store(own);
        icalcomponent* event = Event("UID:a\r\n");
        store.WriteComponent(event);
        icalcomponent_free(event);
        EXPECT_TRUE(store.SaveChanges(false));
    }
    EXPECT_TRUE(wxFileExists(own));

    // Two levels are missing. The store may create "offline" but not "parent", so the save has to
    // fail until the test makes the parent.
    const wxString deep = m_Folder.File("parent/offline/remote.ics");
    MemoryLog log;
    {
        COffline store(deep);
        icalcomponent* event = Event("UID:a\r\n");
        store.WriteComponent(event);
        icalcomponent_free(event);
        EXPECT_FALSE(store.SaveChanges(false));
        EXPECT_FALSE(wxDirExists(m_Folder.File("parent")));
        // Once the parent exists, the changes still waiting are written.
        ASSERT_TRUE(wxMkdir(m_Folder.File("parent")));
    }
    // The destructor's save made "offline" inside the new parent and wrote the event, so the
    // failed save had not discarded the change.
    EXPECT_TRUE(wxFileExists(deep));
}

TEST_F(Offline, ReplacingTheFileKeepsItsPermissionsAndNewFilesAre0644)
{
    {
        COffline store(m_Path);
        icalcomponent* event = Event("UID:a\r\n");
        store.WriteComponent(event);
        icalcomponent_free(event);
    }
    struct stat info;
    ASSERT_EQ(0, stat(m_Path.utf8_str(), &info));
    // The mask removes the file type bits of st_mode and leaves the permissions.
    EXPECT_EQ(0644u, info.st_mode & 07777);

    // Must differ from the 0644 of a new file; otherwise a replacement that lost the old
    // permissions would go unnoticed.
    ASSERT_EQ(0, chmod(m_Path.utf8_str(), 0600));
    {
        COffline store(m_Path);
        // The store needs a real change here, because without one it would not write the file and
        // the permissions would stay as they are anyway.
        store.RemoveComponent(wxString("a"));
    }
    ASSERT_EQ(0, stat(m_Path.utf8_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 07777);
}

TEST(OfflineCompare, UsesLastModifiedElseDtstamp)
{
    const struct
    {
        const char* first;
        const char* second;
        // The expected order of first against second: 1 newer, 0 equal, -1 older. In the third row
        // the March DTSTAMP is passed over because there is a LAST-MODIFIED, so 1 January loses to
        // 2 January.
        int sign;
    } cases[] = {
        {"LAST-MODIFIED:20240102T000000Z\r\n", "LAST-MODIFIED:20240101T000000Z\r\n", 1},
        {"LAST-MODIFIED:20240101T000000Z\r\n", "LAST-MODIFIED:20240101T000000Z\r\n", 0},
        {"DTSTAMP:20240301T000000Z\r\nLAST-MODIFIED:20240101T000000Z\r\n",
         "LAST-MODIFIED:20240102T000000Z\r\n", -1},
        {"DTSTAMP:20240301T000000Z\r\n", "LAST-MODIFIED:20240102T000000Z\r\n", 1},
        {"DTSTAMP:20240101T000000Z\r\n", "DTSTAMP:20240101T000001Z\r\n", -1},
        {"", "", 0},
    };
    for (const auto& c : cases)
    {
        icalcomponent* first = Event(std::string("UID:x\r\n") + c.first);
        icalcomponent* second = Event(std::string("UID:x\r\n") + c.second);
        const int result = COffline::CompareComponents(first, second);
        // Reduces any result to its sign, since only the sign is relied on: 5 gives 1 - 0 = 1, and
        // -5 gives 0 - 1 = -1.
        EXPECT_EQ(c.sign, (result > 0) - (result < 0)) << c.first << " vs " << c.second;
        icalcomponent_free(first);
        icalcomponent_free(second);
    }
}

TEST_F(Offline, LogLinesStartWithTheFileNameAndDoublePercentSigns)
{
    MemoryLog log;
    COffline store(m_Folder.File("Work Calendar.offline.ics"));
    store.Log(LOG_WARNING, L"%s at 100%% of %S", L"wide", "narrow");
    // Only the last extension is dropped from the name, so "Work Calendar.offline" remains. The
    // message itself holds two percent signs; %S takes the narrow string.
    EXPECT_EQ(1u, log.Find("Work Calendar.offline: wide at 100%% of narrow").size());
}

// The merge with what a sync delivered. Times: the last sync is 2024-01-10.
namespace
{
const time_t c_LastSync = 1704844800; // 2024-01-10T00:00:00Z

class OfflineMerge : public Offline
{
protected:
    // The test keeps ownership of what it passes to MergeCalendars, for the online and the deleted
    // items alike, and frees them here after the stores in the test body are gone.
    ~OfflineMerge() override
    {
        for (auto& item : m_Online)
            icalcomponent_free(item.second);
        for (icalcomponent* item : m_Deleted)
            icalcomponent_free(item);
    }

    // Takes over the item. WriteComponent leaves each item pending, so the plain state needs the
    // second call, in this order.
    void Store(COffline& store, icalcomponent* item, bool pending)
    {
        store.WriteComponent(item);
        if (!pending)
            store.RemovePendingStatus(item);
        icalcomponent_free(item);
    }
    // Takes over the item until the fixture is destroyed. Full ids must be unique within a test,
    // since a second item under the same id would push the first pointer out of the map unfreed.
    void Online(icalcomponent* item) { m_Online[COffline::GetFullID(item)] = item; }

    // Unlike Reload, this asks the given store for what it holds in memory, so no save is needed
    // before it.
    std::map<std::string, HandedItem> Stored(COffline& store)
    {
        g_Handed.clear();
        store.AddComponents(&m_Handler);
        std::map<std::string, HandedItem> items;
        for (const HandedItem& item : g_Handed)
            items[item.m_FullId] = item;
        g_Handed.clear();
        return items;
    }

    CIcalComponentMap m_Online;
    CIcalComponentArray m_Deleted;
};
} // namespace

TEST_F(OfflineMerge, ItemsMissingOnTheServerAreUploadedOrDroppedByTheirFlags)
{
    // The flags outrank each other. A filled ETag, a time before the last sync or the read-only
    // mark drops an item even if it is pending. An item without LAST-MODIFIED is uploaded even if
    // it is not. What remains is decided by the pending mark, and an empty ETag counts as none.
    const struct
    {
        const char* uid;
        const char* lines;
        bool pending;
        bool upload; // else dropped
    } cases[] = {
        {"etag", "X-VANTORELLE-CALDAV-ETAG:\"42\"\r\nLAST-MODIFIED:20240115T000000Z\r\n", true, false},
        {"empty-etag", "X-VANTORELLE-CALDAV-ETAG:\r\nLAST-MODIFIED:20240115T000000Z\r\n", true, true},
        {"no-last-modified", "", false, true},
        {"before-sync", "LAST-MODIFIED:20240109T235959Z\r\n", true, false},
        {"read-only", "LAST-MODIFIED:20240115T000000Z\r\nX-VANTORELLE-READONLY:1\r\n", true, false},
        {"pending", "LAST-MODIFIED:20240115T000000Z\r\n", true, true},
        {"at-sync", "LAST-MODIFIED:20240110T000000Z\r\n", true, true},
        {"not-pending", "LAST-MODIFIED:20240115T000000Z\r\n", false, false},
    };
    MemoryLog log;
    COffline store(m_Path);
    for (const auto& c : cases)
        Store(store, Event(std::string("UID:") + c.uid + "\r\n" + c.lines), c.pending);
    // Needed for more than its own check: with no online items at all, the merge would drop every
    // stored item and the table would not be tested.
    Online(Event("UID:server-only\r\n"));

    store.MergeCalendars(m_Online, m_Deleted, false, c_LastSync);

    std::vector<std::string> uploads, drops, kept;
    for (const auto& c : cases)
        (c.upload ? uploads : drops).push_back(c.uid);
    std::sort(uploads.begin(), uploads.end());
    std::sort(drops.begin(), drops.end());
    EXPECT_EQ(uploads, Ids(store.GetUploadList()));
    EXPECT_EQ(drops, Ids(store.GetDroppedList()));

    // Uploads stay stored, drops are gone, the server's new item came in.
    std::map<std::string, HandedItem> items = Stored(store);
    for (const auto& c : cases)
        EXPECT_EQ(c.upload ? 1u : 0u, items.count(c.uid)) << c.uid;
    EXPECT_EQ(1u, items.count("server-only"));
    // From "before-sync": 20240109T235959Z is 1704844799, one second short of the last sync. The
    // rows with a later date must not cause this line.
    EXPECT_EQ(1u, log.Find("remote: The component was created before the last sync (1704844799 < 1704844800) "
                           "--> remove from offline.")
                      .size());
    // From "at-sync", the edge: a time equal to the last sync is treated as after it. The row
    // "pending" logs 1705276800, five days later, so just one line matches.
    EXPECT_EQ(1u, log.Find("remote: The component was created after the last sync (1704844800 > 1704844800) "
                           "--> add it to the online.")
                      .size());

    // The merge's outcome is what a restart finds.
    store.SaveChanges(false);
    items = Reload();
    // Four uploads, "at-sync", "empty-etag", "no-last-modified" and "pending", plus "server-only"
    // make five items.
    EXPECT_EQ(uploads.size() + 1, items.size());
}

TEST_F(OfflineMerge, AnEmptyServerDropsEveryStoredItemUnlessTheOfflinePassIsSkipped)
{
    COffline store(m_Path);
    Store(store, Event("UID:pending\r\nLAST-MODIFIED:20240115T000000Z\r\n"), true);
    Store(store, Event("UID:plain\r\n"), false);

    // With true as the third argument the stored items are not compared with the online ones, so
    // the empty online map has no effect on them.
    store.MergeCalendars(m_Online, m_Deleted, true, c_LastSync);
    EXPECT_TRUE(store.GetDroppedList().empty());
    EXPECT_EQ(2u, Stored(store).size());

    store.MergeCalendars(m_Online, m_Deleted, false, c_LastSync);
    // Even "pending" is dropped, although its flags and date would get it uploaded if the server
    // had sent at least one item.
    EXPECT_EQ((std::vector<std::string>{"pending", "plain"}), Ids(store.GetDroppedList()));
    EXPECT_TRUE(store.GetUploadList().empty());
    EXPECT_TRUE(Stored(store).empty());

    // The next merge starts with empty lists.
    store.MergeCalendars(m_Online, m_Deleted, false, c_LastSync);
    EXPECT_TRUE(store.GetDroppedList().empty());
}

TEST_F(OfflineMerge, ItemsOnBothSidesFollowTheNewerCopy)
{
    const struct
    {
        const char* uid;
        // Set against the online time below. On a tie the stored copy stays, yet nothing is
        // uploaded, even for a pending item.
        const char* stored; // LAST-MODIFIED of the stored copy
        bool pending;
        const char* online; // LAST-MODIFIED of the server's copy
        bool upload;
        const char* keeps; // summary stored after the merge
    } cases[] = {
        {"offline-newer-pending", "20240115T000000Z", true, "20240112T000000Z", true, "offline"},
        // Newer but not flagged: the server's copy wins after all.
        {"offline-newer-plain", "20240115T000000Z", false, "20240112T000000Z", false, "online"},
        {"online-newer", "20240112T000000Z", true, "20240115T000000Z", false, "online"},
        {"equal", "20240112T000000Z", true, "20240112T000000Z", false, "offline"},
    };
    COffline store(m_Path);
    for (const auto& c : cases)
    {
        Store(
            store,
            Event(std::string("UID:") + c.uid + "\r\nSUMMARY:offline\r\nLAST-MODIFIED:" + c.stored + "\r\n"),
            c.pending);
        // The online copies carry the pending mark on purpose, so that the check at the end can
        // tell whether the merge removes it.
        Online(Event(std::string("UID:") + c.uid + "\r\nSUMMARY:online\r\nLAST-MODIFIED:" + c.online +
                     "\r\nX-VANTORELLE-OFFLINE:UPLOAD-PENDING\r\n"));
    }

    store.MergeCalendars(m_Online, m_Deleted, false, c_LastSync);

    // Compared unsorted with the sorted Ids below. That holds while a single case uploads; with
    // more, this list has to be sorted first.
    std::vector<std::string> uploads;
    for (const auto& c : cases)
    {
        if (c.upload)
            uploads.push_back(c.uid);
    }
    EXPECT_EQ(uploads, Ids(store.GetUploadList()));
    EXPECT_TRUE(store.GetDroppedList().empty());
    std::map<std::string, HandedItem> items = Stored(store);
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.keeps, items[c.uid].m_Summary) << c.uid;
        // A copy taken from the server never waits for upload.
        if (std::string(c.keeps) == "online")
        {
            EXPECT_EQ("", items[c.uid].m_Offline) << c.uid;
        }
    }
}

TEST_F(OfflineMerge, ItemsDeletedOnTheServerLeaveByUid)
{
    MemoryLog log;
    COffline store(m_Path);
    // Three ids that are easily confused: the series, its moved occurrence with the same UID, and
    // a UID that differs only in its capital S.
    Store(store, Event("UID:series\r\nLAST-MODIFIED:20240112T000000Z\r\n"), false);
    Store(store, Event("UID:series\r\nRECURRENCE-ID:20240108T100000Z\r\nLAST-MODIFIED:20240112T000000Z\r\n"),
          false);
    Store(store, Event("UID:Series\r\nLAST-MODIFIED:20240112T000000Z\r\n"), false);
    m_Deleted.push_back(Event("UID:series\r\n"));
    m_Deleted.push_back(Event("UID:unknown\r\n"));

    // The third argument has to be true here: m_Online is empty, so the pass over the stored items
    // would otherwise drop all three and hide what the deletion list does.
    store.MergeCalendars(m_Online, m_Deleted, true, c_LastSync);

    std::map<std::string, HandedItem> items = Stored(store);
    EXPECT_EQ(0u, items.count("series"));
    // Only the UID is looked up, exactly: the moved occurrence's id and
    // another letter case do not match.
    EXPECT_EQ(1u, items.count("series-20240108T100000Z"));
    EXPECT_EQ(1u, items.count("Series"));
    EXPECT_EQ(1u, log.Find("remote: Removed component from offline file: \"series\"").size());
    EXPECT_EQ(1u, log.Find("remote: Removed component was not found from offline file: \"unknown\"").size());

    store.SaveChanges(false);
    // The occurrence and "Series" remain, so the removal reached the file and not just the store's
    // memory.
    EXPECT_EQ(2u, Reload().size());
}
