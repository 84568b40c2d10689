#include "ConfigFileText.h"

#include "Log.h"

#include <wx/convauto.h>
#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <map>
#include <vector>

namespace
{
// White space as the toolkit's parser skips it.
bool IsSpace(wxUniChar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The parser reads a line through a C string: it ends at the first NUL.
wxString ParsedPart(const wxString& line)
{
    const size_t nul = line.find(wxUniChar(0));
    return nul == wxString::npos ? line : line.substr(0, nul);
}

// A backslash takes the next character as it is.
wxString Unescape(const wxString& text)
{
    wxString result;
    for (size_t i = 0; i < text.length(); ++i)
    {
        if (text[i] == '\\' && ++i >= text.length())
            break;
        result += text[i];
    }
    return result;
}

// The group path as the toolkit resolves a header's name: split at "/",
// empty parts dropped, ".." goes one level up. A "." part is skipped but,
// as in the toolkit, the characters after it join it (so "./A" names the
// group ".A"). Lower case, because the toolkit compares groups ignoring it.
wxString GroupPath(const wxString& name)
{
    std::vector<wxString> parts;
    wxString current;
    for (size_t i = 0;; ++i)
    {
        if (i == name.length() || name[i] == '/')
        {
            if (current == ".")
            {
            }
            else if (current == "..")
            {
                if (!parts.empty())
                    parts.pop_back();
                current.clear();
            }
            else if (!current.empty())
            {
                parts.push_back(current);
                current.clear();
            }
            if (i == name.length())
                break;
        }
        else
            current += name[i];
    }
    wxString path;
    for (const wxString& part : parts)
        path += "/" + part;
    return path.Lower();
}

// True for a group header; path receives the group it names ("" for the
// root).
bool IsGroupHeader(const wxString& line, wxString& path)
{
    size_t i = 0;
    while (i < line.length() && IsSpace(line[i]))
        ++i;
    if (i >= line.length() || line[i] != '[')
        return false;
    const size_t start = ++i;
    for (; i < line.length() && line[i] != ']'; ++i)
        if (line[i] == '\\')
            ++i;
    if (i >= line.length())
        return false;
    path = GroupPath(Unescape(line.substr(start, i - start)));
    return true;
}

// True for a line that the parser reads as an entry; name receives the
// entry's name as the parser makes it (empty for an entry without one).
bool IsEntry(const wxString& line, wxString& name)
{
    size_t i = 0;
    while (i < line.length() && IsSpace(line[i]))
        ++i;
    if (i >= line.length() || line[i] == ';' || line[i] == '#' || line[i] == '[')
        return false;
    const size_t start = i;
    for (; i < line.length() && line[i] != '='; ++i)
        if (line[i] == '\\' && ++i >= line.length())
            break;
    wxString key = line.substr(start, std::min(i, line.length()) - start);
    key.Trim(true);
    name = Unescape(key);
    return i < line.length() && line[i] == '=';
}

// The entry an entry line stands for: the parser takes a leading "!" for a
// mark (an immutable entry) and compares names ignoring case.
wxString EntryKey(const wxString& name)
{
    return (name.StartsWith("!") ? name.Mid(1) : name).Lower();
}

struct Block
{
    std::vector<wxString> m_Lines;
};
} // namespace

wxString CConfigFileText::Clean(const wxString& text)
{
    // Lines as the toolkit splits them. A byte-order mark at the start of a
    // line is dropped: the line may become the first of a saved file, and
    // the mark would then be read as the file's own and vanish.
    std::vector<wxString> lines;
    wxString current;
    for (size_t i = 0; i < text.length(); ++i)
    {
        const wxUniChar c = text[i];
        if (c == '\n' || c == '\r')
        {
            lines.push_back(current);
            current.clear();
            if (c == '\r' && i + 1 < text.length() && text[i + 1] == '\n')
                ++i;
        }
        else if (c != wxUniChar(0xFEFF) || !current.empty())
            current += c;
    }
    if (!current.empty())
        lines.push_back(current);

    // Blocks in the order of their first header; the lines before any
    // header form the first. Headers of the root never clash.
    std::vector<Block> blocks(1);
    std::map<wxString, size_t> firstBlock;
    size_t block = 0;
    wxString name;
    for (const wxString& line : lines)
    {
        const wxString parsed = ParsedPart(line);
        wxString path;
        if (IsGroupHeader(parsed, path))
        {
            const auto found = path.empty() ? firstBlock.end() : firstBlock.find(path);
            if (found != firstBlock.end())
            {
                block = found->second;
                continue;
            }
            block = blocks.size();
            blocks.emplace_back();
            if (!path.empty())
                firstBlock[path] = block;
        }
        else if (IsEntry(parsed, name) && EntryKey(name).empty())
            continue;
        blocks[block].m_Lines.push_back(line);
    }

    // An entry named twice in one group: the parser keeps one line for it
    // (the last, or the first when that one is marked immutable with "!")
    // and forgets the other, which a later change of the group (a new
    // group after it, a deletion) leaves behind in another group.
    for (Block& each : blocks)
    {
        struct Seen
        {
            size_t m_First;
            size_t m_Last;
            bool m_Immutable;
        };
        std::map<wxString, Seen> seen;
        for (size_t i = 0; i < each.m_Lines.size(); ++i)
        {
            if (!IsEntry(ParsedPart(each.m_Lines[i]), name))
                continue;
            const auto found = seen.find(EntryKey(name));
            if (found == seen.end())
                seen[EntryKey(name)] = {i, i, name.StartsWith("!")};
            else
                found->second.m_Last = i;
        }
        std::vector<wxString> kept;
        for (size_t i = 0; i < each.m_Lines.size(); ++i)
        {
            if (IsEntry(ParsedPart(each.m_Lines[i]), name))
            {
                const Seen& entry = seen[EntryKey(name)];
                if (i != (entry.m_Immutable ? entry.m_First : entry.m_Last))
                    continue;
            }
            kept.push_back(each.m_Lines[i]);
        }
        each.m_Lines.swap(kept);
    }

    wxString cleaned;
    cleaned.reserve(text.length() + 1);
    for (const Block& each : blocks)
        for (const wxString& line : each.m_Lines)
            cleaned << line << '\n';
    return cleaned;
}

wxString CConfigFileText::Decode(const std::string& bytes)
{
    wxString text(bytes.data(), wxConvAuto(), bytes.size());
    if (text.empty() && !bytes.empty())
        text = wxString(bytes.data(), wxConvISO8859_1, bytes.size());
    for (wxString::iterator it = text.begin(); it != text.end(); ++it)
    {
        const wxUniChar::value_type value = (*it).GetValue();
        if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            *it = wxUniChar(0xFFFD);
    }
    return text;
}

wxFileConfig* CConfigFileText::Parse(const std::string& bytes)
{
    const wxString text = Decode(bytes);
    // The converted bytes may point into the string: it must outlive them.
    const wxString cleanText = Clean(text);
    const wxScopedCharBuffer cleaned = cleanText.utf8_str();
    wxMemoryInputStream stream(cleaned.data(), cleaned.length());

    wxLogNull quiet;
    const wxAssertHandler_t previous = wxSetAssertHandler(QuietAssert);
    wxFileConfig* config = new wxFileConfig(stream, wxConvUTF8);
    wxSetAssertHandler(previous);
    return config;
}

void CConfigFileText::QuietAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                                  const wxString& msg)
{
    CLog::DebugArgs(L"Settings file parser: %s (%s)", static_cast<const wchar_t*>(cond.wc_str()),
                    static_cast<const wchar_t*>(msg.wc_str()));
}
