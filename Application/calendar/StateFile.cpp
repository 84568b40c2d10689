/*
 * Reads a small INI file into a wxFileConfig and writes one back. Both directions pass through
 * memory: Open parses a string it has read itself, and Save turns the configuration into bytes
 * before CSafeFile touches the path.
 */
#include "StateFile.h"

#include "ConfigFileText.h"
#include "Log.h"
#include "SafeFile.h"

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/file.h>

#include <string>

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
            // Length gives a negative value when it fails, so this test also keeps that from
            // becoming a huge size in the cast.
            if (length > 0)
            {
                text.resize(static_cast<size_t>(length));
                // A short read counts as no content, so a cut-off file is not parsed as if it were
                // whole.
                if (file.Read(&text[0], text.size()) != static_cast<ssize_t>(text.size()))
                    text.clear();
            }
        }
    }
    wxFileConfig* config = CConfigFileText::Parse(text);
    config->DisableAutoSave();
    // Values holding text such as $HOME come back as written.
    config->SetExpandEnvVars(false);
    return config;
}

bool CStateFile::Save(wxFileConfig& config, const wxString& path)
{
    wxMemoryOutputStream buffer;
    wxString error;
    if (!config.Save(buffer))
        error = "the settings could not be put into text";
    else
    {
        const size_t size = buffer.GetLength();
        std::string bytes(size, '\0');
        if (size > 0)
            buffer.CopyTo(bytes.data(), size);
        if (CSafeFile::Replace(path, bytes.data(), bytes.size(), CSafeFile::Options(), error))
            return true;
    }
    CLog::ErrorArgs(L"Unable to write the file %s: %s", static_cast<const wchar_t*>(path.wc_str()),
                    static_cast<const wchar_t*>(error.wc_str()));
    return false;
}
