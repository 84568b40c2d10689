// Reading and writing back calendar files through the iCalendar handler's
// worker, against the iCalendar library's own parse (and serialisation) of
// the same file in the same run. Files come from the shared generator.
#include "AllocatorTuning.h"
#include "ComponentStore.h"
#include "Generator.h"
#include "PluginInterface.h"
#include "iCalendarHandler.h"
#include "iCalendarThread.h"

#include <benchmark/benchmark.h>

#include <wx/init.h>

#include <libical/ical.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{
// Frees what the reader hands over, as a store would take it.
class FreeingStore : public IComponentStore
{
public:
    // Ownership of the component ends here: it is counted and freed at once, so repeated reads do
    // not pile up memory. The handler and the number passed along are ignored.
    void AddComponent(icalcomponent* component, CCalendarHandler*, int) override
    {
        ++m_Count;
        icalcomponent_free(component);
    }
    // Grows over the whole run of a benchmark and is not reset per iteration; TimeHandlerRead
    // divides it by the iterations.
    long m_Count = 0;
};

// Set by main before any benchmark runs. The paths of all files made here start with it, and main
// removes the whole folder at the end.
std::string g_Folder;

// Generates a file on the first request for a size and hands out the same path afterwards, so
// LibicalParse and HandlerRead work on identical text. Callers must leave the file unchanged;
// HandlerWriteOneItem therefore works on a copy.
std::string CalendarFile(int events)
{
    static std::map<int, std::string> files;
    auto found = files.find(events);
    if (found != files.end())
        return found->second;
    const std::string path = g_Folder + "/calendar-" + std::to_string(events) + ".ics";
    if (!bench::WriteGeneratedCalendar(path, events))
        fprintf(stderr, "cannot generate %s\n", path.c_str());
    files[events] = path;
    return path;
}

// Binary mode keeps the CRLF line ends of the format as they are. A file that cannot be opened
// gives an empty string, not an error.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// libical's parse and serialisation of the text, timed.
void TimeParseAndSerialise(benchmark::State& state, const std::string& text)
{
    for (auto _ : state)
    {
        icalcomponent* root = icalparser_parse_string(text.c_str());
        // The _r variant returns a buffer that belongs to the caller, hence the explicit free in
        // every round.
        char* out = icalcomponent_as_ical_string_r(root);
        benchmark::DoNotOptimize(out);
        icalmemory_free_buffer(out);
        icalcomponent_free(root);
    }
}

// The handler's worker reading the file, timed.
void TimeHandlerRead(benchmark::State& state, const std::string& path)
{
    // Declared before the handler and the thread, so it is destroyed after both of them and stays
    // valid while the worker delivers components.
    FreeingStore store;
    SetComponentStore(&store);
    CiCalendarHandler handler(nullptr, L"Bench", L"iCalendar Format");
    handler.m_Filename = wxString::FromUTF8(path);
    CiCalendarThread thread(&handler, handler.DuplicateSettings());
    // ReadItems is called directly in the loop, so its whole run counts as measured time.
    for (auto _ : state)
        benchmark::DoNotOptimize(thread.ReadItems(nullptr, icaltime_null_time(), false));
    // The registered pointer refers to a local object and has to be cleared before the function
    // returns.
    SetComponentStore(nullptr);
    // The count covers all iterations: 5000 components after 5 iterations are reported as 1000
    // items per read.
    state.counters["items"] = static_cast<double>(store.m_Count) / static_cast<double>(state.iterations());
}

void LibicalParse(benchmark::State& state)
{
    // The file is loaded before the loop, so only the parse is timed. The handler's side is given
    // just the file name.
    const std::string text = ReadAll(CalendarFile(static_cast<int>(state.range(0))));
    for (auto _ : state)
    {
        icalcomponent* root = icalparser_parse_string(text.c_str());
        benchmark::DoNotOptimize(root);
        icalcomponent_free(root);
    }
}

void HandlerRead(benchmark::State& state)
{
    TimeHandlerRead(state, CalendarFile(static_cast<int>(state.range(0))));
}

void LibicalParseAndSerialise(benchmark::State& state)
{
    TimeParseAndSerialise(state, ReadAll(CalendarFile(static_cast<int>(state.range(0)))));
}

void HandlerWriteOneItem(benchmark::State& state)
{
    const std::string source = CalendarFile(static_cast<int>(state.range(0)));
    const std::string path = g_Folder + "/write-" + std::to_string(state.range(0)) + ".ics";
    {
        // The inner scope closes the stream, so the copy is completely on disk before it is read
        // back. The library may call this function several times while it looks for an iteration
        // count; truncating makes each call start from the unmodified source.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << ReadAll(source);
    }
    // One item of the file, changed as an editor would.
    icalcomponent* root = icalparser_parse_string(ReadAll(path).c_str());
    // libical returns the VCALENDAR itself when the text holds a single one, and wraps several
    // top-level components in a root of its own. Both cases end with a calendar here.
    icalcomponent* calendar = icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT
                                  ? root
                                  : icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT);
    icalcomponent* item = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
    // Up to 100 steps from the first event lead to the 101st, so the edit does not sit at the very
    // start of the file. The clone below needs that event to exist.
    for (int i = 0; i < 100 && item; ++i)
        item = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT);
    // The item belongs to the tree under root, so it has to be cloned before root is freed.
    icalcomponent* changed = icalcomponent_new_clone(item);
    icalcomponent_free(root);

    FreeingStore store;
    SetComponentStore(&store);
    CiCalendarHandler handler(nullptr, L"Bench", L"iCalendar Format");
    handler.m_Filename = wxString::FromUTF8(path);
    CiCalendarThread thread(&handler, handler.DuplicateSettings());
    int round = 0;
    for (auto _ : state)
    {
        // Round 0 writes "Changed twice", round 1 "Changed once", and so on. No write repeats the
        // summary of the one before, so there is a difference to store each time.
        icalcomponent_set_summary(changed, round++ % 2 ? "Changed once" : "Changed twice");
        // The batch only refers to the clone, which is used again in the next round and freed
        // after the loop.
        CIcalComponentArray batch{changed};
        benchmark::DoNotOptimize(thread.WriteItems(batch, nullptr));
    }
    SetComponentStore(nullptr);
    icalcomponent_free(changed);
}
// A calendar with one event that carries a large attachment inline: a
// single content line of 4 MB, among a few hundred ordinary events.
std::string BigLineFile()
{
    // Kept for the whole run: the 4 MB text is built once and the benchmarks for the long line
    // share the file.
    static std::string path;
    if (!path.empty())
        return path;
    path = g_Folder + "/big-line.ics";
    std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Bench//EN\r\n";
    for (int i = 0; i < 300; ++i)
        text += "BEGIN:VEVENT\r\nUID:event-" + std::to_string(i) +
                "\r\nDTSTAMP:20250101T000000Z\r\nDTSTART:20250310T100000Z\r\nDTEND:20250310T110000Z\r\n"
                "SUMMARY:Event " +
                std::to_string(i) + "\r\nEND:VEVENT\r\n";
    text += "BEGIN:VEVENT\r\nUID:attached\r\nDTSTAMP:20250101T000000Z\r\nDTSTART:20250311T100000Z\r\n"
            "SUMMARY:With the slides\r\nATTACH;FMTTYPE=application/pdf;ENCODING=BASE64;VALUE=BINARY:";
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Each block of 64 characters visits the whole alphabet in steps of 7 and starts one letter
    // later than the block before: i = 0 gives A, i = 1 gives H, i = 64 gives B. The length is a
    // multiple of 4, so the Base64 needs no padding.
    for (size_t i = 0; i < 4 * 1024 * 1024; ++i)
        text += alphabet[(i * 7 + i / 64) % 64];
    text += "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    // The temporary stream is closed at the end of this statement, so the file is complete when
    // the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// The yardstick of the target: libical's parse and serialisation of the
// file with the 4 MB line.
void LibicalParseAndSerialiseBigLine(benchmark::State& state)
{
    TimeParseAndSerialise(state, ReadAll(BigLineFile()));
}

// Writing one edited event into that file: the event with the attachment
// (argument 1) or an ordinary one (argument 0). The edit is the one an
// editor makes: the summary and the stamps change.
void HandlerWriteOneItemBigLine(benchmark::State& state)
{
    // Each argument gets its own copy, so the two variants do not see each other's edits.
    const std::string path = g_Folder + "/big-line-write-" + std::to_string(state.range(0)) + ".ics";
    std::ofstream(path, std::ios::binary) << ReadAll(BigLineFile());

    FreeingStore store;
    SetComponentStore(&store);
    CiCalendarHandler handler(nullptr, L"Bench", L"iCalendar Format");
    handler.m_Filename = wxString::FromUTF8(path);
    CiCalendarThread thread(&handler, handler.DuplicateSettings());
    // The item as the program read it.
    icalcomponent* root = icalparser_parse_string(ReadAll(path).c_str());
    // "event-150" lies in the middle of the 300 ordinary events, "attached" comes after all of
    // them.
    const char* wanted = state.range(0) ? "attached" : "event-150";
    icalcomponent* changed = nullptr;
    // Events are looked up directly under root because BigLineFile writes exactly one VCALENDAR.
    // The loop ends as soon as a clone has been made.
    for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT); c && !changed;
         c = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT))
    {
        if (strcmp(icalcomponent_get_uid(c), wanted) == 0)
            changed = icalcomponent_new_clone(c);
    }
    icalcomponent_free(root);

    int round = 0;
    for (auto _ : state)
    {
        icalcomponent_set_summary(changed, round++ % 2 ? "Changed once" : "Changed twice");
        // The line above has already advanced round, so the first stamp is 1741600001 and each
        // later one is a second further on.
        icaltimetype now = icaltime_from_timet_with_zone(1741600000 + round, 0, icaltimezone_get_utc_timezone());
        icalcomponent_set_dtstamp(changed, now);
        CIcalComponentArray batch{changed};
        benchmark::DoNotOptimize(thread.WriteItems(batch, nullptr));
    }
    SetComponentStore(nullptr);
    icalcomponent_free(changed);
}

// Reading the file with the 4 MB line.
void HandlerReadBigLine(benchmark::State& state)
{
    TimeHandlerRead(state, BigLineFile());
}
} // namespace

// With a fixed count of 3 the library does not search for an iteration count, which keeps the runs
// on the large file short.
BENCHMARK(LibicalParseAndSerialiseBigLine)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(HandlerWriteOneItemBigLine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(HandlerReadBigLine)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(LibicalParse)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(HandlerRead)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(LibicalParseAndSerialise)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(HandlerWriteOneItem)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Comes first, before wxWidgets is initialised and any benchmark runs.
    TuneAllocator();
    wxInitializer init(argc, argv);
    // Has to be a writable array: mkdtemp replaces the six X characters in place.
    char folder[] = "/tmp/vt-bench-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    g_Folder = folder;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const std::string cleanup = "rm -rf '" + g_Folder + "'";
    // A failed removal of the folder also makes the program's exit status a failure.
    return system(cleanup.c_str()) == 0 ? 0 : 1;
}
