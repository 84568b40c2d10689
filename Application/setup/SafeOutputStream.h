#pragma once

#include "SafeFile.h"

#include <wx/stream.h>

// An output stream that replaces a file the safe way (CSafeFile::Writer):
// what is written goes into a working file beside it, and only Commit puts
// it in the file's place. A stream destroyed without Commit leaves the old
// file as it was. The toolkit's zip writer is put on it.
class CSafeOutputStream : public wxOutputStream
{
public:
    CSafeOutputStream(const wxString& path, const CSafeFile::Options& options);
    ~CSafeOutputStream() override;

    bool IsOk() const override { return m_Opened && wxOutputStream::IsOk(); }
    // Syncs and renames; false (with the reason) when anything failed on
    // the way.
    bool Commit(wxString& error);
    // Why the working file could not be made.
    const wxString& GetOpenError() const { return m_OpenError; }

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override;

private:
    CSafeFile::Writer m_Writer;
    bool m_Opened = false;
    wxString m_OpenError;
};
