// Opening the options dialog to its first drawn page (the General page
// painted on the X server), in the started program with 20 installed skins,
// 10 of them zipped packages:
//
//   Cold   the skin description cache is removed before every opening, so
//          every package is read again;
//   Warm   the cache holds every package's description.
//
// Target: under 300 ms warm. The program runs from a private settings folder
// and the built program's data (skins, layouts, pictures).
#include "AllocatorTuning.h"
#include "DialogMessage.h"
#include "DialogOptions.h"
#include "ProgramDialogs.h"
#include "SkinManager.h"
#include "Vantorelle.h"

#include <wx/app.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
wxString g_Settings;

// Copies the files of a skin folder into a new folder or a new package.
bool CopySkin(const wxString& from, const wxString& to, bool zipped)
{
    wxDir dir(from);
    if (!dir.IsOpened())
        return false;
    wxArrayString files;
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES); more; more = dir.GetNext(&name))
        files.Add(name);
    if (!zipped)
    {
        if (!wxFileName::Mkdir(to, 0700, wxPATH_MKDIR_FULL))
            return false;
        for (const wxString& file : files)
            if (!wxCopyFile(from + "/" + file, to + "/" + file))
                return false;
        return true;
    }
    wxFFileOutputStream out(to, "wb");
    wxZipOutputStream zip(out);
    for (const wxString& file : files)
    {
        wxFFileInputStream in(from + "/" + file);
        if (!zip.PutNextEntry(file))
            return false;
        zip.Write(in);
    }
    return zip.Close() && out.Close();
}

bool StartProgram()
{
    const wxString root = wxFileName::CreateTempFileName("vt-bench-options");
    wxRemoveFile(root);
    g_Settings = root + "/settings/";
    const wxString runtime = root + "/runtime";
    wxFileName::Mkdir(g_Settings + "skins", 0700, wxPATH_MKDIR_FULL);
    wxFileName::Mkdir(runtime, 0700, wxPATH_MKDIR_FULL);
    setenv("VANTORELLE_DATA", VT_BIN_DIR, 1);
    setenv("XDG_RUNTIME_DIR", runtime.utf8_str(), 1);
    const wxString prismatica = wxString(VT_BIN_DIR) + "/skins/Prismatica";
    for (int i = 0; i < 10; ++i)
    {
        if (!CopySkin(prismatica, g_Settings + wxString::Format("skins/Folder%02d", i), false) ||
            !CopySkin(prismatica, g_Settings + wxString::Format("skins/Packed%02d.vtskin", i), true))
            return false;
    }
    static std::vector<std::string> words = {"vantorelle", "--config", std::string(g_Settings.utf8_str())};
    static std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(&word[0]);
    CVantorelle& app = wxGetApp();
    app.argc = static_cast<int>(argv.size());
    app.argv.Init(app.argc, argv.data());
    return app.OnInit();
}

// Opens the dialog as the control window does and waits until its first
// page is drawn; then closes it again.
void OpenOnce()
{
    CDialogOptions* dialog = new CDialogOptions;
    dialog->Show();
    dialog->Raise();
    while (!dialog->IsShownOnScreen())
        wxTheApp->Yield(true);
    dialog->Update();
    dialog->Destroy();
}

void Settle()
{
    for (int i = 0; i < 3; ++i)
    {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

void OptionsColdCache(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        Settle();
        wxRemoveFile(g_Settings + "skincache.ini");
        state.ResumeTiming();
        OpenOnce();
    }
    Settle();
    state.counters["skins"] = static_cast<double>(wxGetApp().m_SkinManager->m_Names.size());
}
BENCHMARK(OptionsColdCache)->Unit(benchmark::kMillisecond)->Iterations(10);

void OptionsWarmCache(benchmark::State& state)
{
    OpenOnce();
    for (auto _ : state)
    {
        state.PauseTiming();
        Settle();
        state.ResumeTiming();
        OpenOnce();
    }
    Settle();
}
BENCHMARK(OptionsWarmCache)->Unit(benchmark::kMillisecond)->Iterations(10);
} // namespace

int main(int argc, char** argv)
{
    TuneAllocator();
    benchmark::Initialize(&argc, argv);
    wxApp::SetInstance(new CVantorelle);
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(wxArgc, wxArgv))
        return 2;
    wxInitAllImageHandlers();
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    delete wxLog::SetActiveTarget(new wxLogStderr);
    RegisterProgramDialogs();
    // Nobody answers questions here: every box is answered with No.
    CDialogMessage::SetAnswerHook([](CDialogMessage&) { return 5104; });
    CDialogMessage::SetToolkitAnswerHook([](const wxString&, const wxString&, long) { return wxNO; });
    if (!StartProgram())
        return 3;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxGetApp().OnExit();
    wxEntryCleanup();
    return 0;
}
