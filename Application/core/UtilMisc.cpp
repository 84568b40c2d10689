#include "Util.h"

#include "CoreServices.h"
#include "ImageTools.h"
#include "Log.h"
#include "MathParser.h"
#include "ResourceArchive.h"
#include "SafeFile.h"

#include "base64.h"

#include <wx/bitmap.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/thread.h>
#include <wx/translation.h>
#include <wx/uri.h>

#include <lua.hpp>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>
#include <memory>
#include <random>
#include <string>

#include <sys/stat.h>

namespace
{
const wxString c_SeedFileName = "randomseed";
const size_t c_SeedSize = 4;

const int c_VersionMajor = VT_VERSION_MAJOR;
const int c_VersionMinor = VT_VERSION_MINOR;
const int c_VersionRelease = VT_VERSION_PATCH;

wxString SeedFilePath()
{
    ICoreServices* services = GetCoreServices();
    if (!services)
        return wxEmptyString;
    const wxString folder = services->GetPath(PATH_SETTINGS);
    if (folder.empty())
        return wxEmptyString;
    return folder + c_SeedFileName;
}

bool IsLowerHexUuid(const std::string& text)
{
    if (text.size() != 36)
        return false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23)
        {
            if (c != '-')
                return false;
        }
        else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// The kernel's UUID generator (random, version 4); empty when unavailable.
std::string KernelUuid()
{
    FILE* file = fopen("/proc/sys/kernel/random/uuid", "rb");
    if (!file)
        return std::string();
    char buffer[64] = {};
    const size_t read = fread(buffer, 1, sizeof(buffer) - 1, file);
    fclose(file);
    std::string text(buffer, read);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    for (char& c : text)
    {
        if (c >= 'A' && c <= 'F')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return IsLowerHexUuid(text) ? text : std::string();
}

wxString RandomUuid()
{
    std::random_device device;
    unsigned char bytes[16];
    for (size_t i = 0; i < sizeof(bytes); i += 4)
    {
        const uint32_t value = device();
        memcpy(bytes + i, &value, 4);
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return wxString::Format("%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", bytes[0],
                            bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                            bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
}
} // namespace

wxString CUtil::CreateGUID()
{
    const std::string kernel = KernelUuid();
    if (!kernel.empty())
        return wxString::FromAscii(kernel.c_str());
    return RandomUuid();
}

wxMemoryBuffer CUtil::GetRandomSeed()
{
    wxMemoryBuffer buffer;
    const wxString path = SeedFilePath();
    if (path.empty())
        return buffer;
    FILE* file = fopen(path.utf8_str(), "rb");
    if (!file)
        return buffer;
    unsigned char bytes[c_SeedSize];
    const size_t read = fread(bytes, 1, c_SeedSize, file);
    fclose(file);
    if (read == c_SeedSize)
        buffer.AppendData(bytes, c_SeedSize);
    return buffer;
}

wxMemoryBuffer CUtil::CreateRandomSeed()
{
    wxMemoryBuffer buffer;
    const wxString path = SeedFilePath();
    if (path.empty())
        return buffer;
    // The seed keys the stored passwords, so it comes from the system's
    // entropy source rather than from a generator seeded with the clock.
    std::random_device device;
    const uint32_t value = device();
    // The seed is key material: the file is readable by its owner only,
    // whatever mode an older copy had.
    CSafeFile::Options options;
    options.newMode = S_IRUSR | S_IWUSR;
    options.keepMode = false;
    wxString error;
    if (!CSafeFile::Replace(path, &value, c_SeedSize, options, error))
    {
        CLog::WarningArgs(L"Unable to write the file %s: %s", static_cast<const wchar_t*>(path.wc_str()),
                          static_cast<const wchar_t*>(error.wc_str()));
        return buffer;
    }
    buffer.AppendData(&value, c_SeedSize);
    return buffer;
}

wxString CUtil::BufferToString(const wxMemoryBuffer& buffer)
{
    // The encoder takes a length of 0 as "NUL-terminated text".
    if (buffer.GetDataLen() == 0)
        return wxEmptyString;
    char* text = nullptr;
    const size_t length =
        Curl_base64_encode(static_cast<const char*>(buffer.GetData()), buffer.GetDataLen(), &text);
    wxString result;
    if (text)
        result = wxString::FromAscii(text, length);
    free(text);
    return result;
}

wxMemoryBuffer CUtil::StringToBuffer(const wxString& text)
{
    wxMemoryBuffer buffer;
    const wxScopedCharBuffer utf8 = text.utf8_str();
    unsigned char* bytes = nullptr;
    const size_t length = Curl_base64_decode(utf8.data(), &bytes);
    if (bytes && length > 0)
        buffer.AppendData(bytes, length);
    free(bytes);
    return buffer;
}

wxBitmapType CUtil::GetBitmapType(const wxString& name)
{
    const wxString lower = name.Lower();
    const wxString last3 = lower.Right(3);
    if (last3 == "png")
        return wxBITMAP_TYPE_PNG;
    if (last3 == "jpg" || lower.Right(4) == "jpeg")
        return wxBITMAP_TYPE_JPEG;
    if (last3 == "bmp")
        return wxBITMAP_TYPE_BMP;
    if (last3 == "ico")
        return wxBITMAP_TYPE_ICO;
    return wxBITMAP_TYPE_ANY;
}

double CUtil::ToDouble(const wxString& text)
{
    // Read the same under every locale: skins and settings are written
    // with "." or "," as the decimal separator, depending on who wrote them.
    // The leading number counts ("2.5px" is 2.5).
    wxString number = text;
    number.Replace(",", ".");
    number.Trim(false);
    double value = 0.0;
    number.ToCDouble(&value);
    return value;
}

wxString CUtil::FromDouble(double value)
{
    wxString text = wxString::Format("%g", value);
    text.Replace(",", ".");
    return text;
}

wxString CUtil::FromDouble(double value, int decimals)
{
    // The C library writes with the locale's separator, and "%f" has no
    // grouping: the one "," can only be the decimal separator.
    wxString text = wxString::Format("%.*f", decimals, value);
    text.Replace(",", ".");
    return text;
}

long CUtil::ToLong(const wxString& text, long defaultValue)
{
    const wxString trimmed = wxString(text).Trim(false);
    if (trimmed.empty() || trimmed[0] < '0' || trimmed[0] > '9')
        return defaultValue;
    long value = 0;
    for (wxString::const_iterator it = trimmed.begin(); it != trimmed.end(); ++it)
    {
        const wxUniChar c = *it;
        if (c < '0' || c > '9')
            break;
        const long digit = static_cast<long>(c.GetValue() - '0');
        if (value > (LONG_MAX - digit) / 10)
            return LONG_MAX;
        value = value * 10 + digit;
    }
    return value;
}

wxString CUtil::EncodeForIni(const wxString& text)
{
    wxString encoded = text;
    encoded.Replace("/", "_#FS#_");
    return encoded;
}

wxString CUtil::DecodeForIni(const wxString& text)
{
    wxString decoded = text;
    decoded.Replace("_#FS#_", "/");
    return decoded;
}

wxString CUtil::EncodePath(const wxString& path)
{
    // The URI parser leaves "%", "#" and "?" alone because they mean something
    // in a URI; in a file path they are plain characters, and a "#" would be
    // taken for the start of the archive part of the location.
    wxString escaped;
    for (wxString::const_iterator it = path.begin(); it != path.end(); ++it)
    {
        const wxUniChar c = *it;
        if (c == '%')
            escaped += "%25";
        else if (c == '#')
            escaped += "%23";
        else if (c == '?')
            escaped += "%3F";
        else
            escaped += c;
    }
    return wxURI(escaped).BuildURI();
}

void CUtil::AddPathSeparator(wxString& path)
{
    if (!path.EndsWith("\\") && !path.EndsWith("/"))
        path += "/";
}

wxString CUtil::ExtractPath(const wxString& path)
{
    int pos = path.Find('\\', true);
    if (pos == wxNOT_FOUND)
        pos = path.Find('/', true);
    if (pos == wxNOT_FOUND)
        return wxEmptyString;
    return path.Left(static_cast<size_t>(pos) + 1);
}

wxString CUtil::GetExecutablePath()
{
    return wxStandardPaths::Get().GetExecutablePath();
}

wxString CUtil::FixHotkeyString(const wxString& name)
{
    wxString text = name;
    text.Replace("Hotkey_", wxEmptyString);
    text.Replace("_", " ");
    return wxGetTranslation(text);
}

wxBitmap CUtil::ReadIcon(const wxString& name)
{
    ICoreServices* services = GetCoreServices();
    const wxString archive = services ? services->GetPath(PATH_RESOURCES) + "resources.zrc" : wxString();
    // Menus show the same icons again and again: each is read once for the
    // process (for each display scale and each version of the archive), on
    // the main thread.
    static std::map<wxString, wxBitmap> kept;
    const bool keep = wxIsMainThread();
    const wxString key = wxString::Format("%s|%g|%s|%s", name, GetDPIScale(), archive, ResourceArchive::Version(archive));
    if (keep)
    {
        std::map<wxString, wxBitmap>::iterator found = kept.find(key);
        if (found != kept.end())
            return found->second;
    }
    std::unique_ptr<wxInputStream> file = ResourceArchive::Open(archive, "res/icons/" + name);
    if (!file)
    {
        CLog::WarningArgs(L"Failed to load the icon: %s", static_cast<const wchar_t*>(name.wc_str()));
        return wxBitmap();
    }
    wxImage image;
    {
        // The image handler reports broken data through the toolkit's log;
        // the warning below says it once, in the program's words.
        wxLogNull quiet;
        image.LoadFile(*file, wxBITMAP_TYPE_PNG);
    }
    if (!image.IsOk())
    {
        CLog::WarningArgs(L"Failed to create the icon: %s", static_cast<const wchar_t*>(name.wc_str()));
        return wxBitmap();
    }
    CImageTools::RescaleForDPI(image);
    const wxBitmap icon(image, 32);
    if (keep)
        kept.emplace(key, icon);
    return icon;
}

wxChar CUtil::GetFirstChar(const wxString& text)
{
    if (text.empty())
        return 0;
    if (text.length() > 2 && text.StartsWith("U+"))
    {
        // Hex digits only: the C library would also take a sign, blanks or
        // "0x". A value beyond the last code point is no character either.
        unsigned long code = 0;
        for (size_t i = 2; i < text.length(); ++i)
        {
            const wxUniChar c = text[i];
            unsigned long digit;
            if (c >= '0' && c <= '9')
                digit = c.GetValue() - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c.GetValue() - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c.GetValue() - 'A' + 10;
            else
                return 0;
            code = code * 16 + digit;
            if (code > 0x10FFFF)
                return 0;
        }
        return static_cast<wxChar>(code);
    }
    return static_cast<wxChar>(text[0].GetValue());
}

void CUtil::ParseShowMonth(const wxString& text, int& month, bool& absolute)
{
    month = 0;
    absolute = false;
    if (text.empty())
        return;
    // A sign makes the value an offset from the displayed month, whatever
    // the arithmetic after it gives.
    const bool relative = text.StartsWith("+") || text.StartsWith("-");
    const wxString expression = text.StartsWith("+") ? text.Mid(1) : text;
    wxString value = wxString::Format("%i", CMathParser::Evaluate(expression));
    if (relative && !value.StartsWith("-"))
        value = "+" + value;
    month = static_cast<int>(wxAtol(value));
    absolute = month != 0 && !value.StartsWith("+") && !value.StartsWith("-");
}

wxString CUtil::WrapText(const wxString& text, int width)
{
    // A width below 1 could never make progress: such a text stays as it is.
    if (width < 1)
        return text;
    const std::wstring source = text.ToStdWstring();
    const size_t limit = static_cast<size_t>(width);
    std::wstring result;
    size_t start = 0;
    while (source.size() - start > limit)
    {
        // The head is the next `limit` characters.
        const size_t headEnd = start + limit;
        size_t lineBreak = std::wstring::npos;
        size_t blank = std::wstring::npos;
        for (size_t i = headEnd; i > start && lineBreak == std::wstring::npos; --i)
        {
            if (source[i - 1] == L'\n')
                lineBreak = i - 1;
            else if (source[i - 1] == L' ' && blank == std::wstring::npos)
                blank = i - 1;
        }
        if (lineBreak != std::wstring::npos)
        {
            result.append(source, start, lineBreak + 1 - start);
            start = lineBreak + 1;
        }
        else if (blank != std::wstring::npos)
        {
            result.append(source, start, blank - start);
            result += L'\n';
            start = blank + 1;
        }
        else
        {
            result.append(source, start, limit);
            result += L'\n';
            start = headEnd;
        }
    }
    result.append(source, start, std::wstring::npos);
    return wxString(result);
}

void CUtil::DumpLuaStack(lua_State* state)
{
    const int size = lua_gettop(state);
    CLog::DebugArgs(L"Stack size: %i", size);
    for (int i = 1; i <= size; ++i)
    {
        const int index = i - size - 1;
        const int type = lua_type(state, i);
        switch (type)
        {
        case LUA_TBOOLEAN:
            CLog::DebugArgs(L"%i - Boolean: %s", index, lua_toboolean(state, i) ? L"true" : L"false");
            break;
        case LUA_TNUMBER:
            CLog::DebugArgs(L"%i - Number: %g", index, static_cast<double>(lua_tonumber(state, i)));
            break;
        case LUA_TSTRING:
            CLog::DebugArgs(L"%i - String: %S", index, lua_tostring(state, i));
            break;
        default:
            CLog::DebugArgs(L"%i - Unknown: %S", index, lua_typename(state, type));
            break;
        }
    }
}

bool CUtil::Is64Bit()
{
    return true;
}

wxString CUtil::GetVersionNumber()
{
    return wxString::Format("%i.%i", c_VersionMajor, c_VersionMinor) +
           wxString::Format(".%i", c_VersionRelease);
}
