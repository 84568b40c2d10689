#include "StateFile.h"

#include "Log.h"

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace
{

// Whether the toolkit's INI parser would take the line for an entry without a
// name: it asserts on those (a message box in a running program).
bool HasEmptyKey(const std::string& line)
{
    size_t i = line.find_first_not_of(" \t\r");
    if (i == std::string::npos || line[i] == '[' || line[i] == ';' || line[i] == '#')
        return false;
    std::string key;
    for (; i < line.size() && line[i] != '=' && !isspace(static_cast<unsigned char>(line[i])); ++i)
    {
        if (line[i] == '\\' && ++i >= line.size())
            break;
        key += line[i];
    }
    return key.empty();
}

} // namespace

wxFileConfig* CStateFile::Open(const wxString& path)
{
    // The file is read here and handed over as a stream, so that the
    // configuration object never writes to the path itself.
    std::string text;
    wxFile file;
    {
        wxLogNull quiet;
        if (wxFileExists(path) && file.Open(path))
        {
            const wxFileOffset length = file.Length();
            if (length > 0)
            {
                text.resize(static_cast<size_t>(length));
                if (file.Read(&text[0], text.size()) != static_cast<ssize_t>(text.size()))
                    text.clear();
            }
        }
    }
    std::string kept;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        if (!HasEmptyKey(line))
            kept += line + "\n";
        start = end + 1;
    }
    wxMemoryInputStream stream(kept.data(), kept.size());
    wxLogNull quiet;
    wxFileConfig* config = new wxFileConfig(stream);
    config->DisableAutoSave();
    config->SetExpandEnvVars(false);
    return config;
}

bool CStateFile::Save(wxFileConfig& config, const wxString& path)
{
    const wxCharBuffer target = path.fn_str();
    std::string temp = std::string(target.data()) + ".XXXXXX";
    const int fd = mkstemp(&temp[0]);
    if (fd < 0)
    {
        CLog::ErrorArgs(L"Unable to write the file %s: %S", path.wc_str(), strerror(errno));
        return false;
    }
    bool written;
    {
        wxFile file(fd);
        wxFileOutputStream stream(file);
        written = config.Save(stream) && stream.Close();
        written = written && fsync(fd) == 0;
        file.Detach();
    }
    written = close(fd) == 0 && written;
    if (written && rename(temp.c_str(), target.data()) == 0)
        return true;
    CLog::ErrorArgs(L"Unable to write the file %s: %S", path.wc_str(), strerror(errno));
    unlink(temp.c_str());
    return false;
}
