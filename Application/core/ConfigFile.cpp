#include "ConfigFile.h"

#include "ConfigFileText.h"
#include "Log.h"
#include "SafeFile.h"

#include <wx/file.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
wxAssertHandler_t g_PreviousAssertHandler = nullptr;
bool g_Unreadable = false;
// The file's text, cleaned, while the base class constructor parses it.
std::string g_Cleaned;
std::unique_ptr<wxMemoryInputStream> g_Stream;

// Runs before the toolkit reads the file (it is the argument of the base
// class constructor): notes whether the file can be read at all, reads it
// through the same guard as the state files (the toolkit's own reading
// would let through what its parser asserts on and what its writer cannot
// write back), and silences assertions until the constructor body restores
// them.
wxInputStream& PrepareToOpen(const wxString& path)
{
    g_Unreadable = wxFileName::FileExists(path) && !wxFile::Access(path, wxFile::read);
    std::string bytes;
    if (!g_Unreadable && wxFileName::FileExists(path))
    {
        wxLogNull quiet;
        wxFile file(path);
        const wxFileOffset length = file.IsOpened() ? file.Length() : 0;
        if (length > 0)
        {
            bytes.resize(static_cast<size_t>(length));
            if (file.Read(&bytes[0], bytes.size()) != static_cast<ssize_t>(bytes.size()))
                g_Unreadable = true;
        }
    }
    const wxString cleaned = CConfigFileText::Clean(CConfigFileText::Decode(g_Unreadable ? std::string() : bytes));
    const wxScopedCharBuffer utf8 = cleaned.utf8_str();
    g_Cleaned.assign(utf8.data(), utf8.length());
    g_Stream = std::make_unique<wxMemoryInputStream>(g_Cleaned.data(), g_Cleaned.size());
    g_PreviousAssertHandler = wxSetAssertHandler(CConfigFileText::QuietAssert);
    return *g_Stream;
}

bool IsReadOnly(const wxString& path)
{
    struct stat info;
    if (stat(path.fn_str(), &info) != 0)
        return false;
    // Mode bits as well as access(): the owner's choice counts even for a
    // user (such as root) that could write anyway.
    return access(path.fn_str(), W_OK) != 0 || (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}
} // namespace

CConfigFile::CConfigFile(const wxString& path)
    : wxFileConfig(PrepareToOpen(path), wxConvUTF8), m_Path(path), m_Unreadable(g_Unreadable)
{
    wxSetAssertHandler(g_PreviousAssertHandler);
    g_PreviousAssertHandler = nullptr;
    g_Stream.reset();
    std::string().swap(g_Cleaned);
    DisableAutoSave();
    if (m_Unreadable)
        CLog::ErrorArgs(L"The settings file \"%s\" cannot be read; it will not be overwritten.",
                        static_cast<const wchar_t*>(path.wc_str()));
}

CConfigFile::~CConfigFile()
{
    Flush();
}

bool CConfigFile::Flush(bool)
{
    if (!m_Dirty)
        return true;
    const bool exists = wxFileName::FileExists(m_Path);
    if (exists && m_Unreadable)
        return false;
    if (exists && IsReadOnly(m_Path))
        return false;

    wxMemoryOutputStream buffer;
    if (!Save(buffer, wxConvUTF8))
        return false;
    const size_t size = buffer.GetLength();
    std::string bytes(size, '\0');
    if (size > 0)
        buffer.CopyTo(bytes.data(), size);
    wxString error;
    if (!CSafeFile::Replace(m_Path, bytes.data(), bytes.size(), CSafeFile::Options(), error))
    {
        CLog::ErrorArgs(L"Unable to write \"%s\": %s", static_cast<const wchar_t*>(m_Path.wc_str()),
                        static_cast<const wchar_t*>(error.wc_str()));
        return false;
    }
    m_Dirty = false;
    m_Unreadable = false;
    return true;
}

bool CConfigFile::RenameEntry(const wxString& oldName, const wxString& newName)
{
    return MarkDirty(wxFileConfig::RenameEntry(oldName, newName));
}

bool CConfigFile::RenameGroup(const wxString& oldName, const wxString& newName)
{
    return MarkDirty(wxFileConfig::RenameGroup(oldName, newName));
}

bool CConfigFile::DeleteEntry(const wxString& key, bool groupIfEmptyAlso)
{
    return MarkDirty(wxFileConfig::DeleteEntry(key, groupIfEmptyAlso));
}

bool CConfigFile::DeleteGroup(const wxString& key)
{
    return MarkDirty(wxFileConfig::DeleteGroup(key));
}

bool CConfigFile::DeleteAll()
{
    bool done = wxFileConfig::DeleteAll();
    // The configuration was read from the file's text, not from the file:
    // the toolkit does not know the file to remove.
    if (done && wxFileName::FileExists(m_Path))
    {
        wxLogNull quiet;
        done = wxRemoveFile(m_Path);
    }
    if (done)
    {
        m_Dirty = false;
        m_Unreadable = false;
    }
    return done;
}

bool CConfigFile::DoWriteString(const wxString& key, const wxString& value)
{
    return MarkDirty(wxFileConfig::DoWriteString(key, value));
}

bool CConfigFile::DoWriteLong(const wxString& key, long value)
{
    return MarkDirty(wxFileConfig::DoWriteLong(key, value));
}

#if wxUSE_BASE64
bool CConfigFile::DoWriteBinary(const wxString& key, const wxMemoryBuffer& buffer)
{
    return MarkDirty(wxFileConfig::DoWriteBinary(key, buffer));
}
#endif
