#pragma once

#include <wx/buffer.h>
#include <wx/string.h>
#include <wx/thread.h>

#include <functional>

class CConfig;
class wxEvtHandler;

// What a download needs from the settings, copied by its creator on the
// main thread so that the thread never reads the settings model.
struct DownloadSettings
{
    // The proxy settings and the start-up delay of the settings model (the
    // built-in defaults without one), the proxy password restored by the
    // password store.
    static DownloadSettings FromConfig(const CConfig* config);

    wxString m_ProxyServer;
    wxString m_ProxyUser;
    // In the password store's stored form; m_RestorePassword turns it into
    // the password (the store's restore under the name "Proxy").
    wxString m_ProxyPassword;
    std::function<wxString(const wxString&)> m_RestorePassword;
    // 0 HTTP, 1 SOCKS4, 2 SOCKS5.
    int m_ProxyType = 0;
    bool m_RetryIfProxyFails = false;
    int m_StartupDelaySecs = 0;

    // Limits that keep a silent or dead server from holding the thread for
    // ever: connection set-up, a stall (not one byte in this many seconds)
    // and the whole transfer.
    long m_ConnectTimeoutSecs = 30;
    long m_StallTimeoutSecs = 60;
    long m_TotalTimeoutSecs = 900;
    // The largest body a download keeps (the setting "MaxDownloadSizeMB");
    // a larger one is cut off there and reported as a failure.
    long long m_MaxBytes = 32LL * 1024 * 1024;
    // A PEM file of authorities to trust instead of the system's; empty for
    // the system's trust store.
    wxString m_CertificateAuthorities;
};

// Fetches one URL (http, https or file) on a detached thread of its own and
// queues the program's command event with the given id to its owner: the
// integer field holds the HTTP response code (0 when no response came), the
// client data points to this thread. The receiver reads the result from the
// thread and then calls Delete(); the thread ends and deletes itself.
//
// Server certificates and host names are always verified. A "file:" URL
// must name a regular file (never a device or a pipe, which could give
// bytes without end or none at all). A body larger than the settings'
// limit is cut off there: the buffer is emptied, the code is 0 and the
// result CURLE_FILESIZE_EXCEEDED. A 2xx answer whose body did not arrive
// whole is reported with the code 0 as well.
class CDownloadThread : public wxThread
{
public:
    CDownloadThread(wxEvtHandler* owner, const wxString& url, int callerData, const wxString& callerText1,
                    const wxString& callerText2, const wxString& callerText3, int eventId,
                    const DownloadSettings& settings);

    // The text with "%26" turned into "&" and "%3A" into ":".
    static wxString DecodeUrl(const wxString& url);

    // libcurl's write callback: appends to the wxMemoryBuffer given as user
    // pointer; with none it only counts.
    static size_t MemWrite(void* data, size_t size, size_t count, void* buffer);

    // The local path a "file:" URL names, decoded as libcurl decodes it;
    // false for any other URL (and for one libcurl cannot parse, in path
    // an empty text).
    static bool GetLocalPath(const wxString& url, wxString& path);

    // Results, for the receiver after the event arrived.
    const wxMemoryBuffer& GetBuffer() const { return m_Buffer; }
    const wxString& GetUrl() const { return m_Url; }
    int GetCallerData() const { return m_CallerData; }
    const wxString& GetCallerText1() const { return m_CallerText1; }
    const wxString& GetCallerText2() const { return m_CallerText2; }
    const wxString& GetCallerText3() const { return m_CallerText3; }
    // libcurl's result code and error message of the last attempt.
    int GetResult() const { return m_Result; }
    const wxString& GetErrorText() const { return m_ErrorText; }

    // For a receiver that goes away before the thread reported: once this
    // returns, the thread queues nothing more to it. The receiver then
    // calls Delete() as usual.
    void Abandon();

protected:
    ExitCode Entry() override;

private:
    // Runs the transfer into the buffer; the HTTP response code, 0 when none.
    int DownloadData(const wxString& url, wxMemoryBuffer& buffer);
    // False (logged, with the result set) when the URL names a local file
    // that is no regular file, or one libcurl's URL parser refuses.
    bool CheckLocalFile(const wxString& url);
    // Reads a local file the program's own way when libcurl could not;
    // never more than the size limit.
    void ReadLocalFile(const wxString& url, wxMemoryBuffer& buffer);
    // Empties the buffer and records the cut-off.
    void CutOff(const wxString& url, wxMemoryBuffer& buffer);
    void InitGeneralSettings(void* curl);

    // The receiver, cleared by Abandon; guarded by m_OwnerLock.
    wxEvtHandler* m_Owner;
    wxMutex m_OwnerLock;
    wxString m_Url;
    int m_CallerData;
    wxString m_CallerText1;
    wxString m_CallerText2;
    wxString m_CallerText3;
    int m_EventId;
    DownloadSettings m_Settings;
    bool m_ProxyDisabled = false;
    wxMemoryBuffer m_Buffer;
    int m_Result = 0;
    wxString m_ErrorText;
};
