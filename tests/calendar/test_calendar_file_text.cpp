// The one cut of a calendar file that reading and writing share, and the
// reading and merging of single items: damaged files are recognised as
// such, items read the same way they are written back, and an edit changes
// nothing in the file but what it changed.
#include "CalendarFileText.h"
#include "CalendarItemText.h"
#include "TestSupport.h"
#include "Util.h"

#include <gtest/gtest.h>

#include <libical/ical.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
using Fault = CCalendarFileText::eFault;

const char* const c_Header = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\n";

// Gives six lines with CRLF ends and a fixed start, so two calls differ only in UID and summary.
// Both arguments go in as they are, without escaping or folding, so a caller must pass text that
// is already valid in a content line.
std::string Event(const char* uid, const char* summary)
{
    return std::string("BEGIN:VEVENT\r\nUID:") + uid + "\r\nDTSTAMP:20250101T000000Z\r\n"
           "DTSTART:20250310T100000Z\r\nSUMMARY:" + summary + "\r\nEND:VEVENT\r\n";
}

// The UIDs of the items a file yields when read, in the order handed over.
std::vector<std::string> ReadUids(CCalendarFileText& file)
{
    // Takes the file by a non-const reference because ReadFile does. Callers that also look at the
    // faults do so after this call, so faults that come up while reading are in the list they
    // compare.
    CCalendarItemText reader;
    std::vector<std::string> warnings;
    std::vector<std::string> uids;
    for (const CCalendarItemText::ReadItem& item : reader.ReadFile(file, warnings))
    {
        const char* uid = icalcomponent_get_uid(item.component);
        // An item without a UID shows up as its kind in angle brackets, such as <VEVENT>, so it
        // still takes its place in the list and fails a comparison visibly. The string is a copy,
        // because the library's pointer belongs to the component freed below.
        uids.push_back(uid ? uid : "<" + std::string(icalcomponent_kind_to_string(
                                             icalcomponent_isa(item.component))) + ">");
        // The components ReadFile hands out belong to the caller, who has to free each one.
        icalcomponent_free(item.component);
    }
    return uids;
}

std::vector<Fault> Kinds(const CCalendarFileText& file)
{
    // Order and repeats are kept, so a comparison with this list also checks in which order the
    // faults were found and how often.
    std::vector<Fault> kinds;
    for (const CCalendarFileText::Fault& fault : file.Faults())
        kinds.push_back(fault.kind);
    return kinds;
}

// The unfolded content lines of a text.
std::vector<std::string> Lines(const std::string& text)
{
    // Comparing these lines instead of the raw text makes a check blind to folding and to the kind
    // of line ends. Tests that care about those compare the bytes as well. The two pointers the
    // callback gets are not needed here, since the third argument is the line already unfolded.
    std::vector<std::string> lines;
    CCalendarFileText::ForEachLine(text, [&lines](const char*, const char*, const std::string& line)
                                   { lines.push_back(line); });
    return lines;
}

// The unfolded lines of `before` that `after` no longer holds, and what
// `after` holds besides (left in `after`).
std::vector<std::string> RemovedLines(const std::string& before, std::vector<std::string>& after)
{
    // Works as a difference of two bags, not of two sets: each match takes one copy out of
    // `after`. With A, A, B before and A, B, C after, the first A and B find their partners, the
    // second A is reported as removed, and C stays in `after` as added. A line that only moved is
    // not reported, so order needs a check of its own.
    std::vector<std::string> removed;
    for (const std::string& line : Lines(before))
    {
        auto found = std::find(after.begin(), after.end(), line);
        if (found == after.end())
            removed.push_back(line);
        else
            after.erase(found);
    }
    return removed;
}
} // namespace

TEST(CalendarFileText, DamagedFilesAreReadAsFarAsTheyGoButNotWritable)
{
    // Each case states what Parse returns, which faults are listed in which order, and which items
    // can still be read. The three are separate on purpose: a file may have a fault and still be
    // writable, and a file that is not writable may still give items.
    struct Case
    {
        const char* name;
        std::string text;
        bool writable;
        std::vector<Fault> faults;
        std::vector<std::string> uids;
    };
    const std::string clean = c_Header + Event("a", "one") + Event("b", "two") + "END:VCALENDAR\r\n";
    const std::string html = "<!DOCTYPE html>\n<html><body>Sign in</body></html>\n";
    const std::string vcard = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Anna\r\nEND:VCARD\r\n";
    // The length is given because the bytes hold NULs, at which a plain C string would end. The
    // count is 8 bytes up to the line feed, 4 up to the carriage return, 4 letters and 4 more
    // bytes, 20 in all.
    const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20);
    // Starts with the mark of little-endian UTF-16, so the loop writes the low byte first: B
    // becomes 42 00. The 17 characters of the line give 34 bytes after the 2 of the mark.
    std::string utf16("\xFF\xFE", 2);
    for (char c : std::string("BEGIN:VCALENDAR\r\n"))
        utf16 += std::string(1, c) + std::string(1, '\0');
    // The same bytes without the mark. Nothing announces the encoding here, so the cut has to
    // recognise it from the bytes themselves and must not report a missing calendar instead.
    std::string utf16NoMark;
    for (char c : std::string("BEGIN:VCALENDAR\r\n"))
        utf16NoMark += std::string(1, c) + std::string(1, '\0');

    // One damaged line can give one fault or two. END:VEVEN closes nothing, which is a mismatch,
    // and leaves the event open, so the next BEGIN:VEVENT is nested as well. ENDX:VEVENT is an
    // ordinary property line, so only the nesting is reported. An END:VEVENT that meets an open
    // alarm is one mismatch, and the next event begins normally. In all three the damaged item is
    // lost and b is still read.
    const Case cases[] = {
        {"clean", clean, true, {}, {"a", "b"}},
        {"empty", "", true, {}, {}},
        {"blank lines", "\r\n\r\n  \r\n", true, {}, {}},
        {"calendar begin with a parameter",
         "BEGIN;X-A=1:VCALENDAR\r\nVERSION:2.0\r\n" + Event("a", "one") + "END:VCALENDAR\r\n",
         false,
         {CCalendarFileText::FAULT_PARAMETERS},
         {"a"}},
        {"damaged END line inside an item",
         c_Header + std::string("BEGIN:VEVENT\r\nUID:a\r\nDTSTART:20250310T100000Z\r\nEND:VEVEN\r\n") +
             Event("b", "two") + "END:VCALENDAR\r\n",
         false,
         {CCalendarFileText::FAULT_MISMATCH, CCalendarFileText::FAULT_NESTED},
         {"b"}},
        {"END line that is no END line",
         c_Header + std::string("BEGIN:VEVENT\r\nUID:a\r\nDTSTART:20250310T100000Z\r\nENDX:VEVENT\r\n") +
             Event("b", "two") + "END:VCALENDAR\r\n",
         false,
         {CCalendarFileText::FAULT_NESTED},
         {"b"}},
        {"alarm without its END",
         c_Header + std::string("BEGIN:VEVENT\r\nUID:a\r\nDTSTART:20250310T100000Z\r\nBEGIN:VALARM\r\n"
                                "ACTION:DISPLAY\r\nTRIGGER:-PT5M\r\nEND:VEVENT\r\n") +
             Event("b", "two") + "END:VCALENDAR\r\n",
         false,
         {CCalendarFileText::FAULT_MISMATCH},
         {"b"}},
        {"calendar end inside an item",
         c_Header + Event("a", "one") + "BEGIN:VEVENT\r\nUID:b\r\nEND:VCALENDAR\r\n",
         false,
         {CCalendarFileText::FAULT_MISMATCH},
         {"a"}},
        {"cut off inside an item", c_Header + Event("a", "one") + "BEGIN:VEVENT\r\nUID:b\r\nSUMM", false,
         {CCalendarFileText::FAULT_CUT_OFF}, {"a"}},
        {"cut off after an item", c_Header + Event("a", "one"), false, {CCalendarFileText::FAULT_CUT_OFF},
         {"a"}},
        {"UTF-16 with its mark", utf16, false, {CCalendarFileText::FAULT_UTF16}, {}},
        {"UTF-16 without a mark", utf16NoMark, false, {CCalendarFileText::FAULT_UTF16}, {}},
        {"web page", html, false, {CCalendarFileText::FAULT_NO_CALENDAR}, {}},
        {"address card", vcard, false, {CCalendarFileText::FAULT_NO_CALENDAR}, {}},
        {"picture", png, false, {CCalendarFileText::FAULT_NO_CALENDAR}, {}},
        // NUL bytes damage the item that holds them, not the file.
        {"NUL inside one item",
         c_Header + Event("a", "one") + "BEGIN:VEVENT\r\nUID:b\r\nSUMMARY:x" +
             std::string(3, '\0') + "y\r\nEND:VEVENT\r\n" +
             Event("c", "three") + "END:VCALENDAR\r\n",
         true,
         {CCalendarFileText::FAULT_NUL},
         {"a", "c"}},
        {"NUL run after the calendar", clean + std::string(64, '\0'), true, {}, {"a", "b"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCalendarFileText file;
        // A false result does not mean the cut is empty: the object is read and joined below in
        // either case. It says only that the file must not be written.
        EXPECT_EQ(file.Parse(c.text), c.writable);
        EXPECT_EQ(ReadUids(file), c.uids);
        std::vector<Fault> expected = c.faults;
        std::vector<Fault> found = Kinds(file);
        // Items the library could not read are left out of this comparison, as the table lists
        // only the faults of the cut itself. Reading comes first, so the join checked at the end
        // also shows that reading left the bytes alone.
        found.erase(std::remove(found.begin(), found.end(), CCalendarFileText::FAULT_UNREADABLE), found.end());
        EXPECT_EQ(found, expected);
        // Whatever the cut, joining gives the file back byte for byte.
        EXPECT_EQ(file.Join(), c.text);
    }
}

// Names are read in any case: a line inside an item whose name is in lower or
// mixed case still begins or ends a component or gives a key.
TEST(CalendarFileText, NamesAreReadInAnyCase)
{
    const std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nbegin:vevent\r\nuid:a\r\nBegin:Valarm\r\n"
                             "TRIGGER:-PT5M\r\nend:valarm\r\nSUMMARY:x\r\neNd:VEVENT\r\nbEGIN:VTODO\r\nUid:b\r\n"
                             "rECURRENCE-id:20250310T100000Z\r\nEND:vtodo\r\nBEGIN:VTIMEZONE\r\ntzid:Zone\r\n"
                             "END:VTIMEZONE\r\nEND:VCALENDAR\r\n";
    // Runs the same text on one thread and on four. The last argument of Parse sets the part size
    // to one byte, so even this short text is cut in parts, and names in lower or mixed case must
    // be found where a part may begin too.
    for (unsigned threads : {1u, 4u})
    {
        SCOPED_TRACE(threads);
        CCalendarFileText file;
        ASSERT_TRUE(file.Parse(text, threads, 1));
        EXPECT_TRUE(file.Faults().empty());
        ASSERT_EQ(file.m_Calendars.size(), 1u);
        const CCalendarFileText::PieceArray& pieces = file.m_Calendars[0].pieces;
        // The six pieces are the BEGIN line, the VERSION line, the event, the to-do, the zone and
        // the END line. The alarm is no piece of its own: it lies inside the event's bytes.
        ASSERT_EQ(pieces.size(), 6u);
        // The name is stored in upper case, so code that uses it can compare it directly, while
        // the bytes keep the file's own spelling.
        EXPECT_EQ(pieces[2].name, "VEVENT");
        EXPECT_EQ(pieces[2].uid, "a");
        // The last 12 bytes are the END line: 4 for eNd:, 6 for VEVENT and 2 for the line end.
        // They show that the alarm's END did not close the event early and that the case of the
        // file was kept.
        EXPECT_EQ(pieces[2].Bytes().substr(pieces[2].Bytes().size() - 12), "eNd:VEVENT\r\n");
        EXPECT_EQ(pieces[3].name, "VTODO");
        EXPECT_EQ(pieces[3].uid, "b");
        EXPECT_FALSE(pieces[3].recurrenceId.empty());
        EXPECT_EQ(pieces[4].name, "VTIMEZONE");
        EXPECT_EQ(pieces[4].tzid, "Zone");
        EXPECT_EQ(file.Join(), text);
    }
}

TEST(CalendarFileText, FaultsNameTheirLine)
{
    const std::string text = c_Header + Event("a", "one") + "BEGIN:VEVENT\r\nUID:b\r\nEND:VEVEN\r\n" +
                             Event("c", "three") + "END:VCALENDAR\r\n";
    CCalendarFileText file;
    EXPECT_FALSE(file.Parse(text));
    ASSERT_FALSE(file.Faults().empty());
    EXPECT_EQ(file.Faults()[0].line, 12u);
    // For a mismatch, name is what the END line says and other is the component that was open.
    // Only the first fault is looked at, because the event that follows is then found inside the
    // open one and adds a fault of its own.
    EXPECT_EQ(file.Faults()[0].name, "VEVEN");
    EXPECT_EQ(file.Faults()[0].other, "VEVENT");
    EXPECT_TRUE(file.Faults()[0].structural);
}

TEST(CalendarFileText, AByteOrderMarkStaysAloneOnItsLine)
{
    const std::string text = "\xEF\xBB\xBF" + std::string(c_Header) + Event("a", "one") + "END:VCALENDAR\r\n";
    // Each round cuts what the round before joined. A mark or line end added or lost in one save
    // would pile up, so three rounds compared with the first text show it more surely than one.
    std::string current = text;
    for (int save = 0; save < 3; ++save)
    {
        CCalendarFileText file;
        ASSERT_TRUE(file.Parse(current));
        EXPECT_EQ(ReadUids(file), std::vector<std::string>{"a"});
        current = file.Join();
    }
    EXPECT_EQ(current, text);

    // A file that holds only the mark gets a calendar right after it.
    CCalendarFileText file;
    ASSERT_TRUE(file.Parse("\xEF\xBB\xBF"));
    file.AddCalendar("VERSION:2.0\r\n");
    // The 23 bytes are 3 of the mark, 17 of the BEGIN line with its line end and 3 of VERSION. The
    // caller gave only the property, so the BEGIN line comes from AddCalendar. The literal is
    // split after the mark because B and E are hex digits and would be taken into the escape.
    EXPECT_EQ(file.Join().substr(0, 23), "\xEF\xBB\xBF"
                                         "BEGIN:VCALENDAR\r\nVER");
}

TEST(CalendarFileText, NewTextTakesTheFileLineEndsAndFoldsCleanly)
{
    CCalendarFileText lf;
    ASSERT_TRUE(lf.Parse("BEGIN:VCALENDAR\nVERSION:2.0\nEND:VCALENDAR\n"));
    // The line end is taken from the file as it was read. Format and FormatLine below write with
    // this one, whatever line ends the text given to them has.
    EXPECT_EQ(lf.NewLine(), "\n");

    // The iCalendar library folds this value with a line end split in two
    // and an empty continuation line.
    icalproperty* x = icalproperty_new_from_string(
        "X-A:aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\\nb");
    // The _r form returns a buffer of its own that must be released with icalmemory_free_buffer.
    // It has to live until Format has read it.
    char* library = icalproperty_as_ical_string_r(x);
    const std::string formatted = lf.Format(library);
    icalmemory_free_buffer(library);
    icalproperty_free(x);
    EXPECT_EQ(formatted.find('\r'), std::string::npos);
    // Unfolding must give back exactly one line. An empty continuation line left over from the
    // library's folding, or a line feed lost from a split line end, would give other text or more
    // lines here. The backslash and n in the value are two characters of text, not a line end.
    EXPECT_EQ(Lines(formatted), std::vector<std::string>{
                                    "X-A:aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\\nb"});
    for (const std::string& physical : {formatted.substr(0, formatted.find('\n'))})
        EXPECT_LE(physical.size(), 75u);

    // Folding never splits a UTF-8 character.
    std::string umlauts = "SUMMARY:";
    // The line is 8 bytes of name and 200 of text, so it takes at least three physical lines.
    // After the name 67 bytes are left in the first, an odd number, while each letter takes 2: a
    // cut at exactly 75 bytes would split a letter, so the fold has to come one byte earlier.
    for (int i = 0; i < 100; ++i)
        umlauts += "\xC3\xA4";
    const std::string folded = lf.FormatLine(umlauts);
    size_t start = 0;
    while (start < folded.size())
    {
        const size_t end = folded.find('\n', start);
        const std::string physical = folded.substr(start, end - start);
        EXPECT_LE(physical.size(), 75u);
        // Continuation lines begin with one blank that belongs to the fold, not to the text, so it
        // is taken off before the check. Each piece must be UTF-8 by itself; checking only the
        // unfolded line would not show a character cut in two.
        const std::string content = start == 0 ? physical : physical.substr(1);
        EXPECT_TRUE(CUtil::IsUtf8(content.data(), content.size())) << physical;
        start = end + 1;
    }
    EXPECT_EQ(Lines(folded), std::vector<std::string>{umlauts});
}

TEST(CalendarFileText, ItemsWithoutUidAreKnownByTheirContent)
{
    // The item is put into the file twice with the same bytes, so content alone cannot tell the
    // two apart. The derived UIDs must differ and yet come out the same in a second read of the
    // same text.
    const std::string noUid = "BEGIN:VEVENT\r\nDTSTART:20250310T100000Z\r\nSUMMARY:anonymous\r\nEND:VEVENT\r\n";
    const std::string text = c_Header + noUid + noUid + Event("a", "one") + "END:VCALENDAR\r\n";
    CCalendarFileText first;
    ASSERT_TRUE(first.Parse(text));
    CCalendarFileText second;
    ASSERT_TRUE(second.Parse(text));
    const std::vector<std::string> uids = ReadUids(first);
    ASSERT_EQ(uids.size(), 3u);
    // Stable from one read to the next, and two copies stay two items.
    EXPECT_EQ(uids, ReadUids(second));
    EXPECT_NE(uids[0], uids[1]);
    EXPECT_EQ(uids[2], "a");
    // The header lines are pieces 0 to 2 and the two items without UID are 3 and 4, so piece 5 is
    // the event that has a UID of its own.
    EXPECT_TRUE(first.m_Calendars[0].pieces[3].derivedUid);
    EXPECT_FALSE(first.m_Calendars[0].pieces[5].derivedUid);
    // The bytes keep having no UID until the item is written.
    EXPECT_EQ(first.Join(), text);
}

// An item's digest tells whether its content changed: another program that
// saves it again unchanged but writes its lines in another order, with
// other line ends, folding, case of names or order of parameters leaves it
// as it was; any change of a value, a parameter, a property's place in a
// sub-component, or a property added or removed changes it.
TEST(CalendarFileText, TheDigestOfAnItemIsItsContentInAnyOrder)
{
    // The item holds what makes ordering hard: a name that occurs twice with different values, a
    // quoted parameter value that contains a semicolon, and two alarms with the same property
    // names. A digest that merely split at semicolons or mixed the lines of the alarms would fail
    // one of the cases below.
    const std::string item = "BEGIN:VEVENT\r\nUID:a\r\nDTSTAMP:20250101T000000Z\r\n"
                             "DTSTART;TZID=Europe/Berlin;VALUE=DATE-TIME:20250310T100000\r\n"
                             "SUMMARY:Team meeting\r\nCATEGORIES:Work\r\nCATEGORIES:Team\r\n"
                             "ATTENDEE;CN=\"Doe; Jane\";ROLE=CHAIR:mailto:jane@example.com\r\n"
                             "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n"
                             "BEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER:-PT5M\r\nEND:VALARM\r\n"
                             "END:VEVENT\r\n";
    // Some of the false cases hold the same words as the item and differ only in where they stand.
    // Moving the colon of ACTION:DISPLAY behind the last letter keeps all 14 characters. Swapping
    // the triggers keeps every line but pairs them with other actions; its second replacement
    // starts one byte earlier, since the first made the text one byte shorter.
    const struct
    {
        const char* what;
        std::string text;
        bool same;
    } cases[] = {
        {"the same bytes", item, true},
        {"lines in another order, alarms swapped",
         "BEGIN:VEVENT\r\nBEGIN:VALARM\r\nTRIGGER:-PT5M\r\nACTION:AUDIO\r\nEND:VALARM\r\n"
         "CATEGORIES:Team\r\nSUMMARY:Team meeting\r\nUID:a\r\n"
         "ATTENDEE;CN=\"Doe; Jane\";ROLE=CHAIR:mailto:jane@example.com\r\n"
         "DTSTART;TZID=Europe/Berlin;VALUE=DATE-TIME:20250310T100000\r\nCATEGORIES:Work\r\n"
         "DTSTAMP:20250101T000000Z\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n"
         "END:VEVENT\r\n",
         true},
        {"bare line feeds and other folding",
         "BEGIN:VEVENT\nUID:a\nDTSTAMP:20250101T000000Z\n"
         "DTSTART;TZID=Europe/Berlin;VALUE=DATE-TIME:2025031\n 0T100000\nSUMMARY:Team\n\t meeting\n"
         "CATEGORIES:Work\nCATEGORIES:Team\nATTENDEE;CN=\"Doe; Jane\";ROLE=CHAIR:mailto:jane@exa\n mple.com\n"
         "BEGIN:VALARM\nACTION:DISPLAY\nTRIGGER:-PT15M\nEND:VALARM\n"
         "BEGIN:VALARM\nACTION:AUDIO\nTRIGGER:-PT5M\nEND:VALARM\nEND:VEVENT\n",
         true},
        {"names in lower case, parameters in another order",
         "begin:vevent\r\nuid:a\r\nDtStamp:20250101T000000Z\r\n"
         "DTSTART;value=DATE-TIME;TZID=Europe/Berlin:20250310T100000\r\n"
         "SUMMARY:Team meeting\r\nCATEGORIES:Work\r\nCATEGORIES:Team\r\n"
         "ATTENDEE;ROLE=CHAIR;CN=\"Doe; Jane\":mailto:jane@example.com\r\n"
         "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n"
         "BEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER:-PT5M\r\nend:valarm\r\n"
         "END:VEVENT\r\n",
         true},
        {"a value changed", std::string(item).replace(item.find("Team meeting"), 12, "Team Meeting"), false},
        {"a parameter changed", std::string(item).replace(item.find("Europe/Berlin"), 13, "Europe/Paris"), false},
        {"a parameter's value in quotes changed",
         std::string(item).replace(item.find("Doe; Jane"), 9, "Doe; John"), false},
        {"a property removed", std::string(item).replace(item.find("CATEGORIES:Team\r\n"), 17, ""), false},
        {"a property twice", std::string(item).insert(item.find("CATEGORIES:Team\r\n"), "CATEGORIES:Team\r\n"),
         false},
        {"an alarm's line moved into the item",
         "BEGIN:VEVENT\r\nUID:a\r\nDTSTAMP:20250101T000000Z\r\n"
         "DTSTART;TZID=Europe/Berlin;VALUE=DATE-TIME:20250310T100000\r\n"
         "SUMMARY:Team meeting\r\nCATEGORIES:Work\r\nCATEGORIES:Team\r\n"
         "ATTENDEE;CN=\"Doe; Jane\";ROLE=CHAIR:mailto:jane@example.com\r\nTRIGGER:-PT15M\r\n"
         "BEGIN:VALARM\r\nACTION:DISPLAY\r\nEND:VALARM\r\n"
         "BEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER:-PT5M\r\nEND:VALARM\r\n"
         "END:VEVENT\r\n",
         false},
        {"the triggers of two alarms swapped",
         std::string(item).replace(item.find("-PT15M"), 6, "-PT5M").replace(item.rfind("-PT5M") - 1, 5, "-PT15M"),
         false},
        {"a name joined to its value",
         std::string(item).replace(item.find("ACTION:DISPLAY"), 14, "ACTIONDISPLAY:"), false},
        {"a task instead of an event",
         "BEGIN:VTODO" + item.substr(12, item.size() - 12 - 12) + "END:VTODO\r\n", false},
    };
    // Digest works on the raw bytes of an item and needs no parsed file. The value is compared
    // with that of the altered texts within this run only, so the test does not fix any particular
    // number.
    const uint64_t digest = CCalendarFileText::Digest(item);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CCalendarFileText::Digest(c.text) == digest, c.same) << c.text;
    }
}

TEST(CalendarFileText, ZoneNamesCompareWithTheirEscapesUndone)
{
    // The file escapes the comma in the zone's name, while a TZID parameter that refers to it
    // carries the comma in quotes without a backslash. The stored tzid has to be the plain name
    // for the two to be found equal.
    const std::string text = std::string(c_Header) +
                             "BEGIN:VTIMEZONE\r\nTZID:Pacific Time (US & Canada)\\, Tijuana\r\n"
                             "BEGIN:STANDARD\r\nDTSTART:19701101T020000\r\nTZOFFSETFROM:-0700\r\n"
                             "TZOFFSETTO:-0800\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\nEND:VCALENDAR\r\n";
    CCalendarFileText file;
    ASSERT_TRUE(file.Parse(text));
    EXPECT_EQ(file.m_Calendars[0].pieces[3].tzid, "Pacific Time (US & Canada), Tijuana");
    // Both \n and \N become a line feed, and a doubled backslash becomes one. The text must be
    // read from left to right in one go: replacing one escape after another could take the second
    // backslash of a pair for the start of a new escape.
    EXPECT_EQ(CCalendarFileText::UnescapeText("a\\;b\\\\c\\nd\\Ne"), "a;b\\c\nd\ne");
}

namespace
{
// Everything a cut gives, as text: items, pieces with their keys and lines,
// faults, whether it is writable, and the joined text.
std::string Outline(const CCalendarFileText& file, bool joined = true)
{
    // The whole cut goes into one string so that two cuts can be compared with a single check, and
    // a failure shows as a difference of lines. A field that is not written here is not compared
    // by the tests that use this, so a new field of a piece or fault should be added.
    std::string out = "writable " + std::to_string(file.IsWritable()) + "\n";
    for (const CCalendarFileText::Item& item : file.m_Items)
        out += "item " + std::to_string(item.calendar) + " [" + item.other.text + "]\n";
    for (size_t c = 0; c < file.m_Calendars.size(); c++)
    {
        for (const CCalendarFileText::Piece& piece : file.m_Calendars[c].pieces)
            out += std::to_string(c) + " " + std::to_string(piece.kind) + " " + piece.name.str() + " uid " +
                   piece.uid.str() + (piece.derivedUid ? " (derived)" : "") + " rid " + piece.recurrenceId.str() +
                   " tzid " + piece.tzid.str() +
                   " line " + std::to_string(piece.line) + (piece.damaged ? " damaged" : "") + " [" +
                   std::string(piece.Bytes()) + "]\n";
    }
    for (const CCalendarFileText::Fault& fault : file.Faults())
        out += "fault " + std::to_string(fault.kind) + " line " + std::to_string(fault.line) + " " + fault.name +
               " " + fault.other + (fault.structural ? " structural" : "") + "\n";
    // The joined text can be left out for cuts whose items were not copied, which are made for
    // reading and not for writing. The bytes of each piece are compared above in either case.
    return joined ? out + "joined [" + file.Join() + "]\n" : out;
}

} // namespace

// A large file is cut in parts on several threads, each part from a line that
// begins an item: the cut must be the one-thread cut also where such a line
// is not where an item begins, or the text before a part is damaged.
TEST(CalendarFileText, ACutOnSeveralThreadsIsTheCutOnOne)
{
    // Items enough for a part to begin at nearly every item.
    auto items = [](const char* prefix)
    {
        // Gives twelve events whose UIDs are the prefix and a number, a0 to a11 for instance.
        // Groups before and after the odd place get different prefixes, so an item that lands in
        // the wrong place or is lost shows up by its UID.
        std::string text;
        for (int i = 0; i < 12; i++)
            text += Event((prefix + std::to_string(i)).c_str(), "one");
        return text;
    };
    const std::string end = "END:VCALENDAR\r\n";
    // A part holds more pieces than its BEGIN lines make room for.
    std::string properties;
    for (int i = 0; i < 60; i++)
        properties += "X-P" + std::to_string(i) + ":v\r\n";
    // The items without UID are all alike and stand at the start, in the middle and at the end of
    // their case. What keeps such copies apart must come out the same however the file is divided,
    // although a part by itself does not know how many copies came before it.
    const std::string noUid = "BEGIN:VEVENT\r\nDTSTART:20250310T100000Z\r\nSUMMARY:same\r\nEND:VEVENT\r\n";
    struct Case
    {
        const char* name;
        std::string text;
    };
    // The cases are traps for a part that starts at a line looking like an item. " BEGIN:VEVENT"
    // continues the summary above it, while "BEGIN:VEV" with "ENT" on the next line does begin an
    // event. After an event without its END, or inside an unknown component, a real BEGIN line
    // stands at a place where no item of the calendar begins. Each is surrounded by ordinary
    // items, so parts begin on both sides of it.
    const Case cases[] = {
        {"clean", c_Header + items("a") + end},
        {"folded lines at item lines",
         c_Header + items("a") +
             "BEGIN:VEVENT\r\nUID:f\r\nSUMMARY:x\r\n BEGIN:VEVENT\r\nDESCRIPTION:y\r\n\tBEGIN:VTODO\r\nEND:VEVENT\r\n"
             "BEGIN:VEV\r\n ENT\r\nUID\r\n :g\r\nEND:VEVENT\r\n" +
             items("b") + end},
        {"item inside an item",
         c_Header + items("a") + "BEGIN:VEVENT\r\nUID:lost-end\r\n" + items("b") + end},
        {"item inside an unknown component",
         c_Header + items("a") + "BEGIN:X-GROUP\r\n" + items("b") + "END:X-GROUP\r\n" + items("c") + end},
        {"alarm left open",
         c_Header + items("a") + "BEGIN:VEVENT\r\nUID:x\r\nBEGIN:VALARM\r\nEND:VEVENT\r\n" + items("b") + end},
        {"END that closes another item",
         c_Header + items("a") + "BEGIN:VTODO\r\nUID:x\r\nEND:VEVENT\r\n" + items("b") + end},
        {"calendar ended inside an item",
         c_Header + items("a") + "BEGIN:VEVENT\r\nUID:x\r\nEND:VCALENDAR\r\n" + items("b") + end},
        {"calendar begun inside a calendar", c_Header + items("a") + c_Header + items("b") + end},
        {"items after the calendar's end", c_Header + items("a") + end + items("b") + "text\r\n"},
        {"calendars of many properties",
         c_Header + properties + items("a") + end + c_Header + properties + items("b") + end + c_Header + properties +
             end + c_Header + items("c") + properties + end},
        {"two calendars and text", std::string("text\r\n") + c_Header + items("a") + end + "between\r\n" + c_Header +
                                       items("b") + end + "after"},
        {"file without the final END", c_Header + items("a") + items("b")},
        {"file cut off inside an item", c_Header + items("a") + "BEGIN:VEVENT\r\nUID:x\r\nSUMM"},
        {"items without UID in every part", c_Header + noUid + items("a") + noUid + items("b") + noUid + end},
        {"keys read by the library",
         c_Header + items("a") +
             "BEGIN:VEVENT\r\nUID;X-A=1:k\r\nRECURRENCE-ID;TZID=Europe/Berlin:20250317T100000\r\nEND:VEVENT\r\n"
             "BEGIN:VTIMEZONE\r\nTZID:Zone\\;1\r\nEND:VTIMEZONE\r\n" +
             items("b") + end},
        {"NUL bytes and a damaged BEGIN line",
         c_Header + items("a") + "BEGIN:VEVENT\r\nUID:n\r\nSUMMARY:" + std::string(1, '\0') + "\r\nEND:VEVENT\r\n" +
             "BEGIN;X=1:VEVENT\r\n" + items("b") + end},
        {"bare line ends", "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:a\nEND:VEVENT\nBEGIN:VEVENT\nUID:b\n"
                           "BEGIN:VEVENT\nUID:c\nEND:VEVENT\nEND:VCALENDAR\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCalendarFileText one;
        // The result of Parse is not checked here, because many of the cases are damaged. Outline
        // records whether the file is writable, so the cuts are still compared on it.
        one.Parse(c.text, 1);
        const std::string expected = Outline(one);
        for (unsigned threads : {2u, 3u, 8u})
        {
            SCOPED_TRACE(threads);
            // Parts of one byte: a part begins at (nearly) every item line.
            CCalendarFileText several;
            several.Parse(c.text, threads, 1);
            EXPECT_EQ(Outline(several), expected);
            // A cut for reading only, whose items point at their bytes.
            CCalendarFileText pointing;
            // The false asks for pieces that point into the text instead of holding copies. Both
            // outlines are then made without the joined text, so they can be compared with each
            // other but not with `expected`, which contains it.
            pointing.Parse(c.text, threads, 1, false);
            EXPECT_EQ(Outline(pointing, false), Outline(one, false));
        }
    }
}

// The pieces of the items point into a text the cut keeps: a copy of the
// caller's text, or the text handed over. Neither changes with the caller's
// string nor moves with the cut, and a large file's pieces lie in blocks
// mapped apart (LargeBlock), on one thread and in parts on several.
TEST(CalendarFileText, TheCutKeepsTheTextItsPiecesPointInto)
{
    std::string items;
    std::vector<std::string> uids;
    for (int i = 0; i < 5000; i++)
    {
        uids.push_back("item-" + std::to_string(i) + "@example.org");
        items += Event(uids.back().c_str(), "summary");
    }
    const std::string text = c_Header + items + "END:VCALENDAR\r\n";
    CCalendarFileText reference;
    ASSERT_TRUE(reference.Parse(text, 1));
    const std::string expected = Outline(reference);
    // Large enough for the pieces of the whole file and of each of two
    // parts to be mapped apart.
    ASSERT_GE(reference.m_Calendars[0].pieces.size() * sizeof(CCalendarFileText::Piece) / 2,
              LargeBlock::c_Least);

    // partBytes decides how many parts there can be, threads how many of them are worked on at
    // once. Half the text gives two large parts whose pieces fill mapped blocks; 4096 bytes gives
    // many small ones for four threads.
    struct Case
    {
        const char* name;
        unsigned threads;
        size_t partBytes;
    };
    for (const Case& c : {Case{"one thread", 1, 0}, Case{"two parts", 2, text.size() / 2},
                          Case{"many parts", 4, 4096}})
    {
        SCOPED_TRACE(c.name);
        // A copy: the caller's string changes afterwards.
        std::string callers = text;
        CCalendarFileText copied;
        ASSERT_TRUE(copied.Parse(callers, c.threads, c.partBytes));
        // Overwrites the string the cut was made from. A piece that still pointed into it would
        // now show x instead of its text, and the outline would differ.
        std::fill(callers.begin(), callers.end(), 'x');
        EXPECT_EQ(Outline(copied), expected);

        // The text handed over, and the cut moved afterwards.
        CCalendarFileText taken;
        // The temporary string is handed over, so the cut may keep its buffer instead of copying
        // it. The text itself stays with the test for the next case.
        ASSERT_TRUE(taken.Parse(std::string(text), c.threads, c.partBytes));
        // The pieces hold addresses inside the kept text, so a move must carry that text along
        // without giving it a new place. Reading afterwards checks this for each of the 5000
        // items, in their order.
        CCalendarFileText moved = std::move(taken);
        EXPECT_EQ(Outline(moved), expected);
        EXPECT_EQ(ReadUids(moved), uids);

        // Cut again, the same object lets the old text go and keeps the new.
        moved.Parse(c_Header + Event("again", "one") + "END:VCALENDAR\r\n", c.threads, c.partBytes);
        EXPECT_EQ(ReadUids(moved), std::vector<std::string>{"again"});
    }
}

TEST(CalendarFileText, LargeBlocksHoldWhatTheHeapWouldHold)
{
    // Grown one by one past the size where blocks are mapped, and made room
    // for at once.
    std::vector<uint32_t, CLargeBlockAllocator<uint32_t>> grown;
    // Comes to five times the size from which blocks are mapped, and three elements more. Growing
    // one by one thus starts below that size, crosses it and goes on to larger mapped blocks, with
    // the elements moved at each step. The odd three keep the end off a round size.
    const size_t count = LargeBlock::c_Least / sizeof(uint32_t) * 5 + 3;
    // The product is cut to 32 bits. As the factor is odd, no two indexes below 2^32 get the same
    // value, so an element lost, repeated or shifted while the vector grew cannot go unnoticed.
    for (size_t i = 0; i < count; i++)
        grown.push_back(static_cast<uint32_t>(i * 2654435761u));
    std::vector<uint32_t, CLargeBlockAllocator<uint32_t>> reserved;
    // Making room first means the insert needs no growth, so this vector takes its large block in
    // one step, unlike the one above.
    reserved.reserve(count);
    reserved.insert(reserved.end(), grown.begin(), grown.end());
    for (size_t i = 0; i < count; i++)
    {
        ASSERT_EQ(grown[i], static_cast<uint32_t>(i * 2654435761u)) << i;
        ASSERT_EQ(reserved[i], grown[i]) << i;
    }
    // Goes the other way: ten elements need far less than a mapped block. shrink_to_fit is only a
    // request, but if the vector follows it, the elements move to a small block and the large one
    // is given back. The last of the ten must survive that.
    grown.resize(10);
    grown.shrink_to_fit();
    EXPECT_EQ(grown[9], static_cast<uint32_t>(9 * 2654435761u));
}

TEST(CalendarItemText, LinesArePreparedAsTheReaderReadsThem)
{
    struct Case
    {
        std::string line;
        // False means the line is to be left out altogether, which happens when no valid date
        // remains in a list. The text in `prepared` then has no meaning and is not compared.
        bool kept;
        std::string prepared;
        size_t warnings;
    };
    // Only the broken entries of a date list are dropped. From three EXDATE times the 30th of
    // February goes and two stay, with one warning. A list whose single entry is broken loses its
    // line: day 40, hour 25, or the 29th of February in 2023, which 2024 does have. DTSTART has
    // the same day 40 and is kept without a warning, since only RDATE and EXDATE are treated this
    // way. The first line turns Windows-1252 bytes into UTF-8.
    const Case cases[] = {
        {"SUMMARY:Caf\xE9 \x80 5", true, "SUMMARY:Café € 5", 0},
        {"SUMMARY:Café", true, "SUMMARY:Café", 0},
        {"RDATE;VALUE=DATE:20250640", false, "", 1},
        {"EXDATE:20250101T090000,20250230T090000,20250301T090000", true,
         "EXDATE:20250101T090000,20250301T090000", 1},
        {"EXDATE;TZID=Europe/Berlin:20250101T250000", false, "", 1},
        {"RDATE;VALUE=PERIOD:20250101T090000Z/PT1H,20251301T090000Z/PT1H", true,
         "RDATE;VALUE=PERIOD:20250101T090000Z/PT1H", 1},
        {"RDATE;VALUE=PERIOD:20250101T090000Z/20250101T250000Z", false, "", 1},
        {"EXDATE;VALUE=DATE:20240229", true, "EXDATE;VALUE=DATE:20240229", 0},
        {"EXDATE;VALUE=DATE:20230229", false, "", 1},
        {"DTSTART:20250640T090000", true, "DTSTART:20250640T090000", 0},
    };
    for (const Case& c : cases)
    {
        // PrepareLine changes the line in place, so it gets a copy and the failure messages can
        // still show the original.
        std::string line = c.line;
        std::vector<std::string> warnings;
        EXPECT_EQ(CCalendarItemText::PrepareLine(line, &warnings), c.kept) << c.line;
        if (c.kept)
        {
            EXPECT_EQ(line, c.prepared);
        }
        EXPECT_EQ(warnings.size(), c.warnings) << c.line;
    }
}

// Read prepares only the lines preparing could change; what it reads must be
// what the library reads from every line prepared.
TEST(CalendarItemText, AnItemIsReadAsItsLinesPreparedOneByOne)
{
    const std::string body[] = {
        // Lower case and blanks around the name.
        " rdate ;VALUE=DATE:20250640,20250102\r\n",
        // The name folded in two.
        "EX\r\n DATE:20250230T090000,20250301T090000\r\n",
        // One line in Windows-1252 among UTF-8 ones, and a bad date.
        "SUMMARY:Caf\xE9\r\nLOCATION:Caf\xC3\xA9\r\nEXDATE:20251301T090000\r\n",
        // A character cut by a fold: not UTF-8 before unfolding, UTF-8 after.
        "SUMMARY:Caf\xC3\r\n \xA9\r\nRDATE:20250110T090000\r\n",
        // Names as long as RDATE that are no date lists, and empty lines.
        "DTEND:20250310T110000Z\r\n\r\nX-ABC:rdate:20250640\r\n\r\n",
    };
    for (const std::string& lines : body)
    {
        CCalendarFileText::Piece piece;
        // The piece is built by hand and not taken from a cut, so Read gets a kind, a name and the
        // text, but no UID or line. That is enough here, as the text contains its own UID.
        piece.kind = CCalendarFileText::PIECE_COMPONENT;
        piece.name = "VEVENT";
        piece.text = "BEGIN:VEVENT\r\nUID:p-1\r\nDTSTART:20250310T100000Z\r\n" + lines + "END:VEVENT\r\n";

        std::vector<std::string> expectedWarnings;
        std::string prepared;
        // This is the slow way that Read must agree with: unfold, prepare each line, drop the
        // empty and the rejected ones, and write the rest with CRLF and without folds. The loop
        // takes each line by value because PrepareLine changes it.
        for (std::string line : Lines(piece.text))
        {
            if (CCalendarItemText::PrepareLine(line, &expectedWarnings) && !line.empty())
                prepared += line + "\r\n";
        }
        icalcomponent* expected = icalparser_parse_string(prepared.c_str());
        ASSERT_NE(expected, nullptr) << prepared;

        CCalendarItemText reader;
        std::vector<std::string> warnings;
        icalcomponent* read = reader.Read(piece, warnings);
        ASSERT_NE(read, nullptr) << piece.text;
        // Both components are compared in the form the library writes them, so differences in
        // folding or line ends of the source do not count. The strings lie in buffers the library
        // manages itself and must not be freed, unlike those of the _r functions.
        EXPECT_STREQ(icalcomponent_as_ical_string(read), icalcomponent_as_ical_string(expected)) << piece.text;
        // The warnings must also be the same in text and order. A line that Read passed over
        // although preparing would have changed it would show here or in the component.
        EXPECT_EQ(warnings, expectedWarnings) << piece.text;
        icalcomponent_free(read);
        icalcomponent_free(expected);
    }
}

namespace
{
// A calendar as other programs write it: properties no library knows,
// values the iCalendar library rejects or rewrites, and an alarm whose
// TRIGGER it cannot read.
const char* const c_Odd = "BEGIN:VEVENT\r\n"
                          "UID:odd-1\r\n"
                          "DTSTAMP:20250101T000000Z\r\n"
                          "DTSTART;TZID=\"Pacific Time (US & Canada), Tijuana\":20250310T100000\r\n"
                          "SUMMARY:  Planning  \r\n"
                          "DESCRIPTION:\r\n"
                          "LOCATION:Room 1\r\n"
                          "GEO:37.386;-122.08\r\n"
                          "CATEGORIES:Work,Plans\r\n"
                          "RDATE:20250320T100000\r\n"
                          "RDATE:20250327T100000\r\n"
                          "X-OTHER-THING;X-P=\"a;b\":keep me\r\n"
                          "FOO:unknown name\r\n"
                          "CLASS:SECRETISH\r\n"
                          "PRIORITY:high\r\n"
                          "BEGIN:VALARM\r\n"
                          "ACTION:DISPLAY\r\n"
                          "DESCRIPTION:Soon\r\n"
                          "TRIGGER:-PT15X\r\n"
                          "END:VALARM\r\n"
                          "END:VEVENT\r\n";

// Gives back a component the caller must free, or null if the item could not be read. The check of
// Parse is an EXPECT, since a googletest ASSERT can be used only in functions that return nothing;
// callers therefore assert on the result.
icalcomponent* ReadOdd(CCalendarFileText& file, CCalendarItemText& items)
{
    EXPECT_TRUE(file.Parse(std::string(c_Header) + c_Odd + "END:VCALENDAR\r\n"));
    std::vector<std::string> warnings;
    return items.Read(file.m_Calendars[0].pieces[3], warnings);
}
} // namespace

TEST(CalendarItemText, AnEditChangesOnlyWhatItChanged)
{
    struct Case
    {
        const char* name;
        // The edit works on the component as it was read. Merge later gets only the original text
        // and the edited component, so it has to find out by itself what was changed.
        std::function<void(icalcomponent*)> edit;
        // Lines of the item that differ from the file's: removed, then added.
        std::vector<std::string> removed;
        std::vector<std::string> added;
    };
    const auto first = [](icalcomponent* c, icalproperty_kind kind)
    { return icalcomponent_get_first_property(c, kind); };
    // The category case shows that a line and a property are not the same thing. The library reads
    // CATEGORIES:Work,Plans as two properties, and after an edit of the second they no longer fit
    // the one line. It is replaced by two lines, one for each, although Work itself did not
    // change.
    const Case cases[] = {
        {"nothing", [](icalcomponent*) {}, {}, {}},
        {"summary", [](icalcomponent* c) { icalcomponent_set_summary(c, "Planning, again"); },
         {"SUMMARY:  Planning  "},
         {"SUMMARY:Planning\\, again"}},
        {"location removed",
         [&](icalcomponent* c)
         {
             // Removing a property only detaches it from the component. It then belongs to the
             // test, which has to free it.
             icalproperty* p = first(c, ICAL_LOCATION_PROPERTY);
             icalcomponent_remove_property(c, p);
             icalproperty_free(p);
         },
         {"LOCATION:Room 1"},
         {}},
        {"a category changed",
         [&](icalcomponent* c)
         {
             icalproperty* p = first(c, ICAL_CATEGORIES_PROPERTY);
             // The first call looks wasted but is needed: it sets the component's own iterator to
             // the first category, and the next call goes on from there to the second, Plans.
             p = icalcomponent_get_next_property(c, ICAL_CATEGORIES_PROPERTY);
             icalproperty_set_categories(p, "Home");
         },
         {"CATEGORIES:Work,Plans"},
         {"CATEGORIES:Work", "CATEGORIES:Home"}},
        {"a property added",
         [](icalcomponent* c) { icalcomponent_add_property(c, icalproperty_new_url("https://example.org/")); },
         {},
         {"URL:https://example.org/"}},
        {"the alarm's text changed",
         [](icalcomponent* c)
         {
             icalcomponent* alarm = icalcomponent_get_first_component(c, ICAL_VALARM_COMPONENT);
             icalproperty_set_description(icalcomponent_get_first_property(alarm, ICAL_DESCRIPTION_PROPERTY),
                                          "Now");
         },
         {"DESCRIPTION:Soon"},
         {"DESCRIPTION:Now"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCalendarFileText file;
        CCalendarItemText items;
        icalcomponent* read = ReadOdd(file, items);
        ASSERT_NE(read, nullptr);
        c.edit(read);
        // Merge takes the item's original text, not the cut's piece, together with the edited
        // component. The file is passed along too, and new lines get its line ends.
        const std::string merged = items.Merge(c_Odd, read, file);
        icalcomponent_free(read);

        std::vector<std::string> before = Lines(c_Odd);
        std::vector<std::string> after = Lines(merged);
        std::vector<std::string> removed;
        for (const std::string& line : before)
        {
            auto found = std::find(after.begin(), after.end(), line);
            if (found == after.end())
                removed.push_back(line);
            else
                after.erase(found);
        }
        EXPECT_EQ(removed, c.removed);
        EXPECT_EQ(after, c.added);
        // Equal lines would not be enough for an item that was not edited. Folding, blanks and
        // line ends have to stay as well, so here the bytes are compared.
        if (c.removed.empty() && c.added.empty())
        {
            EXPECT_EQ(merged, c_Odd);
        }
        // New properties stand before the alarm.
        const size_t alarm = merged.find("BEGIN:VALARM");
        for (const std::string& line : c.added)
        {
            // Matches only at position 0, so it asks whether the line begins with URL. A property
            // placed after the alarm's BEGIN would become part of the alarm when the file is read
            // again.
            if (line.rfind("URL", 0) == 0)
            {
                EXPECT_LT(merged.find(line), alarm);
            }
        }
        // A changed line stands where the old one stood.
        if (std::string(c.name) == "summary")
        {
            // The comparison of lines above ignores their order, so a summary that had moved to
            // the end of the item would pass it. In the source SUMMARY stands before LOCATION.
            EXPECT_LT(merged.find("SUMMARY:"), merged.find("LOCATION:"));
        }
    }
}

TEST(CalendarItemText, AnEditedLegacyItemKeepsTheBytesOfItsUntouchedLines)
{
    const std::string raw = "BEGIN:VEVENT\nUID:legacy-1\nDTSTART:20250310T100000Z\nSUMMARY:R\xE9union\n"
                            "LOCATION:Caf\xE9\nEND:VEVENT\n";
    CCalendarFileText file;
    ASSERT_TRUE(file.Parse("BEGIN:VCALENDAR\nVERSION:2.0\n" + raw + "END:VCALENDAR\n"));
    CCalendarItemText items;
    std::vector<std::string> warnings;
    // The header in this file has only two lines, so the item is at index 2 and not 3.
    icalcomponent* read = items.Read(file.m_Calendars[0].pieces[2], warnings);
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(icalcomponent_get_summary(read), "Réunion");
    EXPECT_STREQ(icalcomponent_get_location(read), "Café");

    // Unedited, the bytes stay; edited, only the changed line is written
    // anew, in UTF-8: the others keep their bytes.
    EXPECT_EQ(items.Merge(raw, read, file), raw);
    // The same component is edited and merged again with the same original text. Merge must
    // therefore leave both as they are and keep nothing from the earlier call that would hide the
    // edit.
    icalcomponent_set_summary(read, "Réunion générale");
    const std::string merged = items.Merge(raw, read, file);
    icalcomponent_free(read);
    EXPECT_EQ(merged, "BEGIN:VEVENT\nUID:legacy-1\nDTSTART:20250310T100000Z\nSUMMARY:Réunion générale\n"
                      "LOCATION:Caf\xE9\nEND:VEVENT\n");
}

TEST(CalendarItemText, AnItemWithoutUidGetsItsUidWrittenWithItsFirstEdit)
{
    struct Case
    {
        const char* name;
        std::string raw;
    };
    // In the second case the bytes before UID belong to the name of that line, so it names no UID
    // and the item counts as having none. It also mixes bare line feeds with a CRLF. The literal
    // is split after the DEL bytes because E is a hex digit and would be read as part of the
    // escape.
    const std::vector<Case> cases = {
        {"plain", "BEGIN:VEVENT\r\nDTSTART:20250310T100000Z\r\nSUMMARY:anonymous\r\nEND:VEVENT\r\n"},
        // A run of DEL bytes, and a line in a legacy code page that only
        // looks like it names a UID.
        {"damaged lines", "BEGIN:VEVENT\n\x7F\x7F\x7F\x7F" "ERSION:2.0\r\nBEG\xAA\xAA\xAAUID:s\n"
                          "DTSTART:20250310T100000Z\nSUMMARY:anonymous\nEND:VEVENT\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCalendarFileText file;
        ASSERT_TRUE(file.Parse(std::string(c_Header) + c.raw + "END:VCALENDAR\r\n"));
        const CCalendarFileText::Piece& piece = file.m_Calendars[0].pieces[3];
        // The UID is derived by the cut itself, before anything is read. The component must then
        // carry the same one, as the program knows the item by it from the start.
        ASSERT_TRUE(piece.derivedUid);
        CCalendarItemText items;
        std::vector<std::string> warnings;
        icalcomponent* read = items.Read(piece, warnings);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(icalcomponent_get_uid(read), piece.uid);

        // Unedited, the bytes stay as they are: the UID lives in memory.
        EXPECT_EQ(items.Merge(c.raw, read, file), c.raw);
        // Edited, the item keeps the UID it is known by.
        icalcomponent_set_summary(read, "named");
        const std::string merged = items.Merge(c.raw, read, file);
        icalcomponent_free(read);
        const std::vector<std::string> lines = Lines(merged);
        // Exactly one UID line may be there. None would give the item a new derived UID after the
        // edit changed its content, and it would look like another item; two would make it
        // invalid.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "UID:" + piece.uid.str()), 1) << merged;
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "SUMMARY:named"), 1) << merged;
    }
}

TEST(CalendarItemText, OtherProgramsPropertiesWithSeparatorsStayAsTheyAre)
{
    // The library writes a copy of such values with escapes it did not read.
    for (const char* line : {"X-FOO:a,b", "X-BAR:FREQ=DAILY;COUNT=3", "X-BAZ;X-P=1:x\\,y;z"})
    {
        SCOPED_TRACE(line);
        // The line under test stands in the middle of the item and is not touched by the edit.
        // Only SUMMARY changes, so any other difference comes from Merge.
        const std::string raw = std::string("BEGIN:VEVENT\r\nUID:x-1\r\nDTSTART:20250310T100000Z\r\n") + line +
                                "\r\nSUMMARY:old\r\nEND:VEVENT\r\n";
        CCalendarFileText file;
        ASSERT_TRUE(file.Parse(std::string(c_Header) + raw + "END:VCALENDAR\r\n"));
        CCalendarItemText items;
        std::vector<std::string> warnings;
        icalcomponent* read = items.Read(file.m_Calendars[0].pieces[3], warnings);
        ASSERT_NE(read, nullptr);
        // A copy, as the store hands edits over.
        icalcomponent* edited = CUtil::CloneComponent(read);
        icalcomponent_free(read);
        EXPECT_EQ(items.Merge(raw, edited, file), raw);
        icalcomponent_set_summary(edited, "new");
        const std::string merged = items.Merge(raw, edited, file);
        icalcomponent_free(edited);
        // The line is looked for together with the line ends around it. Without them an escaped or
        // longer form that contains the same text might also match.
        EXPECT_NE(merged.find(std::string("\r\n") + line + "\r\n"), std::string::npos) << merged;
        EXPECT_NE(merged.find("SUMMARY:new\r\n"), std::string::npos) << merged;
    }
}

TEST(CalendarItemText, ItemsTheLibraryLeavesOpenAreFreedOnce)
{
    // A component without name, and an END line without colon the library
    // does not read as one: the library is left inside the item.
    const std::string raw = "BEGIN:VTODO\r\nUID:t\r\nBEGIN:\r\nEND\r\nSUMMARY:task\r\nEND:VTODO\r\n";
    CCalendarFileText file;
    file.Parse(std::string(c_Header) + raw + "END:VCALENDAR\r\n");
    CCalendarItemText items;
    // Reads the same file twice with one reader. The first round leaves the library in the middle
    // of an item, and the second must not find anything of it. The components are freed here, so
    // the reader's parser must not hold on to one it has handed out, or it would be freed a second
    // time.
    for (int i = 0; i < 2; ++i)
    {
        std::vector<std::string> warnings;
        for (const CCalendarItemText::ReadItem& item : items.ReadFile(file, warnings))
            icalcomponent_free(item.component);
    }
    // The reader goes on with a fresh parser.
    CCalendarFileText clean;
    // A sound file read with the same reader must give its one event and nothing left over from
    // before. If the parser still had the to-do open, the event would end up inside it.
    ASSERT_TRUE(clean.Parse(std::string(c_Header) + Event("a", "one") + "END:VCALENDAR\r\n"));
    std::vector<std::string> warnings;
    const std::vector<CCalendarItemText::ReadItem> read = items.ReadFile(clean, warnings);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_STREQ(icalcomponent_get_uid(read[0].component), "a");
    icalcomponent_free(read[0].component);
}

TEST(CalendarItemText, WhatTheProgramKeepsInMemoryIsNotWritten)
{
    CCalendarFileText file;
    CCalendarItemText items;
    icalcomponent* read = ReadOdd(file, items);
    ASSERT_NE(read, nullptr);
    icalattach* path = icalattach_new_from_url("file:///home/u/plan.txt");
    icalproperty* attach = icalproperty_new_attach(path);
    // Attachments are counted by reference. The property holds a reference of its own, so the test
    // gives up the one it got when creating it, and the attachment is released with the component.
    icalattach_unref(path);
    // An X- parameter needs two steps: the constructor takes the value, and the name is set
    // afterwards. Once added, the parameter belongs to the property.
    icalparameter* mark = icalparameter_new_x("1");
    icalparameter_set_xname(mark, "X-VANTORELLE-ATTACHED");
    icalproperty_add_parameter(attach, mark);
    icalcomponent_add_property(read, attach);
    // The two marks have different effects. The attachment is a real property and is written, just
    // without its mark. The excluded date is known to the program only, so the property as a whole
    // is left out, and no EXDATE may appear.
    icalproperty* exclusion = icalproperty_new_exdate(icaltime_from_string("20250317T100000"));
    icalparameter* store = icalparameter_new_x("1");
    icalparameter_set_xname(store, "X-VANTORELLE-STORE");
    icalproperty_add_parameter(exclusion, store);
    icalcomponent_add_property(read, exclusion);

    // The item's own text has neither an ATTACH nor an EXDATE, so what the checks below find, or
    // do not find, comes from the two properties added here.
    const std::string merged = items.Merge(c_Odd, read, file);
    icalcomponent_free(read);
    EXPECT_EQ(merged.find("X-VANTORELLE"), std::string::npos);
    EXPECT_EQ(merged.find("EXDATE"), std::string::npos);
    EXPECT_NE(merged.find("ATTACH:file:///home/u/plan.txt"), std::string::npos);
}

namespace
{
// Two calendars of items of every kind the reader treats apart: zones,
// events, recurrence exceptions ahead of their masters, items without UID,
// values left out while reading, items the library does not read and a
// damaged item. Enough of them for many blocks on every thread.
std::string ManyItems()
{
    // Each calendar gets 300 items in turns of seven: 43 of each kind from 0 to 5 and 42 of the
    // last. Without the kinds the reader cannot use, 3 and 4, that leaves 214 in each calendar and
    // 428 in both, which the test that asks for more than 400 relies on.
    std::string text;
    for (int calendar = 0; calendar < 2; calendar++)
    {
        text += c_Header;
        text += "BEGIN:VTIMEZONE\r\nTZID:Zone" + std::to_string(calendar) +
                "\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\nTZOFFSETFROM:+0100\r\n"
                "TZOFFSETTO:+0100\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
        for (int i = 0; i < 300; i++)
        {
            // The calendar's number is part of the UID, so no UID occurs in both. The items of
            // kind 1 have none, and their text is the same in both calendars, which also puts
            // equal content without UID far apart in the file.
            const std::string uid = "c" + std::to_string(calendar) + "-" + std::to_string(i);
            switch (i % 7)
            {
            case 0:
                text += "BEGIN:VEVENT\r\nUID:" + uid + "\r\nRECURRENCE-ID:20250317T100000Z\r\n"
                        "DTSTART:20250317T120000Z\r\nSUMMARY:moved\r\nEND:VEVENT\r\n";
                break;
            case 1:
                text += "BEGIN:VEVENT\r\nDTSTART:20250310T100000Z\r\nSUMMARY:no uid " + std::to_string(i) +
                        "\r\nEND:VEVENT\r\n";
                break;
            case 2:
                text += "BEGIN:VTODO\r\nUID:" + uid + "\r\nRDATE:20250640,20250320T100000Z\r\n"
                        "DUE:20250312T100000Z\r\nEND:VTODO\r\n";
                break;
            case 3:
                text += "BEGIN:VTODO\r\nUID:" + uid + "\r\nBEGIN:\r\nEND\r\nSUMMARY:task\r\nEND:VTODO\r\n";
                break;
            case 4:
                // The NUL is added as a string of length 1, because inside the literal it would
                // end the text there. It makes the item damaged but leaves the file writable.
                text += "BEGIN:VEVENT\r\nUID:" + uid + "\r\nSUMMARY:x" + std::string(1, '\0') +
                        "\r\nEND:VEVENT\r\n";
                break;
            default:
                text += Event(uid.c_str(), "one");
            }
        }
        text += "END:VCALENDAR\r\n";
    }
    return text;
}

// Holds only strings, so two reads can be compared after their components and cuts are gone.
struct ReadOutcome
{
    std::vector<std::string> items; // each item's text and the line of its piece
    std::vector<std::string> faults;
    std::vector<std::string> warnings;
};

ReadOutcome ReadWith(const std::string& text, unsigned threads, const std::function<bool()>& quit = nullptr,
                     bool releaseTexts = false, bool copyItems = true)
{
    CCalendarFileText file;
    file.Parse(text, 0, 0, copyItems);
    // A second cut of the same text that is never read from. With releaseTexts the first one has
    // let go of an item's bytes by the time they are needed here, so the originals are taken from
    // this one.
    CCalendarFileText kept;
    kept.Parse(text);
    CCalendarItemText reader;
    ReadOutcome outcome;
    for (const CCalendarItemText::ReadItem& item :
         reader.ReadFile(file, outcome.warnings, quit, threads, releaseTexts))
    {
        // The digest is the text's, also when the text was let go.
        std::string original;
        for (size_t c = 0; c < file.m_Calendars.size(); c++)
        {
            for (size_t i = 0; i < file.m_Calendars[c].pieces.size(); i++)
            {
                // An item points to its piece inside the file's own arrays, so the address tells
                // its calendar and index. The same place in the other cut holds the same item,
                // since both were made from the same text. Those arrays must not be changed while
                // the items are in use.
                if (&file.m_Calendars[c].pieces[i] == item.piece)
                    original = kept.m_Calendars[c].pieces[i].Bytes();
            }
        }
        EXPECT_EQ(item.digest, CCalendarFileText::Digest(original));
        // Checks both directions: the text must be gone when releasing was asked for, and still be
        // there when it was not.
        EXPECT_EQ(item.piece->Bytes().empty(), releaseTexts);
        char* written = icalcomponent_as_ical_string_r(item.component);
        // The piece's line comes first in the string, so two items with the same content remain
        // different, and an item tied to the wrong piece is noticed.
        outcome.items.push_back(std::to_string(item.piece->line) + " " + written);
        icalmemory_free_buffer(written);
        icalcomponent_free(item.component);
    }
    for (const CCalendarFileText::Fault& fault : file.Faults())
        outcome.faults.push_back(std::to_string(fault.kind) + " " + std::to_string(fault.line) + " " + fault.name);
    return outcome;
}
} // namespace

TEST(CalendarItemText, ItemsReadOnSeveralThreadsComeBackAsReadOnOne)
{
    const std::string text = ManyItems();
    // The read on one thread is the measure for the others. The checks that follow make sure it
    // really contains the difficult kinds, because otherwise equal results would prove little.
    const ReadOutcome one = ReadWith(text, 1);
    // Every kind of outcome is there: items, exceptions handed over after
    // the rest of their calendar, values left out, unreadable and damaged
    // items.
    ASSERT_GT(one.items.size(), 400u);
    // Both calendars give the same number of items, so this index is the last item of the first
    // calendar: 213 if there are 428. Exceptions are handed over after the rest of their calendar,
    // so one must stand here, and another at the very end.
    EXPECT_NE(one.items[one.items.size() / 2 - 1].find("RECURRENCE-ID"), std::string::npos);
    EXPECT_EQ(one.items.back().find("RECURRENCE-ID") != std::string::npos, true);
    EXPECT_FALSE(one.warnings.empty());
    // Each fault string begins with its kind as a number and a blank. The blank is part of the
    // search, so a kind 1 would not also match 10 or 12.
    EXPECT_NE(std::find_if(one.faults.begin(), one.faults.end(),
                           [](const std::string& f)
                           { return f.rfind(std::to_string(CCalendarFileText::FAULT_NUL) + " ", 0) == 0; }),
              one.faults.end());
    // Also from a cut whose items point at their bytes in the text.
    const struct
    {
        unsigned threads;
        bool releaseTexts;
        bool copyItems;
    } reads[] = {{2, false, true}, {3, true, true}, {8, false, true}, {1, false, false}, {8, true, false}};
    // The settings are mixed rather than tried in all combinations. The fourth changes only how
    // the pieces hold their text, still on one thread, so if it alone fails, the threads are not
    // the cause.
    for (const auto& read : reads)
    {
        SCOPED_TRACE(testing::Message() << read.threads << " threads, release " << read.releaseTexts << ", copy "
                                        << read.copyItems);
        const ReadOutcome several = ReadWith(text, read.threads, nullptr, read.releaseTexts, read.copyItems);
        EXPECT_EQ(several.items, one.items);
        EXPECT_EQ(several.faults, one.faults);
        EXPECT_EQ(several.warnings, one.warnings);
    }
}

TEST(CalendarItemText, AReadStoppedOnSeveralThreadsHandsOutItemsInTheirOrder)
{
    const std::string text = ManyItems();
    const ReadOutcome whole = ReadWith(text, 1);
    // The counter is atomic because the quit function may be asked from several threads at once.
    // It says yes from the 101st call on, so reading has begun but is far from done. Which items
    // are finished by then may differ from run to run.
    std::atomic<int> asked{0};
    const ReadOutcome stopped = ReadWith(text, 4, [&asked] { return ++asked > 100; });
    // For this reason the test fixes no number of items, only that some are missing and that the
    // others are in order.
    EXPECT_LT(stopped.items.size(), whole.items.size());
    // What was handed out comes in the order of the whole read.
    size_t at = 0;
    // The position in the whole read only moves forward, so an item handed out too early or too
    // late runs it to the end and fails. Gaps are allowed. The strings begin with different line
    // numbers, so none can match in place of another.
    for (const std::string& item : stopped.items)
    {
        while (at < whole.items.size() && whole.items[at] != item)
            at++;
        ASSERT_LT(at, whole.items.size()) << item;
    }
}

namespace
{
// A property as the iCalendar library writes it, unfolded, without line end.
std::string LibraryLine(icalproperty* property)
{
    char* text = icalproperty_as_ical_string_r(property);
    // A property the library cannot write gives an empty string instead of a crash. Unfolding
    // matters because PropertyLine gives the line in one piece, while the library folds long ones.
    std::string line = text ? CCalendarFileText::Unfold(text, text + strlen(text)) : std::string();
    icalmemory_free_buffer(text);
    return line;
}

// The one item of a file that holds only it, read.
icalcomponent* ReadAlone(const std::string& raw, CCalendarFileText& file, CCalendarItemText& items)
{
    EXPECT_TRUE(file.Parse(std::string(c_Header) + raw + "END:VCALENDAR\r\n"));
    std::vector<std::string> warnings;
    // The header's three lines and the item make at least four pieces. With fewer there is no item
    // to read, and null is returned so that the caller's assertion fails instead of an access past
    // the end.
    return file.m_Calendars.empty() || file.m_Calendars[0].pieces.size() < 4
               ? nullptr
               : items.Read(file.m_Calendars[0].pieces[3], warnings);
}
} // namespace

TEST(CalendarItemText, PropertiesAreWrittenAsTheLibraryWritesThem)
{
    // Read from a file: the plain forms every item has and their neighbours
    // that only differ in a parameter, a value kind or a character.
    const char* const lines[] = {
        "DTSTART:20250310T100000Z",
        "DTSTART:20250310T100000",
        "DTSTART;TZID=Europe/Berlin:20250310T100000",
        "DTSTART;TZID=\"Pacific Time (US & Canada), Tijuana\":20250310T100000",
        "DTSTART;TZID=Zone with blanks:20250310T100000",
        "DTSTART;VALUE=DATE:20250310",
        "DTSTART;TZID=Europe/Berlin;VALUE=DATE:20250310",
        "DTEND;TZID=Europe/Berlin;X-P=1:20250310T110000",
        "DTEND;X-P=1:20250310T110000Z",
        "DUE:20251231T235960Z",
        "RECURRENCE-ID:20250310T100000Z",
        "RECURRENCE-ID;RANGE=THISANDFUTURE:20250310T100000Z",
        "CREATED:20250101T000000Z",
        "LAST-MODIFIED:20250101T000000Z",
        "DTSTAMP:20250101T000000Z",
        "DTSTAMP:20250101",
        "SUMMARY:Plain words",
        "SUMMARY:With\\, comma\\; semicolon\\n and a new line",
        "SUMMARY:Back\\\\slash",
        "SUMMARY:Only a comma\\, here",
        "SUMMARY:\"Quoted\"",
        "SUMMARY:caret^here",
        "SUMMARY;LANGUAGE=de:Hallo",
        "SUMMARY:",
        "DESCRIPTION:Üml äut ✓",
        "LOCATION:http://example.org/a:b",
        "UID:abc-1@example.org",
        "CATEGORIES:Sport",
        "CATEGORIES:Work,Plans",
        "CATEGORIES;LANGUAGE=en:Work",
        "SEQUENCE:3",
        "SEQUENCE:-1",
        "SEQUENCE;X-P=1:4",
        "PRIORITY:0",
        "PRIORITY:high",
        "X-SUMMARY:Not a summary",
        "GEO:37.386;-122.08",
        "DTEND;VALUE=DATE:20250311",
        "DUE;VALUE=DATE:20251231",
        "RECURRENCE-ID;VALUE=DATE:20250310",
        "LAST-MODIFIED;VALUE=DATE:20250101",
        "DTSTART;VALUE=DATE-TIME:20250310T100000Z",
        "DTSTART;VALUE=DATE;X-P=1:20250310",
        "DTSTART;X-P=1;VALUE=DATE:20250310",
        "DTSTART;VALUE=DATE:20250230",
        "DTSTART:20250310",
        "SUMMARY:Call with Ødegård",
        "SUMMARY:Colon: here",
        "SUMMARY:Upper \\N new line",
        "SUMMARY:Escaped \\t tab",
        "SUMMARY:A \\\\n that is no line break",
        "SUMMARY:Ends in a backslash\\\\",
        "LOCATION:Room 1\\; floor 2",
        "DESCRIPTION:Two\\nlines\\n\\nand a blank one",
        "DESCRIPTION:Lorem ipsum dolor sit amet\\, consectetur adipiscing elit — ü\r\n nïcödé text to "
        "force folding across multi-byte characters: ĀāĒēĪī\r\n ŌōŪū 日本語のテキスト. \\nSecond line.",
        "CATEGORIES:Work\\,Plans",
        "CATEGORIES:Semi\\;colon",
        "CATEGORIES:Back\\\\slash\\nline",
        "UID:with\\,comma@example.org",
    };
    for (const char* line : lines)
    {
        SCOPED_TRACE(line);
        const std::string text = std::string("BEGIN:VEVENT\r\n") + line + "\r\nEND:VEVENT\r\n";
        icalcomponent* component = icalparser_parse_string(text.c_str());
        ASSERT_NE(component, nullptr);
        // Goes through all properties because one line can give more than one:
        // CATEGORIES:Work,Plans comes back as two. They belong to the component and are freed with
        // it.
        for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_ANY_PROPERTY); p;
             p = icalcomponent_get_next_property(component, ICAL_ANY_PROPERTY))
            EXPECT_EQ(CCalendarItemText::PropertyLine(p), LibraryLine(p));
        icalcomponent_free(component);
    }

    // Made by a program: times that carry their zone without a parameter,
    // values whose text the library escapes, and text that is not UTF-8.
    icaltimezone* berlin = icaltimezone_get_builtin_timezone("Europe/Berlin");
    ASSERT_NE(berlin, nullptr);
    icaltimetype zoned = icaltime_from_string("20250310T100000");
    zoned.zone = berlin;
    icaltimetype utc = icaltime_from_string("20250310T090000Z");
    icaltimetype date = icaltime_from_string("20250310");
    // All of these belong to the test and are freed one by one in the loop at the end. The
    // library's own output is the expected value throughout, so the list needs no expected texts
    // and can be extended by adding a property.
    std::vector<icalproperty*> made = {
        icalproperty_new_dtstart(zoned),
        icalproperty_new_dtstart(utc),
        icalproperty_new_dtstart(date),
        icalproperty_new_dtend(zoned),
        icalproperty_new_dtstamp(utc),
        icalproperty_new_lastmodified(utc),
        icalproperty_new_summary("Tab\there"),
        icalproperty_new_summary("Line\nbreak"),
        icalproperty_new_summary("Semi;colon, comma"),
        icalproperty_new_summary("Comma, only"),
        icalproperty_new_summary("Caf\xE9"),
        icalproperty_new_summary("Control\x01"),
        icalproperty_new_summary(std::string(200, 'x').c_str()),
        icalproperty_new_description("Trailing blank "),
        icalproperty_new_sequence(2147483647),
        icalproperty_new_priority(9),
        icalproperty_new_dtend(date),
        icalproperty_new_due(date),
        icalproperty_new_recurrenceid(date),
        icalproperty_new_summary("Back\\slash; semi, comma\nline"),
        icalproperty_new_summary("CR\r\nLF"),
        icalproperty_new_summary("Quote \" and caret ^ and colon :"),
        icalproperty_new_description(("Ünïcödé " + std::string(40, 'x') + " 日本語のテキスト日本語のテキスト日本語のテキスト "
                                      "Ødegård, ĀāĒēĪīŌōŪū; \\ \n" + std::string(60, 'y') + "ü")
                                         .c_str()),
        icalproperty_new_categories("Work,Plans"),
        icalproperty_new_categories("Semi;colon"),
        icalproperty_new_categories("Back\\slash\nline"),
        icalproperty_new_location("Room 1, floor 2; west wing"),
    };
    // SUMMARY: takes 8 bytes, so the first wide character starts 68 bytes into the line at length
    // 60 and 75 bytes at length 67. In between, the limit of 75 bytes falls inside one of the wide
    // characters: after 74 bytes it splits the first one, which has three. Longer texts move them
    // behind the fold.
    for (int length = 60; length < 90; length++)
    {
        // Texts whose folds fall at every place of a multi-byte character.
        made.push_back(icalproperty_new_summary((std::string(static_cast<size_t>(length), 'a') + "日ü€😀 Zoë").c_str()));
        // Each comma is written with a backslash before it and takes two bytes, so 60 of them make
        // 120 and the fold comes in the middle of the run. Unfolding must not leave a gap between
        // a backslash and its comma.
        made.push_back(icalproperty_new_description((std::string(static_cast<size_t>(length), ',') + "\n").c_str()));
    }
    // From here on parameters and times are combined, also in ways that contradict each other: a
    // date with a zone, a UTC time with a TZID, and two TZIDs on one property. What matters is not
    // which form is right but that PropertyLine decides as the library does.
    icalproperty* dateWithValue = icalproperty_new_dtstart(date);
    icalproperty_add_parameter(dateWithValue, icalparameter_new_value(ICAL_VALUE_DATE));
    made.push_back(dateWithValue);
    icalproperty* dateWithZone = icalproperty_new_dtstart(date);
    icalproperty_add_parameter(dateWithZone, icalparameter_new_tzid("Europe/Berlin"));
    made.push_back(dateWithZone);
    icalproperty* withZone = icalproperty_new_dtstart(zoned);
    icalproperty_add_parameter(withZone, icalparameter_new_tzid("Europe/Berlin"));
    made.push_back(withZone);
    icalproperty* utcWithZone = icalproperty_new_dtstart(utc);
    icalproperty_add_parameter(utcWithZone, icalparameter_new_tzid("Europe/Berlin"));
    made.push_back(utcWithZone);
    icalproperty* twoZones = icalproperty_new_dtstart(zoned);
    icalproperty_add_parameter(twoZones, icalparameter_new_tzid("Europe/Berlin"));
    icalproperty_add_parameter(twoZones, icalparameter_new_tzid("Europe/Paris"));
    made.push_back(twoZones);
    for (icalproperty* p : made)
    {
        SCOPED_TRACE(LibraryLine(p));
        EXPECT_EQ(CCalendarItemText::PropertyLine(p), LibraryLine(p));
        icalproperty_free(p);
    }
}

TEST(CalendarItemText, AnEditIsFoundWhereverItLies)
{
    // Folded lines, a zone, a text with escapes: each edit, however small,
    // rewrites its own line and no other, and an item whose properties only
    // came back in another order keeps its bytes.
    const std::string raw = "BEGIN:VEVENT\r\n"
                            "UID:fold-1\r\n"
                            "DTSTAMP:20250101T000000Z\r\n"
                            "DTSTART;TZID=Europe/Berlin:20250310T100000\r\n"
                            "DTEND;TZID=Europe/Berlin:20250310T110000\r\n"
                            "SUMMARY:A summary long enough that the program that wrote it folded\r\n"
                            "  it in two\r\n"
                            "DESCRIPTION:First\\, then\\nsecond\r\n"
                            "SEQUENCE:2\r\n"
                            "PRIORITY:5\r\n"
                            "END:VEVENT\r\n";
    const auto first = [](icalcomponent* c, icalproperty_kind kind)
    { return icalcomponent_get_first_property(c, kind); };
    struct Case
    {
        const char* name;
        // Some edits replace a value through the property, others change the value or parameter
        // object in place. An edit of the second kind leaves the property itself the same object,
        // so it can be found only by comparing what it holds.
        std::function<void(icalcomponent*)> edit;
        // The lines of the item that the edit changes (read before the
        // edit) and the property whose new line takes their place.
        std::vector<std::string> removed;
        // Names the property whose new line is expected, or ICAL_NO_PROPERTY if the bytes must
        // stay. Each kind named in the table occurs once in the item, so the first property of the
        // kind is the edited one.
        icalproperty_kind changed;
    };
    const Case cases[] = {
        {"nothing", [](icalcomponent*) {}, {}, ICAL_NO_PROPERTY},
        {"nothing, in another order",
         [](icalcomponent* c)
         {
             // The properties are collected before any is removed, because removing while walking
             // would disturb the component's iterator. Adding them again from the back gives the
             // reverse order with the very same objects.
             std::vector<icalproperty*> all;
             for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_ANY_PROPERTY); p;
                  p = icalcomponent_get_next_property(c, ICAL_ANY_PROPERTY))
                 all.push_back(p);
             for (icalproperty* p : all)
                 icalcomponent_remove_property(c, p);
             for (auto p = all.rbegin(); p != all.rend(); ++p)
                 icalcomponent_add_property(c, *p);
         },
         {},
         ICAL_NO_PROPERTY},
        {"the same text set again",
         [&](icalcomponent* c)
         { icalproperty_set_description(first(c, ICAL_DESCRIPTION_PROPERTY), "First, then\nsecond"); },
         {},
         ICAL_NO_PROPERTY},
        {"another zone in place",
         [&](icalcomponent* c)
         {
             // Only the parameter changes here; the time in the value keeps its digits. Comparing
             // values alone would miss this edit.
             icalproperty* p = first(c, ICAL_DTSTART_PROPERTY);
             icalparameter_set_tzid(icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER), "Europe/London");
         },
         {"DTSTART;TZID=Europe/Berlin:20250310T100000"},
         ICAL_DTSTART_PROPERTY},
        {"one second later in place",
         [&](icalcomponent* c)
         {
             icalvalue* v = icalproperty_get_value(first(c, ICAL_DTEND_PROPERTY));
             // The time is fetched as a copy, so it has to be set again after the second is
             // changed.
             icaltimetype t = icalvalue_get_datetime(v);
             t.second = 1;
             icalvalue_set_datetime(v, t);
         },
         {"DTEND;TZID=Europe/Berlin:20250310T110000"},
         ICAL_DTEND_PROPERTY},
        {"a date instead of a date-time",
         [&](icalcomponent* c)
         {
             icalproperty* p = first(c, ICAL_DTEND_PROPERTY);
             icalproperty_set_dtend(p, icaltime_from_string("20250310"));
         },
         {"DTEND;TZID=Europe/Berlin:20250310T110000"},
         ICAL_DTEND_PROPERTY},
        {"a parameter added",
         [&](icalcomponent* c)
         { icalproperty_add_parameter(first(c, ICAL_SEQUENCE_PROPERTY), icalparameter_new_x("1")); },
         {"SEQUENCE:2"},
         ICAL_SEQUENCE_PROPERTY},
        {"the folded text, one letter less",
         [&](icalcomponent* c)
         {
             // The difference is the last letter, which lies behind the fold in the file. A
             // comparison that stopped at the first physical line would take the text as
             // unchanged.
             icalproperty_set_summary(first(c, ICAL_SUMMARY_PROPERTY),
                                      "A summary long enough that the program that wrote it folded it in tw");
         },
         {"SUMMARY:A summary long enough that the program that wrote it folded it in two"},
         ICAL_SUMMARY_PROPERTY},
        {"an escaped character",
         [&](icalcomponent* c)
         { icalproperty_set_description(first(c, ICAL_DESCRIPTION_PROPERTY), "First; then\nsecond"); },
         {"DESCRIPTION:First\\, then\\nsecond"},
         ICAL_DESCRIPTION_PROPERTY},
        {"a number",
         [&](icalcomponent* c) { icalproperty_set_priority(first(c, ICAL_PRIORITY_PROPERTY), 15); },
         {"PRIORITY:5"},
         ICAL_PRIORITY_PROPERTY},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCalendarFileText file;
        CCalendarItemText items;
        icalcomponent* read = ReadAlone(raw, file, items);
        ASSERT_NE(read, nullptr);
        c.edit(read);
        const std::string merged = items.Merge(raw, read, file);
        std::vector<std::string> added;
        // The expected line is made by the library from the edited property, so it must be taken
        // before the component is freed.
        if (c.changed != ICAL_NO_PROPERTY)
            added.push_back(LibraryLine(icalcomponent_get_first_property(read, c.changed)));
        icalcomponent_free(read);

        // When no line should change, the whole text has to be the same, which also covers the
        // order of the lines. The case with reversed properties ends here.
        if (c.removed.empty())
        {
            EXPECT_EQ(merged, raw);
            continue;
        }
        // RemovedLines takes the lines it finds again out of `after`, so the call has to come
        // before the second check. What is left then is what the edit added.
        std::vector<std::string> after = Lines(merged);
        EXPECT_EQ(RemovedLines(raw, after), c.removed);
        EXPECT_EQ(after, added);
        // The lines the edit left keep their bytes, the folded one too.
        if (c.changed != ICAL_SUMMARY_PROPERTY)
        {
            // There are two blanks after the line end: the first belongs to the fold and the
            // second to the text. The search needs the old fold at its old place, so a line
            // written anew and folded elsewhere would fail.
            EXPECT_NE(merged.find("folded\r\n  it in two\r\n"), std::string::npos);
        }
    }
}
