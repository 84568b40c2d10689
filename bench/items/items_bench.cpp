// Text fitting of a long description with a real font, and the layout of a
// window of 200 items beside one full-canvas alpha blit of the same size.
// Counters: "measured" is how many texts the fitting asked the font for,
// "drawn" how many of them the font had to measure on its context (the
// others it remembered).
#include "ItemTestSupport.h"

#include "ElementBitmap.h"
#include "ElementFont.h"
#include "ImageTools.h"
#include "ItemButton.h"
#include "ItemImage.h"
#include "ItemText.h"
#include "ItemTime.h"

#include <wx/app.h>

#include <benchmark/benchmark.h>

#include <set>

namespace
{
// A font that counts what it is asked to measure, and what it cannot have
// remembered because it never saw the text before.
class CountingFont : public CElementFont
{
public:
    explicit CountingFont(const wxString& id) : CElementFont(id)
    {
        Set("face", "Liberation Sans");
        Set("size", "10");
    }
    // Each call counts as a request, but only a text not yet in m_Seen counts as measured. The
    // appearance is not part of that key, so one text asked for with two appearances is counted
    // once.
    wxSize CalculateTextSize(const wxString& text, AppearanceItem* appearance) override
    {
        m_Requests++;
        if (m_Seen.insert(text).second)
            m_Measured++;
        return CElementFont::CalculateTextSize(text, appearance);
    }
    long m_Requests = 0;
    long m_Measured = 0;
    // Stays filled when the two counters are reset, so a text seen earlier with this font is not
    // counted as measured again.
    std::set<wxString> m_Seen;
};

// A 2,000-character description with list, bullet and quote lines, inline
// links, web and mail addresses.
wxString Description()
{
    const wxString blocks[] = {
        "Planning meeting for the [[https://example.org/agenda][quarterly agenda]] with the whole team in the "
        "large room on the second floor.\n",
        "# Budget review and the numbers from last quarter\n",
        "## Travel costs, see https://wiki.example.org/travel?year=2024&team=7, for details\n",
        "## Equipment\n",
        "* Questions go to alice.smith@example.org before Friday\n",
        "** Slides are in the shared folder\n",
        "> Please read the minutes of the last meeting before you come, they are long but worth it.\n",
        "Bring your laptop; the projector in the room has been replaced and needs the new adapter.\n",
    };
    wxString text;
    // Goes through the blocks in turn until 2000 characters are reached. The last block may
    // overshoot, and the cut below brings the length to exactly 2000, possibly in the middle of a
    // line.
    for (size_t i = 0; text.length() < 2000; i++)
        text += blocks[i % (sizeof(blocks) / sizeof(blocks[0]))];
    return text.Left(2000);
}

// With remembered set, one font serves all iterations, so only the first fit meets unseen texts
// and the "drawn" average sinks as iterations grow: 50 new texts over 1000 fits give 0.05.
// Otherwise every fit starts with a new font.
void FitDescription(benchmark::State& state, bool remembered)
{
    const wxString text = Description();
    std::unique_ptr<CountingFont> font(new CountingFont("font"));
    long requests = 0;
    long measured = 0;
    long fits = 0;
    wxSize size;
    for (auto _ : state)
    {
        if (!remembered)
        {
            // Replacing the font, including the destruction of the old one, is kept out of the
            // measured time.
            state.PauseTiming();
            font.reset(new CountingFont("font"));
            state.ResumeTiming();
        }
        // The counters are cleared before every fit and added to the totals after it, which works
        // the same whether or not the font has just been replaced.
        font->m_Requests = 0;
        font->m_Measured = 0;
        FittedText* first = nullptr;
        CLinkArray links;
        size = CItem::FitMultilineString(text, 0, font.get(), 300, 0, 0, &first, links);
        // The pieces and links produced by the fit are released in every round, so this cost is
        // part of the measured time.
        CItem::DeleteFittedText(first, links);
        requests += font->m_Requests;
        measured += font->m_Measured;
        fits++;
    }
    // The counter names differ from the fields: "measured" reports m_Requests, "drawn" reports
    // m_Measured.
    state.counters["measured"] = static_cast<double>(requests) / fits;
    state.counters["drawn"] = static_cast<double>(measured) / fits;
    // Derived from the height of the last fit; the text and the width are the same in every round.
    state.counters["lines"] = size.y / font->GetHeight();
}

void FitDescriptionFresh(benchmark::State& state)
{
    FitDescription(state, false);
}
BENCHMARK(FitDescriptionFresh)->Unit(benchmark::kMicrosecond);

void FitDescriptionRemembered(benchmark::State& state)
{
    FitDescription(state, true);
}
BENCHMARK(FitDescriptionRemembered)->Unit(benchmark::kMicrosecond);

// The caller receives a new bitmap and has to see to its release, as FullCanvasAlphaBlit does with
// a unique_ptr. The grey is given unmultiplied: level 120 at alpha 200 becomes about 94 after the
// premultiplication.
wxBitmap* Solid(int width, int height, int level)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), level, level, level);
    // Creates the alpha channel; without it GetAlpha would return null and the memset below would
    // have nowhere to write.
    image.SetAlpha();
    memset(image.GetAlpha(), 200, width * height);
    wxBitmap* bitmap = new wxBitmap(image, 32);
    CImageTools::PreMultiplyAlpha(*bitmap);
    return bitmap;
}

// Shared by the window's substitutes, the layouts and the canvases, so that the layout and the
// full-canvas blit are measured at the same size.
const int c_Width = 800;
const int c_Height = 600;

// A window of 200 items: 80 texts (labels and wrapped paragraphs), 60
// images, 40 buttons and 20 clocks, placed in rows and partly relative to
// each other.
class Window200
{
public:
    // Fills the skin with the font, the picture and the button first, because the items made
    // afterwards refer to these elements by name.
    Window200()
    {
        m_Font = new CountingFont("font");
        m_Env.m_Skin.AddElement(m_Font, true);
        CElementBitmap* picture = new CElementBitmap("picture");
        picture->SetBitmap(Solid(32, 32, 120), 0);
        m_Env.m_Skin.AddElement(picture, true);
        CElementBitmap* button = new CElementBitmap("button");
        // Frames 1 to 3 get the grey levels 60, 120 and 180, which makes them distinguishable.
        for (int frame = 1; frame <= 3; frame++)
            button->SetBitmap(Solid(24, 16, 60 * frame), frame);
        m_Env.m_Skin.AddElement(button, true);
        m_Env.m_Window.SetSubstitute("WIDTH", wxString::Format("%i", c_Width));
        m_Env.m_Window.SetSubstitute("HEIGHT", wxString::Format("%i", c_Height));

        const wxString paragraph = "Events of the coming week, wrapped into the width of the column: "
                                   "meetings, birthdays and the reminders that go with them.";
        for (int i = 0; i < 200; i++)
        {
            // Four items to a row give 50 rows.
            const int column = i % 4;
            const int row = i / 4;
            CItem* item = nullptr;
            // The remainders set the mix. Of every ten items, 0, 1, 5 and 6 are texts, 2 and 7
            // stretched images, 3 and 8 buttons, 4 a clock and 9 a plain image. Over 200 items
            // that makes 80, 40, 40, 20 and 20.
            if (i % 5 < 2)
            {
                CItemText* text = new CItemText(&m_Env.m_Skin, &m_Env.m_Window);
                text->Set("element", "font");
                // Only every tenth item carries the paragraph, so 20 texts wrap and the other 60
                // are short labels, each with its own number and thus a distinct text for the
                // font.
                text->Set("text", i % 10 == 0 ? paragraph : wxString::Format("Label number %i", i));
                // With WIDTH substituted as 800 the expression comes to 190, a quarter of the
                // window less a gap.
                text->Set("w", "#WIDTH#/4-10");
                text->Set("lines", i % 10 == 0 ? "3" : "1");
                item = text;
            }
            else if (i % 5 == 2)
            {
                CItemImage* image = new CItemImage(&m_Env.m_Skin, &m_Env.m_Window);
                image->Set("element", "picture");
                image->Set("scaling", "STRETCH");
                image->Set("margins", "4,4,4,4");
                image->Set("w", "40");
                item = image;
            }
            else if (i % 5 == 3)
            {
                CItemButton* button = new CItemButton(&m_Env.m_Skin, &m_Env.m_Window);
                button->Set("element", "button");
                button->Set("action", "Global_Toggle('#ID#')");
                item = button;
            }
            else if (i % 10 == 4)
            {
                CItemTime* clock = new CItemTime(&m_Env.m_Skin, &m_Env.m_Window);
                clock->Set("element", "font");
                clock->SetFormat("%H:%M:%S");
                clock->Set("w", "50");
                item = clock;
            }
            else
            {
                CItemImage* image = new CItemImage(&m_Env.m_Skin, &m_Env.m_Window);
                image->Set("element", "picture");
                item = image;
            }
            item->SetID(wxString::Format("item%i", i));
            // The first of each row is placed by the column; the others of
            // the row continue from the item before.
            item->Set("x1", column == 0 ? "0" : "4r");
            // Rows start 12 apart, so the last one begins at 49 * 12 = 588, still inside the
            // height of 600.
            item->Set("y1", wxString::Format("%i", row * 12));
            if (column != 0)
                item->Set("origin1", "TOP-RIGHT");
            // Items that are a CItemText get no height here; the others are given 10, less than
            // the distance between rows.
            if (dynamic_cast<CItemText*>(item) == nullptr)
                item->Set("h", "10");
            // The order matters: items placed relative to the one before depend on their
            // predecessor in this list.
            m_Items.push_back(item);
        }
    }
    // The items were built with pointers to the skin and window inside m_Env. Deleting them in the
    // body takes place before the members are destroyed, so those pointers are still valid.
    ~Window200()
    {
        for (CItem* item : m_Items)
            delete item;
    }

    ItemTestEnvironment m_Env;
    CountingFont* m_Font; // owned by the skin
    std::vector<CItem*> m_Items;
};

void LayoutWindowOf200Items(benchmark::State& state)
{
    Window200 window;
    LayOutItems(window.m_Items, c_Width, c_Height);
    // The first layout meets every text for the first time, so its count is kept apart as
    // "first_drawn". Clearing the counters afterwards leaves m_Seen filled, and "drawn" then shows
    // only texts that a repeated layout asks for and the first did not.
    const long firstLayout = window.m_Font->m_Measured;
    long layouts = 0;
    window.m_Font->m_Measured = 0;
    window.m_Font->m_Requests = 0;
    for (auto _ : state)
    {
        LayOutItems(window.m_Items, c_Width, c_Height);
        layouts++;
    }
    state.counters["first_drawn"] = static_cast<double>(firstLayout);
    state.counters["measured"] = static_cast<double>(window.m_Font->m_Requests) / layouts;
    state.counters["drawn"] = static_cast<double>(window.m_Font->m_Measured) / layouts;
}
BENCHMARK(LayoutWindowOf200Items)->Unit(benchmark::kMicrosecond);

void DrawWindowOf200Items(benchmark::State& state)
{
    Window200 window;
    // The layout is done once before the loop, so only drawing is timed. The canvas is not cleared
    // between rounds; each round draws over the result of the last.
    LayOutItems(window.m_Items, c_Width, c_Height);
    wxBitmap canvas = CImageTools::CreateBitmap(c_Width, c_Height, 0);
    for (auto _ : state)
        for (CItem* item : window.m_Items)
            item->Draw(canvas);
}
BENCHMARK(DrawWindowOf200Items)->Unit(benchmark::kMicrosecond);

void FullCanvasAlphaBlit(benchmark::State& state)
{
    std::unique_ptr<wxBitmap> source(Solid(c_Width, c_Height, 90));
    wxBitmap target = CImageTools::CreateBitmap(c_Width, c_Height, 255);
    const wxRect whole(0, 0, c_Width, c_Height);
    // Source and target rectangles are equal, so the blit neither scales nor clips and gives a
    // plain yardstick for the two window benchmarks.
    for (auto _ : state)
        CImageTools::AlphaBlit(*source, whole, target, whole, 0);
}
BENCHMARK(FullCanvasAlphaBlit)->Unit(benchmark::kMicrosecond);

} // namespace
