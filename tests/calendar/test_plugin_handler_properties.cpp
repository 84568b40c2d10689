// The iCalendar property and log functions of a plug-in handler, on real
// libical components.
#include "PluginHandler.h"

#include "CalendarTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <clocale>

namespace
{
// Each odd line serves a test: two locations for "first" and "replace all", an escaped comma for
// the text form, and X- names that differ only in case for the exact match.
const char* const c_Event = "BEGIN:VEVENT\r\n"
                            "UID:Abc-1\r\n"
                            "SUMMARY:Caf\xC3\xA9\\, bar\r\n"
                            "LOCATION:Room 1\r\n"
                            "LOCATION:Room 2\r\n"
                            "DESCRIPTION:\r\n"
                            "X-VANTORELLE-OFFLINE:first\r\n"
                            "X-VANTORELLE-OFFLINE:second\r\n"
                            "X-Vantorelle-Offline:other case\r\n"
                            "X-VANTORELLE-READONLY:0\r\n"
                            "END:VEVENT\r\n";

int CountProperties(icalcomponent* component, icalproperty_kind kind)
{
    return icalcomponent_count_properties(component, kind);
}

// The library's count by kind would lump all X- properties together, four in the test event.
// Comparing names with case gives 2 for "X-VANTORELLE-OFFLINE" and 1 for "X-Vantorelle-Offline".
int CountX(icalcomponent* component, const char* name)
{
    int count = 0;
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_X_PROPERTY))
    {
        if (strcmp(icalproperty_get_x_name(p), name) == 0)
            ++count;
    }
    return count;
}

// Round trip through the iCalendar text, as a file write and read would do.
icalcomponent* Reparse(icalcomponent* component)
{
    // The _r form hands the text's memory to the caller, so it is freed here once parsed. The
    // returned component belongs to the caller, who must free it too.
    char* text = icalcomponent_as_ical_string_r(component);
    icalcomponent* parsed = icalparser_parse_string(text);
    icalmemory_free_buffer(text);
    return parsed;
}

// Each test gets a freshly parsed event, so it may change or remove properties without affecting
// the others.
class PluginHandlerProperties : public testing::Test
{
protected:
    void SetUp() override { m_Event = ParseComponent(c_Event); }
    void TearDown() override { icalcomponent_free(m_Event); }
    icalcomponent* m_Event = nullptr;
};
} // namespace

TEST_F(PluginHandlerProperties, GuidIsTheUidTextOrEmpty)
{
    EXPECT_EQ(CPluginHandler::GetGuid(m_Event), "Abc-1");
    EXPECT_EQ(CPluginHandler::GetGuid(nullptr), "");
    icalcomponent* noUid = MakeEvent(nullptr);
    EXPECT_EQ(CPluginHandler::GetGuid(noUid), "");
    icalcomponent_free(noUid);
}

TEST_F(PluginHandlerProperties, GetPropertyGivesTheFirstValueInIcalendarTextForm)
{
    wxString value;
    ASSERT_TRUE(CPluginHandler::GetProperty(m_Event, ICAL_LOCATION_PROPERTY, value));
    EXPECT_EQ(value, "Room 1");
    // TEXT values come back escaped, as iCalendar writes them.
    ASSERT_TRUE(CPluginHandler::GetProperty(m_Event, ICAL_SUMMARY_PROPERTY, value));
    EXPECT_EQ(value, wxString::FromUTF8("Caf\xC3\xA9\\, bar"));

    // The marker shows that a failed lookup leaves the caller's text alone instead of clearing it.
    value = "untouched";
    EXPECT_FALSE(CPluginHandler::GetProperty(m_Event, ICAL_URL_PROPERTY, value));
    EXPECT_EQ(value, "untouched");
    EXPECT_FALSE(CPluginHandler::GetProperty(nullptr, ICAL_URL_PROPERTY, value));
}

TEST_F(PluginHandlerProperties, SetPropertyReplacesEveryPropertyOfTheKind)
{
    // The literal is split because "c" is a hex digit and would otherwise be read as part of \xBC.
    // The semicolon and comma have a meaning in iCalendar text and must be escaped when written;
    // parsing the event again shows that they come back plain.
    CPluginHandler::SetProperty(m_Event, ICAL_LOCATION_PROPERTY,
                                wxString::FromUTF8("K\xC3\xBC"
                                                   "che; 2, 3"));
    EXPECT_EQ(CountProperties(m_Event, ICAL_LOCATION_PROPERTY), 1);

    icalcomponent* parsed = Reparse(m_Event);
    EXPECT_STREQ(icalcomponent_get_location(parsed), "K\xC3\xBC"
                                                     "che; 2, 3");
    icalcomponent_free(parsed);
}

TEST_F(PluginHandlerProperties, SetPropertyWithEmptyTextOnlyRemoves)
{
    CPluginHandler::SetProperty(m_Event, ICAL_LOCATION_PROPERTY, "");
    EXPECT_EQ(CountProperties(m_Event, ICAL_LOCATION_PROPERTY), 0);
    // The event has no comment to begin with, so this shows that empty text does not add an empty
    // property either.
    CPluginHandler::SetProperty(m_Event, ICAL_COMMENT_PROPERTY, "");
    EXPECT_EQ(CountProperties(m_Event, ICAL_COMMENT_PROPERTY), 0);
}

TEST_F(PluginHandlerProperties, SetPropertyMakesAttachmentsFromUrls)
{
    CPluginHandler::SetProperty(m_Event, ICAL_ATTACH_PROPERTY, "file:/home/me/plan one.pdf");
    // The second call replaces the attachment of the first, so one is left and not two.
    CPluginHandler::SetProperty(m_Event, ICAL_ATTACH_PROPERTY, "file:/home/me/plan two.pdf");
    ASSERT_EQ(CountProperties(m_Event, ICAL_ATTACH_PROPERTY), 1);

    icalcomponent* parsed = Reparse(m_Event);
    icalproperty* property = icalcomponent_get_first_property(parsed, ICAL_ATTACH_PROPERTY);
    ASSERT_NE(property, nullptr);
    icalattach* attach = icalproperty_get_attach(property);
    ASSERT_NE(attach, nullptr);
    // An attachment can also hold inline data, so the kind is checked before the URL is read.
    ASSERT_TRUE(icalattach_get_is_url(attach));
    EXPECT_STREQ(icalattach_get_url(attach), "file:/home/me/plan two.pdf");
    wxString value;
    ASSERT_TRUE(CPluginHandler::GetProperty(parsed, ICAL_ATTACH_PROPERTY, value));
    EXPECT_EQ(value, "file:/home/me/plan two.pdf");
    icalcomponent_free(parsed);
}

TEST_F(PluginHandlerProperties, SetPropertyWritesUrlsAsLinks)
{
    CPluginHandler::SetProperty(m_Event, ICAL_URL_PROPERTY, "https://example.org/a,b;c?x=1");
    char* text = icalcomponent_as_ical_string_r(m_Event);
    // A URL is not a TEXT value, so its comma and semicolon must stay without backslashes. The
    // line breaks in the search text make sure the whole line matches, with no parameters or extra
    // characters.
    EXPECT_NE(std::string(text).find("\r\nURL:https://example.org/a,b;c?x=1\r\n"), std::string::npos) << text;
    icalmemory_free_buffer(text);
    wxString value;
    ASSERT_TRUE(CPluginHandler::GetProperty(m_Event, ICAL_URL_PROPERTY, value));
    EXPECT_EQ(value, "https://example.org/a,b;c?x=1");
}

TEST_F(PluginHandlerProperties, RemovePropertyRemovesEveryOne)
{
    CPluginHandler::RemoveProperty(m_Event, ICAL_LOCATION_PROPERTY);
    EXPECT_EQ(CountProperties(m_Event, ICAL_LOCATION_PROPERTY), 0);
    EXPECT_EQ(CountProperties(m_Event, ICAL_SUMMARY_PROPERTY), 1);
}

TEST_F(PluginHandlerProperties, XPropertiesAreFoundByExactName)
{
    icalproperty* first = CPluginHandler::GetFirstXProperty(m_Event, "X-VANTORELLE-OFFLINE");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(icalproperty_get_x(first), "first");
    EXPECT_EQ(CPluginHandler::GetXProperty(m_Event, "X-VANTORELLE-OFFLINE"), "first");
    EXPECT_EQ(CPluginHandler::GetXProperty(m_Event, "X-Vantorelle-Offline"), "other case");
    // The name asked for is only the beginning of names in the event, which must not count as a
    // match.
    EXPECT_EQ(CPluginHandler::GetFirstXProperty(m_Event, "X-VANTORELLE-OFF"), nullptr);
    EXPECT_EQ(CPluginHandler::GetXProperty(m_Event, "X-MISSING"), "");
}

TEST_F(PluginHandlerProperties, CreateXPropertyReplacesOnlyThatName)
{
    CPluginHandler::CreateXProperty(m_Event, "X-VANTORELLE-OFFLINE", wxString::FromUTF8("n\xC3\xA4u"));
    EXPECT_EQ(CountX(m_Event, "X-VANTORELLE-OFFLINE"), 1);
    // The property whose name differs only in case survives the replacement.
    EXPECT_EQ(CountX(m_Event, "X-Vantorelle-Offline"), 1);

    icalcomponent* parsed = Reparse(m_Event);
    EXPECT_EQ(CPluginHandler::GetXProperty(parsed, "X-VANTORELLE-OFFLINE"), wxString::FromUTF8("n\xC3\xA4u"));
    icalcomponent_free(parsed);

    // An empty text still leaves the property, with an empty value.
    CPluginHandler::CreateXProperty(m_Event, "X-VANTORELLE-CALDAV-ETAG", "");
    // The count is needed here: GetXProperty gives an empty text both for an empty property and
    // for a missing one.
    EXPECT_EQ(CountX(m_Event, "X-VANTORELLE-CALDAV-ETAG"), 1);
    EXPECT_EQ(CPluginHandler::GetXProperty(m_Event, "X-VANTORELLE-CALDAV-ETAG"), "");
}

TEST_F(PluginHandlerProperties, RemoveXPropertyRemovesEveryOneOfThatName)
{
    CPluginHandler::RemoveXProperty(m_Event, "X-VANTORELLE-OFFLINE");
    EXPECT_EQ(CountX(m_Event, "X-VANTORELLE-OFFLINE"), 0);
    EXPECT_EQ(CountX(m_Event, "X-Vantorelle-Offline"), 1);
    EXPECT_EQ(CountX(m_Event, "X-VANTORELLE-READONLY"), 1);
}

TEST_F(PluginHandlerProperties, ReadOnlyMarkIsThePresenceOfTheProperty)
{
    // Any value counts, "0" included.
    EXPECT_TRUE(CPluginHandler::IsComponentReadOnly(m_Event));

    icalcomponent* event = MakeEvent("B");
    EXPECT_FALSE(CPluginHandler::IsComponentReadOnly(event));
    CPluginHandler::SetComponentAsReadOnly(event);
    EXPECT_EQ(CPluginHandler::GetXProperty(event, "X-VANTORELLE-READONLY"), "1");

    // The mark must survive being written and read, not just exist in memory.
    icalcomponent* parsed = Reparse(event);
    EXPECT_TRUE(CPluginHandler::IsComponentReadOnly(parsed));
    icalcomponent_free(parsed);
    icalcomponent_free(event);
}

TEST_F(PluginHandlerProperties, DuplicateComponentsClonesInOrder)
{
    CIcalComponentArray batch = {MakeEvent("1"), MakeEvent("2"), MakeEvent("3")};
    CIcalComponentArray clones = CPluginHandler::DuplicateComponents(batch);
    ASSERT_EQ(clones.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        // Equal UIDs with different pointers mean real copies, so clones and originals are each
        // freed.
        EXPECT_NE(clones[i], batch[i]);
        EXPECT_EQ(CPluginHandler::GetGuid(clones[i]), CPluginHandler::GetGuid(batch[i]));
        icalcomponent_free(clones[i]);
        icalcomponent_free(batch[i]);
    }
    EXPECT_TRUE(CPluginHandler::DuplicateComponents(CIcalComponentArray()).empty());
}

// A large batch (copied on several threads): every item copied once, in
// order, gaps left out; an item listed twice is copied twice.
TEST_F(PluginHandlerProperties, DuplicateComponentsCopiesALargeBatchInOrder)
{
    // The second pass lists one item twice.
    for (bool twice : {false, true})
    {
        SCOPED_TRACE(twice);
        CIcalComponentArray batch;
        std::vector<std::string> expected;
        for (int i = 0; i < 3000; ++i)
        {
            const std::string uid = std::to_string(i);
            // Leaves a gap at 7, 507, 1007, 1507, 2007 and 2507, so 2994 of the 3000 entries are
            // expected as clones, and 2995 in the pass with the repeated item.
            batch.push_back(i % 500 == 7 ? nullptr : MakeEvent(uid.c_str()));
            if (batch.back())
                expected.push_back(uid);
        }
        // Taken before the repeated item is added, so each original is in this list once. Freeing
        // by way of the batch would free that item twice.
        CIcalComponentArray owned = batch;
        if (twice)
        {
            // Entry 1 is not one of the gaps, so the repeat must give one more clone, at the end.
            batch.push_back(batch[1]);
            expected.push_back("1");
        }
        CIcalComponentArray clones = CPluginHandler::DuplicateComponents(batch);
        std::vector<std::string> uids;
        for (icalcomponent* clone : clones)
        {
            // No clone may be a pointer from the batch, or it would be freed here and again with
            // the originals.
            EXPECT_EQ(std::find(batch.begin(), batch.end(), clone), batch.end());
            uids.push_back(std::string(CPluginHandler::GetGuid(clone).utf8_str()));
            icalcomponent_free(clone);
        }
        // One comparison covers order, left-out gaps and the repeated item.
        EXPECT_EQ(uids, expected);
        for (icalcomponent* component : owned)
            if (component)
                icalcomponent_free(component);
    }
}

TEST(PluginHandlerConvertString, DecodesUtf8AndFallsBackToTheLocalEncoding)
{
    EXPECT_EQ(CPluginHandler::ConvertString(nullptr), "");
    EXPECT_EQ(CPluginHandler::ConvertString(""), "");
    EXPECT_EQ(CPluginHandler::ConvertString("Caf\xC3\xA9"), wxString(L"Caf\u00e9"));

    // Not UTF-8, and not decodable in the C or a UTF-8 locale either: the
    // bytes are kept as Latin-1 rather than lost.
    for (const char* locale : {"C", "C.UTF-8"})
    {
        SCOPED_TRACE(locale);
        // Copied into a string because a later setlocale call may overwrite the text returned
        // here.
        const std::string saved = setlocale(LC_CTYPE, nullptr);
        // A locale that is not installed is skipped. The failed call changes nothing, so there is
        // nothing to restore.
        if (!setlocale(LC_CTYPE, locale))
            continue;
        // The byte E9 starts a three-byte sequence in UTF-8, but a space follows, so the text is
        // invalid. In Latin-1, E9 and E0 are the two accented letters expected.
        EXPECT_EQ(CPluginHandler::ConvertString("Caf\xE9 \xE0 la carte"),
                  wxString(L"Caf\u00e9 \u00e0 la carte"));
        // Neither byte can occur anywhere in UTF-8.
        EXPECT_EQ(CPluginHandler::ConvertString("\xFF\xFE"), wxString(L"\u00ff\u00fe"));
        // The locale belongs to the whole process, so later tests would run under it if it were
        // not set back.
        setlocale(LC_CTYPE, saved.c_str());
    }
}

TEST(PluginHandlerLog, LinesStartWithTheCalendarName)
{
    MemoryLog log;
    CPluginHandler handler(nullptr, L"Work", L"iCalendar Format");
    // Log takes finished text, so its lone percent sign is not treated as a format.
    handler.Log(LOG_ERROR, L"plain 100% text");
    // In these formats %s takes a wide string and %S a narrow one; swapping them would misread the
    // argument.
    handler.LogArgs(LOG_WARNING, L"wide=%s narrow=%S n=%i", L"Stra\u00dfe", "abc", 7);
    handler.LogArgs(LOG_MESSAGE, L"done 50%% here");
    handler.LogArgs(3, L"level three");

    EXPECT_EQ(log.Find("ERROR: Work: plain 100% text").size(), 1u);
    // The literal is split because the "e" after \x9F would be read as another hex digit.
    EXPECT_EQ(log.Find("WARNING: Work: wide=Stra\xC3\x9F"
                       "e narrow=abc n=7")
                  .size(),
              1u);
    // The formatted percent sign is doubled once more on its way to the log.
    EXPECT_EQ(log.Find("] Work: done 50%% here").size(), 1u);
    // The plain number 3 is logged as a debug line.
    EXPECT_EQ(log.Find("DEBUG: Work: level three").size(), 1u);
}

TEST(PluginHandlerLog, ALiteralPercentBeforeSIsNotAConversion)
{
    MemoryLog log;
    CPluginHandler handler(nullptr, L"Work", L"iCalendar Format");
    // The first "%s" is the tail of an escaped percent sign and takes no argument; the one
    // argument belongs to the second. The formatted text is "100%s and x", and its percent sign is
    // doubled again in the log.
    handler.LogArgs(LOG_MESSAGE, L"100%%s and %s", L"x");
    EXPECT_EQ(log.Find("] Work: 100%%s and x").size(), 1u);
}
