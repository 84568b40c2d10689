#pragma once

#include <wx/fileconf.h>
#include <wx/string.h>

// The settings file as the toolkit's file configuration, written safely.
//
// The toolkit's own flush may leave a half-written file behind when the
// program dies while writing, so this class turns the toolkit's automatic
// save off and writes the whole file itself: into a temporary file in the
// same folder, synced, then renamed over the old one. A file that could not
// be read when it was opened, or that the user made read-only, is never
// replaced.
class CConfigFile : public wxFileConfig
{
public:
    // Empty application and vendor names, the given local file, no global
    // file, the text encoding detected automatically.
    explicit CConfigFile(const wxString& path);
    // Writes what is not on disk yet.
    ~CConfigFile() override;

    // Writes the whole configuration to disk when anything changed since the
    // last successful write; false when the file was not replaced.
    bool Flush(bool currentOnly = false) override;

    bool RenameEntry(const wxString& oldName, const wxString& newName) override;
    bool RenameGroup(const wxString& oldName, const wxString& newName) override;
    bool DeleteEntry(const wxString& key, bool groupIfEmptyAlso = true) override;
    bool DeleteGroup(const wxString& key) override;
    // Forgets everything and removes the file.
    bool DeleteAll() override;

    const wxString& GetFilePath() const { return m_Path; }
    // Forgets what was changed since the last write, so that the file on
    // disk stays as it is (a restored file must not be overwritten).
    void DiscardChanges() { m_Dirty = false; }
    // The file is never replaced from now on (a damaged file the user may
    // still want to mend); the settings live in memory for this run.
    void KeepFileAsItIs() { m_Unreadable = true; }
    // True when the file existed but could not be read, or is kept as it is.
    bool IsUnreadable() const { return m_Unreadable; }
    bool HasUnsavedChanges() const { return m_Dirty; }

protected:
    bool DoWriteString(const wxString& key, const wxString& value) override;
    bool DoWriteLong(const wxString& key, long value) override;
#if wxUSE_BASE64
    bool DoWriteBinary(const wxString& key, const wxMemoryBuffer& buffer) override;
#endif

private:
    bool MarkDirty(bool changed)
    {
        m_Dirty = m_Dirty || changed;
        return changed;
    }

    wxString m_Path;
    bool m_Dirty = false;
    // The file existed but its contents could not be read: writing it would
    // replace the user's settings by what little the program knows.
    bool m_Unreadable = false;
};
