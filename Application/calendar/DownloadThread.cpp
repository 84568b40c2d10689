#include "DownloadThread.h"

#include "Clock.h"
#include "Config.h"
#include "CoreServices.h"
#include "CustomEvent.h"
#include "Log.h"
#include "PasswordManager.h"

#include <wx/event.h>
#include <wx/utils.h>

#include <curl/curl.h>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Credentials written into a URL ("scheme://user:password@host/") are
// never logged.
wxString LoggedUrl(const wxString& url)
{
    const size_t scheme = url.find("://");
    if (scheme == wxString::npos)
        return url;
    const size_t hostStart = scheme + 3;
    const size_t hostEnd = url.find_first_of("/?#", hostStart);
    const size_t at = url.rfind('@', hostEnd == wxString::npos ? wxString::npos : hostEnd);
    if (at == wxString::npos || at < hostStart)
        return url;
    return url.substr(0, hostStart) + "<REMOVED FROM LOG>" + url.substr(at);
}

const wchar_t* W(const wxString& text)
{
    return text.wc_str();
}

// Aborts a running transfer as soon as the thread is asked to stop, so that
// a slow server cannot hold up the program when it quits.
int OnProgress(void* thread, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<wxThread*>(thread)->TestDestroy() ? 1 : 0;
}

// The buffer of a transfer and the most it may hold.
struct LimitedBuffer
{
    wxMemoryBuffer* m_Buffer;
    long long m_Limit;
    bool m_CutOff = false;
};

// Appends like MemWrite while the limit holds; past it, takes nothing, so
// that libcurl ends the transfer.
size_t LimitedWrite(void* data, size_t size, size_t count, void* user)
{
    LimitedBuffer* target = static_cast<LimitedBuffer*>(user);
    const size_t bytes = size * count;
    if (static_cast<long long>(target->m_Buffer->GetDataLen() + bytes) > target->m_Limit)
    {
        target->m_CutOff = true;
        return 0;
    }
    return CDownloadThread::MemWrite(data, size, count, target->m_Buffer);
}
} // namespace

DownloadSettings DownloadSettings::FromConfig(const CConfig* config)
{
    DownloadSettings settings;
    settings.m_StartupDelaySecs = 5;
    settings.m_RestorePassword = [](const wxString& stored)
    { return CPasswordManager::RestorePassword(stored, "Proxy"); };
    if (config)
    {
        settings.m_ProxyServer = config->m_ProxyServer.m_Value;
        settings.m_ProxyUser = config->m_ProxyUser.m_Value;
        settings.m_ProxyPassword = config->m_ProxyPassword.m_Value;
        settings.m_ProxyType = config->m_ProxyType.m_Value;
        settings.m_RetryIfProxyFails = config->m_RetryIfProxyFails.m_Value;
        settings.m_StartupDelaySecs = config->m_StartupDelaySecs.m_Value;
        settings.m_MaxBytes = std::max(1LL, static_cast<long long>(config->m_MaxDownloadSizeMB.m_Value)) * 1024 * 1024;
    }
    return settings;
}

CDownloadThread::CDownloadThread(wxEvtHandler* owner, const wxString& url, int callerData,
                                 const wxString& callerText1, const wxString& callerText2,
                                 const wxString& callerText3, int eventId, const DownloadSettings& settings)
    : wxThread(wxTHREAD_DETACHED), m_Owner(owner), m_Url(DecodeUrl(url)), m_CallerData(callerData),
      m_CallerText1(callerText1), m_CallerText2(callerText2), m_CallerText3(callerText3), m_EventId(eventId),
      m_Settings(settings), m_Buffer(1024)
{
}

void CDownloadThread::Abandon()
{
    wxMutexLocker lock(m_OwnerLock);
    m_Owner = nullptr;
}

wxString CDownloadThread::DecodeUrl(const wxString& url)
{
    wxString decoded = url;
    decoded.Replace("%26", "&");
    decoded.Replace("%3A", ":");
    return decoded;
}

size_t CDownloadThread::MemWrite(void* data, size_t size, size_t count, void* buffer)
{
    const size_t bytes = size * count;
    if (buffer)
        static_cast<wxMemoryBuffer*>(buffer)->AppendData(data, bytes);
    return bytes;
}

bool CDownloadThread::GetLocalPath(const wxString& url, wxString& path)
{
    path.clear();
    CURLU* parsed = curl_url();
    if (!parsed)
        return false;
    bool local = false;
    if (curl_url_set(parsed, CURLUPART_URL, url.utf8_str(), CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME) ==
        CURLUE_OK)
    {
        char* scheme = nullptr;
        char* decoded = nullptr;
        if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK && scheme &&
            wxString::FromUTF8(scheme).IsSameAs("file", false))
        {
            local = true;
            if (curl_url_get(parsed, CURLUPART_PATH, &decoded, CURLU_URLDECODE) == CURLUE_OK && decoded)
                path = wxString::FromUTF8(decoded);
        }
        curl_free(scheme);
        curl_free(decoded);
    }
    else
    {
        // Not a URL to libcurl's parser: it is refused there as well, but a
        // text that says it is a file is not taken on trust.
        local = url.Strip(wxString::leading).Lower().StartsWith("file:");
    }
    curl_url_cleanup(parsed);
    return local;
}

bool CDownloadThread::CheckLocalFile(const wxString& url)
{
    wxString path;
    if (!GetLocalPath(url, path))
        return true;
    if (!path.empty())
    {
        // What cannot be looked at, libcurl cannot open either; it says why.
        struct stat info;
        if (stat(path.fn_str(), &info) != 0 || S_ISREG(info.st_mode))
            return true;
    }
    m_Result = CURLE_FILE_COULDNT_READ_FILE;
    m_ErrorText = "not a regular file";
    CLog::WarningArgs(L"Refused to read %s: it is not a regular file.", W(LoggedUrl(url)));
    return false;
}

void CDownloadThread::CutOff(const wxString& url, wxMemoryBuffer& buffer)
{
    buffer.SetDataLen(0);
    m_Result = CURLE_FILESIZE_EXCEEDED;
    m_ErrorText = wxString::Format("larger than %lld bytes", m_Settings.m_MaxBytes);
    CLog::WarningArgs(L"The download of %s was cut off: it is larger than %lld bytes.", W(LoggedUrl(url)),
                      m_Settings.m_MaxBytes);
}

void CDownloadThread::ReadLocalFile(const wxString& url, wxMemoryBuffer& buffer)
{
    CLog::Debug("Trying to read the file the old way...");
    // Opened without blocking, so that a pipe cannot hold the thread, and
    // checked on the open file itself.
    const int file = open(url.Mid(7).fn_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info;
    if (file < 0 || fstat(file, &info) != 0 || !S_ISREG(info.st_mode))
    {
        if (file >= 0)
            close(file);
        CLog::WarningArgs(L"Unable to read the file: %s", W(url));
        return;
    }
    if (info.st_size > m_Settings.m_MaxBytes)
    {
        close(file);
        CutOff(url, buffer);
        return;
    }
    const size_t length = static_cast<size_t>(info.st_size);
    size_t done = 0;
    if (length > 0)
    {
        char* target = static_cast<char*>(buffer.GetAppendBuf(length));
        while (done < length)
        {
            const ssize_t read = ::read(file, target + done, length - done);
            if (read <= 0)
                break;
            done += static_cast<size_t>(read);
        }
        buffer.UngetAppendBuf(done);
    }
    close(file);
    CLog::DebugArgs(L"Read %i bytes from file %s", static_cast<int>(done), W(url));
}

wxThread::ExitCode CDownloadThread::Entry()
{
    if (m_Settings.m_StartupDelaySecs > 0)
    {
        ICoreServices* services = GetCoreServices();
        const long long start = services ? services->GetStartTime() : 0;
        while (!TestDestroy() && CClock::SteadyMillis() / 1000 < start + m_Settings.m_StartupDelaySecs)
            wxMilliSleep(100);
    }

    int responseCode = 0;
    if (!TestDestroy())
        responseCode = DownloadData(m_Url, m_Buffer);

    // A thread asked to stop before it posted ends and deletes itself at
    // once: an event pointing at it would reach its receiver after that.
    {
        wxMutexLocker lock(m_OwnerLock);
        if (m_Owner && !TestDestroy())
        {
            auto* event = new wxCommandEvent(wxEVT_CUSTOM_EVENT, m_EventId);
            event->SetInt(responseCode);
            event->SetClientData(this);
            wxQueueEvent(m_Owner, event);
        }
    }

    while (!TestDestroy())
        wxMilliSleep(100);
    return 0;
}

int CDownloadThread::DownloadData(const wxString& url, wxMemoryBuffer& buffer)
{
    if (!CheckLocalFile(url))
        return 0;
    CURL* curl = curl_easy_init();
    if (!curl)
    {
        CLog::Error("Unable to initialize the network library.");
        return 0;
    }

    long responseCode = 0;
    char errorBuffer[CURL_ERROR_SIZE];
    const wxScopedCharBuffer urlUtf8 = url.utf8_str();
    const wxScopedCharBuffer authorities = m_Settings.m_CertificateAuthorities.utf8_str();
    for (int pass = 0; pass < 2 && !TestDestroy(); ++pass)
    {
        CLog::DebugArgs(L"Downloading: %s", W(LoggedUrl(url)));
        InitGeneralSettings(curl);

        curl_easy_setopt(curl, CURLOPT_URL, urlUtf8.data());
        curl_easy_setopt(curl, CURLOPT_USERAGENT, "Vantorelle-Calendar/1.1");
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, nullptr);
        curl_easy_setopt(curl, CURLOPT_READDATA, nullptr);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE, 0L);
        LimitedBuffer target{&buffer, m_Settings.m_MaxBytes};
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &LimitedWrite);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &target);
        // A declared size above the limit ends the transfer before the body.
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(m_Settings.m_MaxBytes));
        errorBuffer[0] = 0;
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!m_Settings.m_CertificateAuthorities.empty())
            curl_easy_setopt(curl, CURLOPT_CAINFO, authorities.data());
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
        // URLs come from skins: only the schemes a download is meant for,
        // and a redirect never leads to a local file.
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,file");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, m_Settings.m_ConnectTimeoutSecs);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, m_Settings.m_StallTimeoutSecs);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, m_Settings.m_TotalTimeoutSecs);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, static_cast<wxThread*>(this));
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

        // A retried attempt starts from nothing: bytes of the failed one
        // must not end up in front of the real content.
        buffer.SetDataLen(0);
        const CURLcode result = curl_easy_perform(curl);
        m_Result = result;
        m_ErrorText = wxString::FromUTF8(errorBuffer);
        if (m_ErrorText.empty() && result != CURLE_OK)
            m_ErrorText = wxString::FromUTF8(curl_easy_strerror(result));
        if (target.m_CutOff || result == CURLE_FILESIZE_EXCEEDED)
        {
            responseCode = 0;
            CutOff(url, buffer);
            break;
        }

        if (result == CURLE_COULDNT_RESOLVE_PROXY || result == CURLE_COULDNT_RESOLVE_HOST ||
            result == CURLE_COULDNT_CONNECT || result == CURLE_RECV_ERROR)
        {
            CLog::Warning("Unable to connect to the host.");
            if (!m_ProxyDisabled && m_Settings.m_RetryIfProxyFails && !m_Settings.m_ProxyServer.empty())
            {
                m_ProxyDisabled = true;
                continue;
            }
            break;
        }

        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &responseCode);
        CLog::DebugArgs(L"Download finished: %s (%i) %i", W(LoggedUrl(url)), static_cast<int>(result),
                        static_cast<int>(responseCode));
        if (result == CURLE_OK && responseCode >= 200 && responseCode <= 299)
        {
            const char zero = 0;
            buffer.AppendData(&zero, 1);
            break;
        }
        // A success whose body broke off is no success.
        if (responseCode >= 200 && responseCode <= 299)
            responseCode = 0;

        if (errorBuffer[0])
            CLog::Debug("Curl error: " + wxString::FromUTF8(errorBuffer));
        if (result == CURLE_PEER_FAILED_VERIFICATION || result == CURLE_SSL_CONNECT_ERROR ||
            result == CURLE_SSL_CACERT_BADFILE)
            CLog::WarningArgs(L"Secure connection to %s refused: %s", W(LoggedUrl(url)), W(m_ErrorText));
        if (result == CURLE_FILE_COULDNT_READ_FILE && url.StartsWith("file://"))
            ReadLocalFile(url, buffer);
        break;
    }

    curl_easy_cleanup(curl);
    return static_cast<int>(responseCode);
}

void CDownloadThread::InitGeneralSettings(void* handle)
{
    CURL* curl = static_cast<CURL*>(handle);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (m_Settings.m_ProxyServer.empty() || m_ProxyDisabled)
    {
        curl_easy_setopt(curl, CURLOPT_PROXY, nullptr);
        curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, nullptr);
        curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, nullptr);
        curl_easy_setopt(curl, CURLOPT_PROXYAUTH, 0L);
        return;
    }

    curl_easy_setopt(curl, CURLOPT_PROXY, static_cast<const char*>(m_Settings.m_ProxyServer.utf8_str()));
    long type = CURLPROXY_HTTP;
    if (m_Settings.m_ProxyType == 1)
        type = CURLPROXY_SOCKS4;
    else if (m_Settings.m_ProxyType == 2)
        type = CURLPROXY_SOCKS5;
    curl_easy_setopt(curl, CURLOPT_PROXYTYPE, type);
    if (!m_Settings.m_ProxyUser.empty())
    {
        // Name and password go separately, so that neither needs escaping.
        curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME,
                         static_cast<const char*>(m_Settings.m_ProxyUser.utf8_str()));
        wxString password;
        if (!m_Settings.m_ProxyPassword.empty() && m_Settings.m_RestorePassword)
            password = m_Settings.m_RestorePassword(m_Settings.m_ProxyPassword);
        curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD,
                         password.empty() ? nullptr : static_cast<const char*>(password.utf8_str()));
        curl_easy_setopt(curl, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
    }
}
