// Text drawing on a window-sized canvas: what a list or a month calendar
// costs per redraw in text. Each iteration draws one short line (a list
// row's summary) into an 800 x 600 program bitmap; the rows move down the
// canvas so that every draw lands on fresh pixels.
#include "Appearance.h"
#include "ElementBitmapFont.h"
#include "ElementFont.h"
#include "ImageTools.h"
#include "Skin.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/image.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>

namespace
{
// A skin with every override stubbed out: the load reports success, the factories return null.
// That is enough for a skin that only holds a font and is passed to DrawText.
class BenchSkin : public CSkin
{
public:
    BenchSkin() : CSkin("Bench") {}
    bool LoadSkin(bool) override { return true; }
    void ReadCategories(bool) override {}
    CWindowContainer* CreateWindow(const wxString&) override { return nullptr; }
    CWindowTooltip* CreateTooltip() override { return nullptr; }
    void InitializeTrayIcon(CTrayIcon&) override {}
    CWindowAlarm* CreateAlarm() override { return nullptr; }
    SkinInfo* GetSkinInfo() override { return nullptr; }
    void LoadScripts(lua_State*) override {}
};

const wxString c_Line = "Team meeting about the quarterly report 10:30";

// Returns a raw pointer that the caller has to place: DrawLines adds it to its skin, FontMeasure
// deletes it itself.
CElementFont* MakeFont()
{
    CElementFont* font = new CElementFont("font");
    font->Set("face", "Liberation Sans");
    font->Set("size", "10");
    return font;
}

// The shared body of the Font benchmarks that draw: skin, font and canvas are made before the
// loop, so only the rectangle and the DrawText call are timed. Callers differ just in the item
// they pass.
void DrawLines(benchmark::State& state, AppearanceItem& item)
{
    BenchSkin skin;
    CElementFont* font = MakeFont();
    skin.AddElement(font, false);
    wxBitmap canvas = CImageTools::CreateBitmap(800, 600, 255);
    int row = 0;
    for (auto _ : state)
    {
        // The row runs from 0 to 29, so the top edge goes from 0 to 580 and the last 20-pixel line
        // ends exactly at the canvas height of 600; draw 31 starts at the top again.
        const wxRect rect(10, (row++ % 30) * 20, 780, 20);
        benchmark::DoNotOptimize(font->DrawText(&skin, c_Line, canvas, rect, &item, LINK_NONE, false));
    }
    state.SetItemsProcessed(state.iterations());
}

// Sets the colour alone, as the baseline for the effect variants, which use the same colour.
void FontPlain(benchmark::State& state)
{
    AppearanceItem item;
    item.color = "255,255,255";
    DrawLines(state, item);
}
BENCHMARK(FontPlain)->Unit(benchmark::kMicrosecond);

void FontShadow(benchmark::State& state)
{
    AppearanceItem item;
    item.color = "255,255,255";
    item.effect = EFFECT_SHADOW;
    item.effectoffset = wxPoint(1, 1);
    DrawLines(state, item);
}
BENCHMARK(FontShadow)->Unit(benchmark::kMicrosecond);

void FontBorder(benchmark::State& state)
{
    AppearanceItem item;
    item.color = "255,255,255";
    item.effect = EFFECT_BORDER;
    DrawLines(state, item);
}
BENCHMARK(FontBorder)->Unit(benchmark::kMicrosecond);

void FontHalfAlpha(benchmark::State& state)
{
    AppearanceItem item;
    // The fourth number is the alpha: 128 of 255 is about half.
    item.color = "255,255,255,128";
    DrawLines(state, item);
}
BENCHMARK(FontHalfAlpha)->Unit(benchmark::kMicrosecond);

void FontBlurredShadow(benchmark::State& state)
{
    AppearanceItem item;
    item.color = "255,255,255";
    item.effect = EFFECT_SHADOW;
    // Apart from this blur the item equals FontShadow's, so the difference between the two times
    // is the cost of blurring.
    item.effectblur = 3;
    item.effectoffset = wxPoint(1, 1);
    DrawLines(state, item);
}
BENCHMARK(FontBlurredShadow)->Unit(benchmark::kMicrosecond);

// Items measure every text before they draw it, often several times while
// they fit it into its box.
void FontMeasure(benchmark::State& state)
{
    CElementFont* font = MakeFont();
    AppearanceItem item;
    for (auto _ : state)
        benchmark::DoNotOptimize(font->CalculateTextSize(c_Line, &item));
    delete font;
}
BENCHMARK(FontMeasure)->Unit(benchmark::kMicrosecond);

// A clock's digits from a strip of ten 12 x 20 glyphs.
void BitmapFontDigits(benchmark::State& state)
{
    char folder[] = "/tmp/vt-bench-XXXXXX";
    // mkdtemp writes the final name over the X's, so the array must be writable, and it holds the
    // real path from here on.
    if (!mkdtemp(folder))
    {
        state.SkipWithError("no temporary folder");
        return;
    }
    const wxString path = wxString(folder) + "/digits.png";
    wxImage strip(120, 20);
    // Creates the alpha channel, which the per-pixel SetAlpha calls below need.
    strip.SetAlpha();
    for (int x = 0; x < 120; ++x)
        for (int y = 0; y < 20; ++y)
        {
            strip.SetRGB(x, y, 255, 255, 255);
            // In each 12-pixel cell columns 0 to 8 are opaque and 9 to 11 clear, and every fourth
            // row is clear: 9 x 15 = 135 of 240 pixels are drawn.
            strip.SetAlpha(x, y, (x % 12 < 9 && y % 4 != 0) ? 255 : 0);
        }
    strip.SaveFile(path, wxBITMAP_TYPE_PNG);
    CElementBitmapFont font("digits");
    font.Set("file", path);
    font.Set("alphabet", "0123456789");
    wxBitmap canvas = CImageTools::CreateBitmap(800, 600, 255);
    AppearanceItem item;
    BenchSkin skin;
    int row = 0;
    for (auto _ : state)
    {
        const wxRect rect(10, (row++ % 29) * 20, 200, 20);
        benchmark::DoNotOptimize(font.DrawText(&skin, "12:45:07", canvas, rect, &item, LINK_NONE, false));
    }
    state.SetItemsProcessed(state.iterations());
    // The file goes first, since only an empty folder can be removed.
    wxRemoveFile(path);
    wxRmdir(folder);
}
BENCHMARK(BitmapFontDigits)->Unit(benchmark::kMicrosecond);

} // namespace
