// The index of an item's first properties must find what a walk over the
// item's list finds, for the item it was made for and only while it lives.
#include "PropertyIndex.h"

#include <gtest/gtest.h>
#include <libical/ical.h>

#include <string>

namespace
{
// The body's lines must each end in CRLF, as they are joined straight to the END line. The caller
// owns the component and frees it.
icalcomponent* Parse(const std::string& body)
{
    std::string text = "BEGIN:VEVENT\r\n" + body + "END:VEVENT\r\n";
    return icalcomponent_new_from_string(text.c_str());
}

const icalproperty_kind c_Kinds[] = {
    ICAL_UID_PROPERTY,      ICAL_DTSTART_PROPERTY,  ICAL_DTEND_PROPERTY,        ICAL_DURATION_PROPERTY,
    ICAL_RRULE_PROPERTY,    ICAL_RDATE_PROPERTY,    ICAL_EXDATE_PROPERTY,       ICAL_RECURRENCEID_PROPERTY,
    ICAL_SUMMARY_PROPERTY,  ICAL_X_PROPERTY,        ICAL_CATEGORIES_PROPERTY,   ICAL_DUE_PROPERTY,
    ICAL_COMMENT_PROPERTY,  ICAL_CONTACT_PROPERTY,  ICAL_RESOURCES_PROPERTY,    ICAL_LOCATION_PROPERTY,
    ICAL_PRIORITY_PROPERTY, ICAL_STATUS_PROPERTY,   ICAL_TRANSP_PROPERTY,       ICAL_URL_PROPERTY,
    ICAL_CLASS_PROPERTY,    ICAL_CREATED_PROPERTY,  ICAL_LASTMODIFIED_PROPERTY, ICAL_SEQUENCE_PROPERTY,
    ICAL_GEO_PROPERTY,      ICAL_ORGANIZER_PROPERTY};

// Compares pointers, not values, so for a repeated kind the very same first property must come
// back, and for an absent kind null. It runs with or without an index alive.
void ExpectSameAsWalk(icalcomponent* item)
{
    for (icalproperty_kind kind : c_Kinds)
    {
        icalproperty* walked = icalcomponent_get_first_property(item, kind);
        EXPECT_EQ(CPropertyIndex::First(item, kind), walked) << icalproperty_kind_to_string(kind);
    }
}
} // namespace

TEST(PropertyIndex, FindsTheFirstOfEachKindAsAWalkDoes)
{
    // Repeated kinds (the first counts), absent kinds, and an item with more
    // kinds than the index has room for.
    const std::string bodies[] = {
        "UID:a\r\nDTSTART:20250301T090000\r\nEXDATE:20250302T090000\r\nEXDATE:20250303T090000\r\n"
        "RRULE:FREQ=DAILY\r\nX-ONE:1\r\nX-TWO:2\r\n",
        "UID:b\r\nRECURRENCE-ID:20250302T090000\r\nDTSTART:20250302T110000\r\nDURATION:PT1H\r\n",
        "UID:c\r\nDTSTART:20250301T090000\r\nDTEND:20250301T100000\r\nSUMMARY:s\r\nCATEGORIES:x\r\n"
        "COMMENT:c\r\nCONTACT:c\r\nRESOURCES:r\r\nLOCATION:l\r\nPRIORITY:1\r\nSTATUS:CONFIRMED\r\n"
        "TRANSP:OPAQUE\r\nURL:http://example.com/\r\nCLASS:PUBLIC\r\nCREATED:20250101T000000Z\r\n"
        "LAST-MODIFIED:20250101T000000Z\r\nSEQUENCE:1\r\nGEO:1.0;2.0\r\nORGANIZER:mailto:a@example.com\r\n"
        "RRULE:FREQ=WEEKLY\r\nRDATE:20250310T090000\r\nEXDATE:20250308T090000\r\nDUE:20250301T100000\r\n"
        "DURATION:PT1H\r\nRECURRENCE-ID:20250301T090000\r\nX-LAST:1\r\n",
    };
    for (const std::string& body : bodies)
    {
        // The start of the body, such as "UID:a", tells the items apart in a failure message.
        SCOPED_TRACE(body.substr(0, 6));
        icalcomponent* item = Parse(body);
        ASSERT_TRUE(item);
        {
            CPropertyIndex index(item, true);
            ExpectSameAsWalk(item);
        }
        // The index is gone here, so the same lookups must now succeed without it. The item is
        // freed only after that, so no index outlives its item.
        ExpectSameAsWalk(item);
        icalcomponent_free(item);
    }
}

TEST(PropertyIndex, ServesOnlyItsOwnItemAndOnlyWhileItLives)
{
    icalcomponent* first = Parse("UID:first\r\nDTSTART:20250301T090000\r\n");
    icalcomponent* second = Parse("UID:second\r\nDTSTART:20250302T090000\r\nRRULE:FREQ=DAILY\r\n");
    ASSERT_TRUE(first && second);
    {
        CPropertyIndex outer(first);
        // The first item has no RRULE and the second has one, so an answer taken from the outer
        // index would be null and fail here.
        EXPECT_EQ(CPropertyIndex::First(second, ICAL_RRULE_PROPERTY),
                  icalcomponent_get_first_property(second, ICAL_RRULE_PROPERTY));
        {
            // Both items have a UID, so this fails if the lookup still answers for the first item.
            CPropertyIndex inner(second);
            EXPECT_EQ(CPropertyIndex::First(second, ICAL_UID_PROPERTY),
                      icalcomponent_get_first_property(second, ICAL_UID_PROPERTY));
        }
        // The outer index is in force again.
        EXPECT_EQ(CPropertyIndex::First(first, ICAL_UID_PROPERTY),
                  icalcomponent_get_first_property(first, ICAL_UID_PROPERTY));
        // The second item does have an RRULE, so anything left over from the inner index would
        // show up here.
        EXPECT_EQ(CPropertyIndex::First(first, ICAL_RRULE_PROPERTY), nullptr);
    }
    // With no index alive, what is added later is found.
    icalcomponent_add_property(first, icalproperty_new_summary("added"));
    EXPECT_EQ(CPropertyIndex::First(first, ICAL_SUMMARY_PROPERTY),
              icalcomponent_get_first_property(first, ICAL_SUMMARY_PROPERTY));
    // Needed beside the comparison above, which would also hold if both sides were null.
    EXPECT_NE(CPropertyIndex::First(first, ICAL_SUMMARY_PROPERTY), nullptr);
    // A null item is allowed and simply has no properties.
    EXPECT_EQ(CPropertyIndex::First(nullptr, ICAL_UID_PROPERTY), nullptr);
    icalcomponent_free(first);
    icalcomponent_free(second);
}
