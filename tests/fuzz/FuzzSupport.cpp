/*
 * Starts the toolkit and the shared services once per process and turns raw input into text for
 * the targets. The first Services call does the whole setup, and later calls reuse its static
 * objects. A toolkit assertion raised after that setup and a failed expectation end alike: a
 * message on stderr, then abort.
 */
#include "FuzzSupport.h"

#include "Log.h"
#include "TimeConverter.h"

#include <wx/app.h>
#include <wx/debug.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
void AbortOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                   const wxString& msg)
{
    fprintf(stderr, "wx assertion: %s:%d %s: %s %s\n", static_cast<const char*>(file.utf8_str()), line,
            static_cast<const char*>(func.utf8_str()), static_cast<const char*>(cond.utf8_str()),
            static_cast<const char*>(msg.utf8_str()));
    abort();
}
} // namespace

namespace fuzz
{
FakeCoreServices& Services(bool gui)
{
    static std::unique_ptr<wxInitializer> initializer;
    // Statics are destroyed in reverse order, so the services go before the initializer shuts the
    // toolkit down.
    static std::unique_ptr<FakeCoreServices> services;
    // Only the call that finds no services reads gui; later calls ignore it.
    if (!services)
    {
        setlocale(LC_CTYPE, "C.UTF-8");
        if (gui)
        {
            // The application object of the toolkit's graphical part; it
            // lives as long as the process.
            static int argc = 1;
            static char name[] = "fuzz";
            static char* argv[] = {name, nullptr};
            wxApp::SetInstance(new wxApp);
            if (!wxEntryStart(argc, argv))
                Fail("the toolkit did not start (is there a display?)");
            wxInitAllImageHandlers();
        }
        else
        {
            initializer = std::make_unique<wxInitializer>();
            if (!initializer->IsOk())
                Fail("the toolkit did not start");
        }
        wxSetAssertHandler(AbortOnAssert);
        wxLog::EnableLogging(false);
        CLog::c_Mask = 0;
        wxFileSystem::AddHandler(new wxArchiveFSHandler);
        services = std::make_unique<FakeCoreServices>();
    }
    return *services;
}

wxString Text(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    wxString text = wxString::FromUTF8(bytes, size);
    // FromUTF8 gives an empty string for invalid input, so one bad byte sends the whole input
    // through Latin-1: the single byte 0xE9 becomes U+00E9.
    if (text.empty() && size > 0)
        text = wxString(bytes, wxConvISO8859_1, size);
    return text;
}

std::string Lines(const std::vector<std::string>& texts)
{
    std::string joined;
    // Each text ends with a newline, the last too: "a" and "b" give "a\nb\n".
    for (const std::string& text : texts)
        joined += text + "\n";
    return joined;
}

ScopedZones::~ScopedZones()
{
    // Runs on early returns as well, but not after Fail, which aborts without unwinding.
    CTimeConverter::Clear();
}

void Fail(const char* what, const std::string& detail)
{
    fprintf(stderr, "fuzz expectation failed: %s\n%s\n", what, detail.c_str());
    abort();
}
} // namespace fuzz
