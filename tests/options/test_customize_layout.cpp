// The editor field layout text: the reader never refuses a text, the writer
// emits one pair per field.
#include "DialogCustomize.h"

#include <gtest/gtest.h>

namespace
{
// The map as "name=page" pairs sorted by name, for readable comparisons.
std::string Dump(const CIndexMap& map)
{
    std::vector<std::string> pairs;
    for (const auto& entry : map)
        pairs.push_back(std::string(entry.first.utf8_str()) + "=" + std::to_string(entry.second));
    std::sort(pairs.begin(), pairs.end());
    std::string text;
    for (const std::string& pair : pairs)
        text += pair + " ";
    return text;
}

// The page of a field, -100 when the map lacks it.
int Page(const CIndexMap& map, const char* field)
{
    const auto found = map.find(field);
    return found == map.end() ? -100 : found->second;
}

const std::string c_Defaults = "Alarms=1 Attachment=1 Description=0 Location=1 Priority=1 Progress=1 "
                               "Sensitivity=1 StartEnd=0 Status=1 Summary=0 Url=1 ";
} // namespace

TEST(CustomizeLayout, ReadingNeverRefusesAText)
{
    struct Case
    {
        const char* text;
        const char* changed; // the pairs that differ from the defaults, sorted
    };
    const Case cases[] = {
        {"", ""},
        {"Location;0;", "Location=0 "},
        // An odd item count: the last name has no page and is ignored.
        {"Location;0;Url", "Location=0 "},
        // Empty items are dropped before pairing.
        {"Location;;0;", "Location=0 "},
        {"Alarms;-5;", "Alarms=0 "},
        {"Alarms;7;", "Alarms=7 "},
        {"Alarms; 2x;", "Alarms=2 "},
        {"Alarms;x;", "Alarms=0 "},
        {"Alarms;+1;Summary;1;", "Summary=1 "},
        // Names are compared with case; unknown ones are carried.
        {"summary;1;Extra;3;", "Extra=3 summary=1 "},
        {"Progress;0;", "Progress=0 "},
    };
    for (const Case& c : cases)
    {
        CIndexMap expected;
        CDialogCustomize::SetDefaults(expected);
        const CIndexMap read = CDialogCustomize::StringToMap(c.text);
        // Every default field not named in changed keeps its default.
        std::string differing;
        std::vector<std::string> pairs;
        for (const auto& entry : read)
        {
            const auto def = expected.find(entry.first);
            if (def == expected.end() || def->second != entry.second)
                pairs.push_back(std::string(entry.first.utf8_str()) + "=" + std::to_string(entry.second));
        }
        std::sort(pairs.begin(), pairs.end());
        for (const std::string& pair : pairs)
            differing += pair + " ";
        EXPECT_EQ(differing, c.changed) << c.text;
        for (const auto& def : expected)
            EXPECT_NE(read.find(def.first), read.end()) << c.text << " lost " << def.first;
    }
}

TEST(CustomizeLayout, DefaultsPutThreeFieldsOnTheMainPanel)
{
    EXPECT_EQ(Dump(CDialogCustomize::StringToMap(wxEmptyString)), c_Defaults);
}

TEST(CustomizeLayout, WrittenTextReadsBackToTheSameMap)
{
    CIndexMap map;
    map["Summary"] = 1;
    map["Alarms"] = 0;
    map["Status"] = 2;
    const wxString text = CDialogCustomize::MapToString(map);
    EXPECT_TRUE(text.EndsWith(";"));
    // One pair per entry, each "name;page;".
    EXPECT_EQ(text.Freq(';'), 6);
    EXPECT_NE(text.Find("Summary;1;"), wxNOT_FOUND);
    EXPECT_NE(text.Find("Status;2;"), wxNOT_FOUND);
    const CIndexMap read = CDialogCustomize::StringToMap(text);
    EXPECT_EQ(Page(read, "Summary"), 1);
    EXPECT_EQ(Page(read, "Alarms"), 0);
    EXPECT_EQ(Page(read, "Status"), 2);
    EXPECT_EQ(CDialogCustomize::MapToString(CIndexMap()), wxString());
}
