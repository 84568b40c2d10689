// State files ("alarms.ini", "taskstates.ini"): the toolkit's INI reader
// behind the program's guard, and the round trip of what the program
// writes: a state file changed and saved reads back as it was saved.
#include "ConfigFileText.h"
#include "FuzzSupport.h"

#include <wx/fileconf.h>
#include <wx/mstream.h>

#include <map>
#include <memory>
#include <vector>

namespace
{
// Every entry of the configuration by its full path, read without recursion.
std::map<wxString, wxString> Entries(wxFileConfig& config)
{
    std::map<wxString, wxString> entries;
    std::vector<wxString> groups{"/"};
    while (!groups.empty())
    {
        const wxString group = groups.back();
        groups.pop_back();
        config.SetPath(group);
        const wxString prefix = group == "/" ? wxString("/") : group + "/";
        wxString name;
        long index = 0;
        for (bool more = config.GetFirstEntry(name, index); more; more = config.GetNextEntry(name, index))
            entries[prefix + name] = config.Read(name, wxString());
        std::vector<wxString> subgroups;
        for (bool more = config.GetFirstGroup(name, index); more; more = config.GetNextGroup(name, index))
            subgroups.push_back(prefix + name);
        groups.insert(groups.end(), subgroups.begin(), subgroups.end());
        config.SetPath("/");
    }
    return entries;
}

std::string Saved(wxFileConfig& config)
{
    wxMemoryOutputStream out;
    if (!config.Save(out, wxConvUTF8))
        fuzz::Fail("a configuration cannot be put into text");
    std::string bytes(out.GetLength(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Services();
    const std::string bytes = fuzz::Bytes(data, size);
    // A state file as the stores open it, changed and saved: what is saved
    // reads back the same.
    std::unique_ptr<wxFileConfig> config(CConfigFileText::Parse(bytes));
    config->SetExpandEnvVars(false);
    config->Write("/Dismissed/fuzz-uid", "20250101T090000");
    config->DeleteGroup("/Collapsed");
    const std::map<wxString, wxString> before = Entries(*config);
    std::unique_ptr<wxFileConfig> again(CConfigFileText::Parse(Saved(*config)));
    again->SetExpandEnvVars(false);
    if (Entries(*again) != before)
        fuzz::Fail("a saved state file reads back different", Saved(*config));
    return 0;
}
