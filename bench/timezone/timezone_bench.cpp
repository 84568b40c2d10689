// Opening the time-zone popup. The first opening in a process loads the world
// map, the pin and the index of the zone layers, lists the zones' offsets
// and places the cities; later openings find the pictures and the list made
// and place the cities again. A zone layer's own picture is read when the
// mouse first lies over it (ZoneLayer). Target: the first opening under
// 150 ms in a Release build.
#include "CoreServices.h"
#include "DialogTimeZoneSelector.h"
#include "ImageTools.h"
#include "LongChoice.h"
#include "TimeConverter.h"
#include "TimeZoneMap.h"

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/filesys.h>
#include <wx/frame.h>
#include <wx/fs_arc.h>

#include <benchmark/benchmark.h>

namespace
{
// The built program's resources; no message box ever shows.
class BenchServices : public ICoreServices
{
public:
    BenchServices()
    {
        m_Folders.m_Program = VT_BIN_DIR;
        m_Folders.m_Data = VT_BIN_DIR;
    }
    wxString GetPath(int type) const override { return m_Folders.GetPath(type); }
    long long GetStartTime() const override { return 0; }
    CConfig* GetConfig() const override { return nullptr; }
    wxEvtHandler* GetControlWindow() const override { return nullptr; }
    int ShowQuestion(wxWindow*, const wxString&, const wxString&) override { return 5104; }
    int ShowError(wxWindow*, const wxString&, const wxString&) override { return 5100; }
    int ShowWarning(wxWindow*, const wxString&, const wxString&) override { return 5100; }
    int ShowMessage(wxWindow*, long, const wxString&) override { return 5100; }
    int ShowChoice(wxWindow*, long, const wxString&, const wxString&,
                   const std::vector<std::pair<int, wxString>>&) override
    {
        return 5101;
    }
    bool ShowFileDialog(wxWindow*, const FileDialogRequest&, wxString&) override { return false; }
    int ShowSingleChoice(wxWindow*, const wxString&, const wxString&, const wxArrayString&, int) override
    {
        return -1;
    }

private:
    CoreFolders m_Folders;
};

BenchServices& Services()
{
    static bool ready = false;
    static BenchServices services;
    if (!ready)
    {
        wxFileSystem::AddHandler(new wxArchiveFSHandler);
        SetCoreServices(&services);
        ready = true;
    }
    return services;
}

// Everything a first opening makes, gone again: the shared pictures and
// list, and the program's copies of the zones.
void ForgetEverything()
{
    CTimeZoneMap::ReleasePictures();
    CDialogTimeZoneSelector::c_Choices.clear();
    CTimeConverter::Initialize();
}

// Opens a popup over a parent as the grid row's button does, shows it and
// lets the toolkit draw it once; closes it afterwards (not timed). A zone
// on the map opens it zoomed in around the zone; an empty one, zoomed out.
void OpenOnce(benchmark::State& state, wxFrame* parent, const char* zone = "Europe/Helsinki")
{
    CDialogTimeZoneSelector* popup = new CDialogTimeZoneSelector(parent, nullptr);
    popup->SetTimeZone(zone);
    popup->Show();
    popup->Update();
    state.PauseTiming();
    popup->Destroy();
    wxTheApp->ProcessIdle();
    state.ResumeTiming();
}

// First openings over a parent, each after everything was forgotten.
void FirstOpenings(benchmark::State& state, const char* zone)
{
    Services();
    wxFrame* parent = new wxFrame(nullptr, wxID_ANY, "parent");
    for (auto _ : state)
    {
        state.PauseTiming();
        ForgetEverything();
        state.ResumeTiming();
        OpenOnce(state, parent, zone);
    }
    parent->Destroy();
    wxTheApp->ProcessIdle();
}

void FirstOpening(benchmark::State& state)
{
    FirstOpenings(state, "Europe/Helsinki");
}
BENCHMARK(FirstOpening)->Unit(benchmark::kMillisecond)->Iterations(10);

// The first opening of a row without a zone: the map opens zoomed out.
void FirstOpeningZoomedOut(benchmark::State& state)
{
    FirstOpenings(state, "");
}
BENCHMARK(FirstOpeningZoomedOut)->Unit(benchmark::kMillisecond)->Iterations(10);

void SecondOpening(benchmark::State& state)
{
    Services();
    wxFrame* parent = new wxFrame(nullptr, wxID_ANY, "parent");
    ForgetEverything();
    delete new CDialogTimeZoneSelector(parent, nullptr);
    for (auto _ : state)
        OpenOnce(state, parent);
    parent->Destroy();
    wxTheApp->ProcessIdle();
}
BENCHMARK(SecondOpening)->Unit(benchmark::kMillisecond)->Iterations(10);

// The parts of the first opening, each alone: a load of shared pictures
// after all of them were let go.
void LoadAfterRelease(benchmark::State& state, void (*load)())
{
    Services();
    for (auto _ : state)
    {
        state.PauseTiming();
        CTimeZoneMap::ReleasePictures();
        state.ResumeTiming();
        load();
    }
}

void Pictures(benchmark::State& state)
{
    LoadAfterRelease(state, CTimeZoneMap::LoadPictures);
}
BENCHMARK(Pictures)->Unit(benchmark::kMillisecond)->Iterations(10);

// The index of the zone layers, read with the first map.
void ZoneLayers(benchmark::State& state)
{
    LoadAfterRelease(state, CTimeZoneMap::LoadZoneLayers);
}
BENCHMARK(ZoneLayers)->Unit(benchmark::kMillisecond)->Iterations(10);

// The picture of one zone layer, read when the mouse first lies over it.
void ZoneLayer(benchmark::State& state)
{
    Services();
    for (auto _ : state)
    {
        wxImage layer = CImageTools::LoadImageFromResources("zones/layer-14.png", true);
        benchmark::DoNotOptimize(CImageTools::BitmapFromImage(layer).IsOk());
    }
}
BENCHMARK(ZoneLayer)->Unit(benchmark::kMillisecond)->Iterations(10);

void ChoiceList(benchmark::State& state)
{
    Services();
    for (auto _ : state)
    {
        state.PauseTiming();
        CDialogTimeZoneSelector::c_Choices.clear();
        CTimeConverter::Initialize();
        state.ResumeTiming();
        benchmark::DoNotOptimize(CDialogTimeZoneSelector::GetChoices().size());
    }
}
BENCHMARK(ChoiceList)->Unit(benchmark::kMillisecond)->Iterations(10);

void CityList(benchmark::State& state)
{
    Services();
    CTimeZoneMap::LoadPictures();
    wxFrame* parent = new wxFrame(nullptr, wxID_ANY, "parent");
    for (auto _ : state)
    {
        CTimeZoneMap* map = new CTimeZoneMap(parent, wxID_ANY);
        benchmark::DoNotOptimize(map->GetCities().size());
        state.PauseTiming();
        map->Destroy();
        state.ResumeTiming();
    }
    parent->Destroy();
    wxTheApp->ProcessIdle();
}
BENCHMARK(CityList)->Unit(benchmark::kMillisecond)->Iterations(10);
} // namespace

namespace
{
// The list alone, made as the popup makes it (every entry added at once,
// sized by the entry it shows), shown in a window.
void ListControl(benchmark::State& state)
{
    Services();
    const wxArrayString& choices = CDialogTimeZoneSelector::GetChoices();
    for (auto _ : state)
    {
        wxDialog* dialog = new wxDialog(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0);
        CLongChoice* list = new CLongChoice(dialog, wxID_ANY);
        list->AppendAll(choices);
        list->SetSelection(0);
        dialog->Fit();
        dialog->Show();
        dialog->Update();
        state.PauseTiming();
        dialog->Destroy();
        wxTheApp->ProcessIdle();
        state.ResumeTiming();
    }
}
BENCHMARK(ListControl)->Unit(benchmark::kMillisecond)->Iterations(10);
} // namespace
