#include "SafeOutputStream.h"

CSafeOutputStream::CSafeOutputStream(const wxString& path, const CSafeFile::Options& options)
{
    m_Opened = m_Writer.Open(path, options, m_OpenError);
    if (!m_Opened)
        m_lasterror = wxSTREAM_WRITE_ERROR;
}

CSafeOutputStream::~CSafeOutputStream() = default;

size_t CSafeOutputStream::OnSysWrite(const void* buffer, size_t size)
{
    if (!m_Opened || !m_Writer.Write(buffer, size))
    {
        m_lasterror = wxSTREAM_WRITE_ERROR;
        return 0;
    }
    return size;
}

bool CSafeOutputStream::Commit(wxString& error)
{
    if (!m_Opened)
    {
        error = m_OpenError;
        return false;
    }
    if (GetLastError() != wxSTREAM_NO_ERROR)
    {
        // The writer tells the reason of its own failure; a failure of the
        // stream's user leaves it whole, so it is thrown away.
        wxString reason;
        if (m_Writer.HasFailed())
            m_Writer.Commit(reason);
        else
            m_Writer.Abort();
        error = reason.empty() ? wxString("the archive was not written whole") : reason;
        return false;
    }
    return m_Writer.Commit(error);
}
