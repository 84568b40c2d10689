// Telling another program's changes of an item from the user's: parts
// compared between the copy an editor started from, its own and the
// stored one.
#include "EditConflict.h"

#include <gtest/gtest.h>

#include <libical/ical.h>

#include <memory>
#include <string>

namespace
{
// Lets unique_ptr release a component with icalcomponent_free, which also frees the properties and
// alarms inside it. Each Item therefore owns its whole tree, and the pointers the tests get from
// it are borrowed.
struct Free
{
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
typedef std::unique_ptr<icalcomponent, Free> Item;

// The body must end with a line break, because END:VTODO is appended straight after it.
Item Task(const std::string& body)
{
    return Item(icalcomponent_new_from_string(("BEGIN:VTODO\nUID:t\n" + body + "END:VTODO\n").c_str()));
}

const std::string c_Base = "SUMMARY:Call Anna\nLOCATION:Office\nDUE:20260312T100000Z\nSTATUS:NEEDS-ACTION\n"
                           "SEQUENCE:1\nLAST-MODIFIED:20260301T090000Z\nX-OTHER:1\n";

// Works on its own copy, so c_Base stays as it is. Only the first match is replaced, and the text
// must contain it: otherwise find gives npos and replace throws, so a mistyped case can't pass as
// an unchanged item.
std::string With(std::string text, const std::string& from, const std::string& to)
{
    text.replace(text.find(from), from.size(), to);
    return text;
}
} // namespace

TEST(EditConflict, OnlyPartsBothSidesChangedToDifferentValuesConflict)
{
    // A conflict is reported by part, not always by property: DUE, DTSTART and DURATION count
    // together as TIMES, and completion data belongs to STATUS. In the duration case their task
    // starts at 09:00 and lasts one hour, so it still ends at the base's 10:00, yet it conflicts
    // with the user's new DUE.
    const struct
    {
        const char* name;
        std::string mine;
        std::string theirs;
        std::set<std::string> conflicts;
    } cases[] = {
        {"both the summary", With(c_Base, "Call Anna", "Call Anna now"), With(c_Base, "Call Anna", "Call Bob"),
         {"SUMMARY"}},
        {"the same summary on both sides", With(c_Base, "Call Anna", "Call Bob"),
         With(c_Base, "Call Anna", "Call Bob"), {}},
        {"different fields", With(c_Base, "Call Anna", "Call Bob"), With(c_Base, "Office", "Home"), {}},
        {"stamps only", With(c_Base, "SEQUENCE:1", "SEQUENCE:2"),
         With(With(c_Base, "SEQUENCE:1", "SEQUENCE:5"), "20260301T090000Z", "20260309T090000Z"), {}},
        {"due against a duration", With(c_Base, "DUE:20260312T100000Z", "DUE:20260313T100000Z"),
         With(c_Base, "DUE:20260312T100000Z", "DTSTART:20260312T090000Z\nDURATION:PT1H"), {"TIMES"}},
        {"status against completion", With(c_Base, "NEEDS-ACTION", "IN-PROCESS\nPERCENT-COMPLETE:20"),
         With(c_Base, "NEEDS-ACTION", "COMPLETED\nCOMPLETED:20260305T101500Z"), {"STATUS"}},
        {"alarms", c_Base + "BEGIN:VALARM\nACTION:DISPLAY\nTRIGGER:-PT5M\nDESCRIPTION:x\nEND:VALARM\n",
         c_Base + "BEGIN:VALARM\nACTION:DISPLAY\nTRIGGER:-PT30M\nDESCRIPTION:x\nEND:VALARM\n", {"VALARM"}},
        {"another program's own property", With(c_Base, "X-OTHER:1", "X-OTHER:2"),
         With(c_Base, "X-OTHER:1", "X-OTHER:3"), {"X-OTHER"}},
    };
    // Parsed once and used by every case, so the comparison must leave it unaltered.
    const Item base = Task(c_Base);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Item mine = Task(c.mine);
        const Item theirs = Task(c.theirs);
        EXPECT_EQ(EditConflict::Conflicts(base.get(), mine.get(), theirs.get()), c.conflicts);
    }
}

TEST(EditConflict, TakingTheirPartsReplacesThoseAndKeepsTheRest)
{
    // Differs from the base in summary, location and alarm; the location is left out of the parts
    // taken below, so "Desk" has to survive.
    const Item mine = Task(With(With(c_Base, "Call Anna", "Call Anna now"), "Office", "Desk") +
                           "BEGIN:VALARM\nACTION:DISPLAY\nTRIGGER:-PT5M\nDESCRIPTION:x\nEND:VALARM\n");
    const Item theirs = Task(With(c_Base, "Call Anna", "Call Bob") +
                             "BEGIN:VALARM\nACTION:AUDIO\nTRIGGER:-PT1H\nEND:VALARM\n");
    // Changes the user's copy in place. Both trees are freed separately when the test ends, so no
    // part may end up belonging to both.
    EditConflict::TakeParts(mine.get(), theirs.get(), {"SUMMARY", "VALARM"});
    EXPECT_STREQ(icalcomponent_get_summary(mine.get()), "Call Bob");
    EXPECT_STREQ(icalcomponent_get_location(mine.get()), "Desk");
    // Exactly one alarm shows that theirs replaced the user's instead of joining it. The assertion
    // also keeps the lines below from using a null alarm.
    ASSERT_EQ(icalcomponent_count_components(mine.get(), ICAL_VALARM_COMPONENT), 1);
    icalcomponent* alarm = icalcomponent_get_first_component(mine.get(), ICAL_VALARM_COMPONENT);
    EXPECT_EQ(icalproperty_get_action(icalcomponent_get_first_property(alarm, ICAL_ACTION_PROPERTY)),
              ICAL_ACTION_AUDIO);
    // Reading the summary gives just one value, so a second SUMMARY left behind would show only in
    // the count.
    EXPECT_EQ(icalcomponent_count_properties(mine.get(), ICAL_SUMMARY_PROPERTY), 1);
}

TEST(EditConflict, PartsAreNamedAsTheEditorsFields)
{
    // The parts are passed out of order to show that the result has an order of its own. A
    // property without an editor field, such as X-OTHER, keeps its raw name.
    const wxArrayString names = EditConflict::FieldNames({"VALARM", "SUMMARY", "TIMES", "X-OTHER"});
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], "Summary");
    EXPECT_EQ(names[1], "Start and end");
    EXPECT_EQ(names[2], "Alarms");
    EXPECT_EQ(names[3], "X-OTHER");
}
