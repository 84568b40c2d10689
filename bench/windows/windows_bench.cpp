// A skin window of 800 x 600 holding 100 image items, redrawn with nothing
// changed, beside one full-canvas alpha blit of the same size; and the parts
// of the redraw: layout, drawing the items, and the hand-over of the canvas
// to the native window (one copy per pixel).
#include "AllocatorTuning.h"
#include "ImageTools.h"
#include "Item.h"
#include "SkinXML.h"
#include "SkinXMLWindows.h"
#include "WindowContainer.h"
#include "WindowImplOSX.h"
#include "WindowServices.h"
#include "TestSupport.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace
{
// Ten rows of ten half-transparent tiles of 80 x 60 over an opaque
// background: 100 items and the background.
std::string SkinText()
{
    std::string text = R"(<?xml version="1.0" encoding="UTF-8"?><skin version="1.0"><elements>
<bitmap id="back" file="back.png"/><bitmap id="tile" file="tile.png"/></elements>
<window id="Big" w="800" h="600"><image id="bg" element="back" x="0" y="0" w="800" h="600"/>)";
    for (int i = 0; i < 99; ++i)
        text += "<image id=\"t" + std::to_string(i) + "\" element=\"tile\" x=\"" + std::to_string((i % 10) * 80 + 5) +
                "\" y=\"" + std::to_string((i / 10) * 60 + 5) + "\" w=\"70\" h=\"50\"/>";
    text += "</window></skin>";
    return text;
}

struct Fixture
{
    Fixture()
    {
        SetCoreServices(&core);
        SetSkinWindowFactory(&factory);
        const wxString folder = core.GetPath(PATH_SETTINGS) + "Bench";
        wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
        WriteFile(folder + "/skin.xml", SkinText());
        // An opaque background picture and a half-transparent tile,
        // stretched over their items.
        wxImage back(8, 8);
        back.SetRGB(wxRect(0, 0, 8, 8), 20, 30, 40);
        back.SaveFile(folder + "/back.png", wxBITMAP_TYPE_PNG);
        wxImage tile(8, 8);
        tile.SetRGB(wxRect(0, 0, 8, 8), 200, 100, 50);
        tile.InitAlpha();
        memset(tile.GetAlpha(), 160, 64);
        tile.SaveFile(folder + "/tile.png", wxBITMAP_TYPE_PNG);
        reader = std::make_unique<CSkinXML>(folder + "/skin.xml", "Bench", false);
        reader->LoadSkin(false);
        reader->ReadElements();
        reader->ReadColors();
        window.reset(reader->CreateWindow("Big"));
        window->Initialize(false);
        window->ShowWindow(false);
    }
    ~Fixture()
    {
        window.reset();
        reader.reset();
        SetSkinWindowFactory(nullptr);
        SetCoreServices(nullptr);
    }
    FakeCoreServices core;
    CSkinXMLWindowFactory factory;
    std::unique_ptr<CSkinXML> reader;
    std::unique_ptr<CWindowContainer> window;
};

// Made at first use, gone before the toolkit is.
Fixture* g_Fixture = nullptr;

Fixture& Shared()
{
    if (!g_Fixture)
        g_Fixture = new Fixture;
    return *g_Fixture;
}

void Redraw(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state)
        f.window->RedrawWindow(false, false);
    state.counters["items"] = static_cast<double>(f.window->GetItems().size());
    state.counters["mode"] = f.window->GetTransparencyMode();
}
BENCHMARK(Redraw)->Unit(benchmark::kMicrosecond);

void Layout(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state)
        f.window->Initialize(false);
}
BENCHMARK(Layout)->Unit(benchmark::kMicrosecond);

void DrawItems(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state)
    {
        wxBitmap canvas = CImageTools::CreateBitmap(800, 600, 0);
        for (CItem* item : f.window->GetItems())
            item->Draw(canvas);
        benchmark::DoNotOptimize(canvas);
    }
}
BENCHMARK(DrawItems)->Unit(benchmark::kMicrosecond);

void ShowCanvas(benchmark::State& state)
{
    Fixture& f = Shared();
    wxBitmap canvas = CImageTools::CreateBitmap(800, 600, 0);
    for (CItem* item : f.window->GetItems())
        item->Draw(canvas);
    for (auto _ : state)
        f.window->SetTransparency(canvas);
}
BENCHMARK(ShowCanvas)->Unit(benchmark::kMicrosecond);

void HandOver(benchmark::State& state)
{
    Fixture& f = Shared();
    wxBitmap canvas = CImageTools::CreateBitmap(800, 600, 128);
    for (auto _ : state)
        f.window->GetImpl().SetBitmap(canvas);
    state.SetItemsProcessed(state.iterations() * 800 * 600);
}
BENCHMARK(HandOver)->Unit(benchmark::kMicrosecond);

void FullCanvasAlphaBlit(benchmark::State& state)
{
    const wxBitmap source = CImageTools::CreateBitmap(800, 600, 160);
    wxBitmap target = CImageTools::CreateBitmap(800, 600, 255);
    for (auto _ : state)
        CImageTools::AlphaBlit(source, wxRect(0, 0, 800, 600), target, wxRect(0, 0, 800, 600), 0, 0);
}
BENCHMARK(FullCanvasAlphaBlit)->Unit(benchmark::kMicrosecond);

class BenchApp : public wxApp
{
public:
    bool OnInit() override
    {
        wxInitAllImageHandlers();
        return true;
    }
};
} // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv)
{
    TuneAllocator();
    benchmark::Initialize(&argc, argv);
    wxApp::SetInstance(new BenchApp);
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(wxArgc, wxArgv) || !wxTheApp->CallOnInit())
        return 2;
    // Log lines go to the terminal; the toolkit's GUI target would wait on a
    // message box.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    // VT_COMPOSITED=1 times the path of a composited desktop (per-pixel
    // alpha, no shape); otherwise the desktop answers (plain Xvfb: Region).
    if (const char* composited = getenv("VT_COMPOSITED"))
        CWindowImplOSX::SetCompositedOverride(atoi(composited));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_Fixture;
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
