// The "month" and "year" tags of a skin window.
#include "CapturedLog.h"
#include "ItemMonth.h"
#include "ItemYear.h"
#include "SkinXMLMonth.h"
#include "SkinXMLWindowFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Tag turns a piece of window body into the XML node of its first item. The tests hand that node,
// with m_Skin and m_Window of the base fixture, to the static readers, which return a new item or
// null.
class SkinXMLMonth : public SkinXMLWindowFixture
{
protected:
    // The first item tag of a window "Main" whose body is given (a skin
    // without elements).
    wxXmlNode* Tag(const std::string& body) { return LoadWindow("", body, false); }
};

TEST_F(SkinXMLMonth, MonthAttributes)
{
    struct Case
    {
        const char* m_Tag;
        const char* m_Property;
        const char* m_Value;
    };
    // Attributes left out show their defaults, such as color. An abbreviate of "3" turns the flag
    // on while "1+1" leaves it off, a year's showmonth keeps its sign as text, and align "center"
    // comes back in capitals.
    const Case cases[] = {
        {"<month element=\"f\"/>", "align", "BOTTOM-RIGHT"},
        {"<month element=\"f\"/>", "color", "255,255,255,255"},
        {"<month element=\"f\"/>", "showmonth", "0"},
        {"<month element=\"f\" abbreviate=\"1+1\"/>", "abbreviate", "0"},
        {"<month element=\"f\" abbreviate=\"3\"/>", "abbreviate", "1"},
        {"<month element=\"f\" effect=\"SHADOW\" effectoffset=\"2,3\"/>", "effectoffset", "2,3"},
        {"<year element=\"f\" showmonth=\"+1\" align=\"center\"/>", "align", "CENTER"},
        {"<year element=\"f\" showmonth=\"+1\"/>", "showmonth", "+1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Tag);
        wxXmlNode* node = Tag(c.m_Tag);
        // The tag name picks the reader, so months and years share one table. The unique_ptr owns
        // the item and frees it before the next case loads another window.
        std::unique_ptr<CItem> item(node->GetName() == "month"
                                        ? CSkinXMLMonth::ReadMonth(m_Skin.get(), m_Window.get(), node)
                                        : CSkinXMLMonth::ReadYear(m_Skin.get(), m_Window.get(), node));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->Get(c.m_Property), c.m_Value);
    }
}

TEST_F(SkinXMLMonth, WithoutAnElementTheItemIsLeftOut)
{
    // The log has to exist before the readers run, since their messages are looked up in it
    // afterwards.
    CapturedLog log;
    wxXmlNode* month = Tag("<month id=\"m\"/>");
    EXPECT_EQ(CSkinXMLMonth::ReadMonth(m_Skin.get(), m_Window.get(), month), nullptr);
    EXPECT_TRUE(log.Contains("The month with id \"m\" doesn't have an element."));
    wxXmlNode* year = Tag("<year id=\"y\"/>");
    EXPECT_EQ(CSkinXMLMonth::ReadYear(m_Skin.get(), m_Window.get(), year), nullptr);
    EXPECT_TRUE(log.Contains("The year with id \"y\" doesn't have an element."));
}
} // namespace
