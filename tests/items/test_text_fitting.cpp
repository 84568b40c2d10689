// Text fitting with a text element whose glyphs are all 10 x 12 pixels:
// wrapping, the ellipsis, the line limit, list and quote formatting, links,
// and texts long enough that a recursive chain would break the stack.

#include "ItemTestSupport.h"

#include "../skin/SkinTestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct FitCase
{
    const char* name;
    const wchar_t* text;
    int lines;
    int width;
    const wchar_t* runs; // DescribeRuns of the result
    wxSize size;
};

class Fitting : public ::testing::TestWithParam<FitCase>
{
protected:
    FixedTextElement m_Element{"font"};
};

TEST_P(Fitting, FitsRuns)
{
    const FitCase& c = GetParam();
    FittedText* first = nullptr;
    CLinkArray links;
    const wxSize size = CItem::FitMultilineString(c.text, c.lines, &m_Element, c.width, 0, 0, &first, links);
    EXPECT_EQ(wxString(c.runs), DescribeRuns(first)) << c.name;
    EXPECT_EQ(c.size, size) << c.name;
    CItem::DeleteFittedText(first, links);
}

INSTANTIATE_TEST_SUITE_P(
    Text, Fitting,
    ::testing::Values(
        FitCase{"fits", L"hello", 0, 100, L"hello@0,0/", wxSize(50, 12)},
        FitCase{"wraps at the last blank", L"hello world foo", 0, 100, L"hello@0,0/|world foo@0,12/",
                wxSize(90, 24)},
        FitCase{"breaks a word that has no blank", L"abcdefghijklmno", 0, 100, L"abcdefghij@0,0/|klmno@0,12/",
                wxSize(100, 24)},
        FitCase{"a blank right after the cut is dropped", L"abcdefghij klm", 0, 100,
                L"abcdefghij@0,0/|klm@0,12/", wxSize(100, 24)},
        FitCase{"one line ends with the ellipsis", L"hello world foo", 1, 100, L"hello w...@0,0/",
                wxSize(100, 12)},
        FitCase{"too narrow for anything but the ellipsis", L"hello", 1, 30, L"...@0,0/", wxSize(30, 12)},
        FitCase{"the line limit drops the rest", L"one\ntwo\nthree\nfour", 2, 100, L"one@0,0/|two@0,12/",
                wxSize(30, 24)},
        // The last allowed line fits, but a line made by wrapping an
        // earlier one would follow it: it goes too.
        FitCase{"wrapped lines beyond the limit go", L"aaaa bbbb\nlast", 2, 50, L"aaaa@0,0/|bbbb@0,12/",
                wxSize(40, 24)},
        FitCase{"an empty line keeps its height", L"a\n\nb", 0, 100, L"a@0,0/| @0,12/|b@0,24/", wxSize(10, 36)},
        FitCase{"tabs, carriage returns and written line breaks", L"a\tb\r\\nc", 0, 100, L"a    b@0,0/|c@0,12/",
                wxSize(60, 24)},
        FitCase{"numbered lists", L"#one\n##two\n##three\n#four\nplain\n#again", 0, 200,
                L"1.one@0,0/|1.two@12,12/|2.three@12,24/|2.four@0,36/|plain@0,48/|1.again@0,60/",
                wxSize(82, 72)},
        FitCase{"bullets", L"*a\n**b", 0, 100, L"\u25AAa@0,0/|\u25ABb@12,12/", wxSize(32, 24)},
        FitCase{"quotes", L">  said\n>>twice", 0, 100, L"said@12,0/|twice@24,12/", wxSize(74, 24)},
        FitCase{"inline link with a shown text", L"see [[http://x.org][the page]] now", 0, 300,
                L"see @0,0|the page@40,0| now@120,0/", wxSize(160, 12)},
        FitCase{"inline link without a shown text", L"[[file.txt]]!", 0, 300, L"file.txt@0,0|!@80,0/",
                wxSize(90, 12)},
        FitCase{"an inline link left open stays text", L"a [[b c", 0, 300, L"a [[b c@0,0/", wxSize(70, 12)},
        FitCase{"brackets inside an inline link", L"[[a[]]b][c]]", 0, 300, L"c@0,0/", wxSize(10, 12)},
        FitCase{"a web address takes a comma, not the blank", L"go http://a.b/c, then", 0, 300,
                L"go @0,0|http://a.b/c,@30,0| then@160,0/", wxSize(210, 12)},
        FitCase{"a mail address", L"mail me@x.org now", 0, 300, L"mail @0,0|me@x.org@50,0| now@130,0/",
                wxSize(170, 12)},
        FitCase{"no dot, no mail link", L"a@b c", 0, 300, L"a@b c@0,0/", wxSize(50, 12)},
        // Wrapping leaves empty rests of cut runs at the line ends and
        // starts; they take no room beside other runs.
        FitCase{"a line that starts with a link after a wrap", L"aaaa [[x][bbbb]] cc", 0, 50,
                L"aaaa@0,0/|@0,12|bbbb@0,12|@40,12/|cc@0,24/", wxSize(40, 36)},
        FitCase{"a wrapped link keeps its link on both lines", L"[[x][aaaa bbbb]]", 0, 50,
                L"aaaa@0,0/|bbbb@0,12/", wxSize(40, 24)}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::to_string(info.index); });

TEST(FittingLinks, TargetsAndHits)
{
    FixedTextElement element("font");
    FittedText* first = nullptr;
    CLinkArray links;
    CItem::FitMultilineString(L"see [[http://x.org][the page]] or first.last@host and a@b, x://y", 0, &element,
                              1000, 0, 0, &first, links);
    ASSERT_EQ(3u, links.size());
    EXPECT_EQ("http://x.org", links[0]->m_Target);
    EXPECT_EQ(LINK_NORMAL, links[0]->m_State);
    // A dot in the local part is enough.
    EXPECT_EQ("mailto:first.last@host", links[1]->m_Target);
    EXPECT_EQ("x://y", links[2]->m_Target);

    // Hit tests are in the text's own coordinates: "see " is 40 wide.
    class Probe : public CItem
    {
    public:
        Probe() : CItem(nullptr, nullptr) {}
        CItem* Duplicate() const override { return nullptr; }
        wxRect Draw(wxBitmap&) override { return wxRect(); }
    } probe;
    EXPECT_EQ(links[0], probe.LinkHitTest(wxPoint(45, 5), first));
    EXPECT_EQ(links[0], probe.LinkHitTest(wxPoint(119, 11), first));
    EXPECT_EQ(nullptr, probe.LinkHitTest(wxPoint(10, 5), first));
    EXPECT_EQ(nullptr, probe.LinkHitTest(wxPoint(45, 12), first));

    // A wrapped link: both halves carry it.
    FittedText* wrapped = nullptr;
    CLinkArray wrappedLinks;
    CItem::FitMultilineString(L"[[x][aaaa bbbb]]", 0, &element, 50, 0, 0, &wrapped, wrappedLinks);
    ASSERT_EQ(1u, wrappedLinks.size());
    EXPECT_EQ(wrappedLinks[0], wrapped->m_Link);
    EXPECT_EQ(wrappedLinks[0], wrapped->m_Next->m_Link);

    CItem::DeleteFittedText(first, links);
    CItem::DeleteFittedText(wrapped, wrappedLinks);
    EXPECT_TRUE(links.empty());
    EXPECT_EQ(nullptr, first);
}

TEST(FittingIndents, HangingIndentAndFirstLineOffset)
{
    FixedTextElement element("font");
    FittedText* first = nullptr;
    CLinkArray links;
    // Positive: the first line moves right; the width stays the line's.
    wxSize size = CItem::FitMultilineString(L"aaa bbb ccc", 0, &element, 80, 0, 20, &first, links);
    EXPECT_EQ(L"aaa@20,0/|bbb ccc@0,12/", DescribeRuns(first));
    EXPECT_EQ(wxSize(70, 24), size);
    CItem::DeleteFittedText(first, links);
    // Negative: every later line moves right.
    size = CItem::FitMultilineString(L"aaa bbb ccc", 0, &element, 80, 0, -20, &first, links);
    EXPECT_EQ(L"aaa bbb@0,0/|ccc@20,12/", DescribeRuns(first));
    CItem::DeleteFittedText(first, links);
    // The first-line offset narrows the first line only.
    size = CItem::FitMultilineString(L"aaa bbb ccc", 0, &element, 80, 30, 0, &first, links);
    EXPECT_EQ(L"aaa@30,0/|bbb ccc@0,12/", DescribeRuns(first));
    CItem::DeleteFittedText(first, links);
}

TEST(FittingFormatting, DisabledFormattingShowsTheTextAsWritten)
{
    FakeCoreServices core;
    SetCoreServices(&core);
    {
        TestSettings settings(core);
        settings.Model().m_DisableTextFormatting.Set(wxEmptyString, wxEmptyString, true);
        FixedTextElement element("font");
        FittedText* first = nullptr;
        CLinkArray links;
        CItem::FitMultilineString(L"#one [[x]] http://a.b\n*two", 0, &element, 1000, 0, 0, &first, links);
        EXPECT_EQ(L"#one [[x]] http://a.b@0,0/|*two@0,12/", DescribeRuns(first));
        EXPECT_TRUE(links.empty());
        CItem::DeleteFittedText(first, links);
    }
    SetCoreServices(nullptr);
}

TEST(FittingMeasurements, HalvingMeasuresFewTexts)
{
    FixedTextElement element("font", 7, 12);
    wxString text;
    while (text.length() < 2000)
        text += "lorem ipsum dolor sit amet ";
    wxString whole = text;
    wxString part = text;
    const wxSize size = CItem::FindStringLength(whole, part, &element, 300);
    EXPECT_EQ(42u, part.length());
    EXPECT_EQ(wxSize(294, 12), size);
    EXPECT_LT(element.m_Measurements, 30) << "a halving search measures O(log n) texts";

    element.m_Measurements = 0;
    FittedText* first = nullptr;
    CLinkArray links;
    const wxSize fitted = CItem::FitMultilineString(text, 0, &element, 300, 0, 0, &first, links);
    int lines = 0;
    for (FittedText* run = first; run; run = run->m_Next)
        lines += run->m_LineEnd ? 1 : 0;
    EXPECT_EQ(lines * 12, fitted.y);
    EXPECT_LT(element.m_Measurements, lines * 25);
    CItem::DeleteFittedText(first, links);

    // Nothing to fit: no width or no text.
    wxString empty;
    wxString none;
    EXPECT_EQ(wxSize(0, 12), CItem::FindStringLength(empty, none, &element, 300));
    wxString some = "abc";
    wxString copy = some;
    EXPECT_EQ(wxSize(0, 12), CItem::FindStringLength(some, copy, &element, 0));
    EXPECT_TRUE(copy.empty());
}

TEST(FittingLongTexts, ChainsAreCopiedAndReleasedWithoutRecursion)
{
    FixedTextElement element("font", 1, 1);
    // Half a million lines (and the empty one after the last line break): a
    // chain released by recursion would need far more stack than a thread
    // has.
    wxString lines;
    lines.reserve(1000000);
    for (int i = 0; i < 500000; i++)
        lines += "a\n";
    FittedText* first = nullptr;
    CLinkArray links;
    const wxSize size = CItem::FitMultilineString(lines, 0, &element, 100, 0, 0, &first, links);
    EXPECT_EQ(wxSize(1, 500001), size);
    FittedText* copy = FittedText::CopyChain(first, links, links);
    size_t count = 0;
    for (FittedText* run = copy; run; run = run->m_Next)
        count++;
    EXPECT_EQ(500001u, count);
    delete copy;
    CItem::DeleteFittedText(first, links);

    // One line of a megabyte wraps into short lines at a cost per line.
    wxString line(L'x', 1000000);
    const wxSize wide = CItem::FitMultilineString(line, 0, &element, 50, 0, 0, &first, links);
    EXPECT_EQ(wxSize(50, 20000), wide);
    size_t characters = 0;
    for (FittedText* run = first; run; run = run->m_Next)
        characters += run->m_Text.length();
    EXPECT_EQ(1000000u, characters);
    CItem::DeleteFittedText(first, links);
}

TEST(FittedTextRuns, SplitAndCopy)
{
    LinkItem link{"http://a"};
    FittedText* run = new FittedText();
    run->m_Text = "abcdef";
    run->m_Position = wxPoint(3, 4);
    run->m_Indent = 7;
    run->m_Link = &link;
    run->m_LineEnd = true;
    run->Split(2);
    EXPECT_EQ("ab", run->m_Text);
    EXPECT_FALSE(run->m_LineEnd);
    ASSERT_NE(nullptr, run->m_Next);
    EXPECT_EQ("cdef", run->m_Next->m_Text);
    EXPECT_TRUE(run->m_Next->m_LineEnd);
    EXPECT_EQ(&link, run->m_Next->m_Link);
    EXPECT_EQ(7, run->m_Next->m_Indent);
    EXPECT_EQ(wxPoint(3, 4), run->m_Next->m_Position);

    // A copy with links of its own points at them by index.
    LinkItem other{"http://b"};
    FittedText* copy = FittedText::CopyChain(run, CLinkArray{&link}, CLinkArray{&other});
    EXPECT_EQ(&other, copy->m_Link);
    EXPECT_EQ(&other, copy->m_Next->m_Link);
    EXPECT_EQ(&link, run->m_Link);
    delete copy;
    delete run;
}

TEST(DrawingText, SeveralRunsAreLinesOfOneBlockAlignedInTheRectangle)
{
    // "one " and the link "two" make a line 70 wide, "three" one 50 wide;
    // together a block of 70 x 24. Each line lies within the block by the
    // alignment's column, and each run is drawn from its own corner.
    struct Case
    {
        eAlign align;
        wxPoint one, two, three;
    };
    const Case cases[] = {
        {ALIGN_TOP_LEFT, {100, 200}, {140, 200}, {100, 212}},
        {ALIGN_CENTER, {215, 213}, {255, 213}, {225, 225}},
        {ALIGN_BOTTOM_RIGHT, {330, 226}, {370, 226}, {350, 238}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(CUtil::CreateAlign(c.align).ToStdString());
        FixedTextElement element("font");
        FittedText* first = nullptr;
        CLinkArray links;
        CItem::FitMultilineString(L"one [[u][two]]\nthree", 0, &element, 1000, 0, 0, &first, links);
        links[0]->m_State = LINK_PRESSED;
        AppearanceItem appearance;
        appearance.align = c.align;
        wxBitmap target;
        const wxRect box(100, 200, 300, 50);
        const wxRect drawn = CItem::DrawMultilineText(nullptr, first, target, &element, box, &appearance, false);
        ASSERT_EQ(3u, element.m_Drawn.size());
        EXPECT_EQ("one ", element.m_Drawn[0].m_Text);
        EXPECT_EQ(ALIGN_TOP_LEFT, element.m_Drawn[0].m_Align);
        EXPECT_EQ(LINK_NONE, element.m_Drawn[0].m_State);
        EXPECT_EQ(c.one, element.m_Drawn[0].m_Rect.GetPosition());
        EXPECT_EQ(c.two, element.m_Drawn[1].m_Rect.GetPosition());
        EXPECT_EQ(LINK_PRESSED, element.m_Drawn[1].m_State);
        EXPECT_EQ(c.three, element.m_Drawn[2].m_Rect.GetPosition());
        EXPECT_EQ(wxRect(c.one, wxSize(70, 24)), drawn);
        // The link is found where it is drawn.
        EXPECT_EQ(links[0], CItem::LinkAt(c.two + wxPoint(5, 5), first, box, c.align));
        EXPECT_EQ(nullptr, CItem::LinkAt(c.one + wxPoint(5, 5), first, box, c.align));
        // The caller's record keeps its alignment.
        EXPECT_EQ(c.align, appearance.align);
        CItem::DeleteFittedText(first, links);
    }

    AppearanceItem appearance;
    wxBitmap target;
    // One run keeps the alignment; no appearance draws nothing.
    FixedTextElement single("font");
    FittedText* one = nullptr;
    CLinkArray none;
    CItem::FitMultilineString(L"x", 0, &single, 100, 0, 0, &one, none);
    appearance.align = ALIGN_BOTTOM_RIGHT;
    CItem::DrawMultilineText(nullptr, one, target, &single, wxRect(0, 0, 50, 50), &appearance, false);
    EXPECT_EQ(ALIGN_BOTTOM_RIGHT, single.m_Drawn[0].m_Align);
    EXPECT_EQ(wxRect(5, 6, 0, 0),
              CItem::DrawMultilineText(nullptr, one, target, &single, wxRect(5, 6, 50, 50), nullptr, false));
    CItem::DeleteFittedText(one, none);
}
} // namespace
