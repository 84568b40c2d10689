#pragma once

// Reading the program's own sources in tests that check what the code asks
// for by name (resource files, script functions): the text without
// comments, cut into statements that carry their string literals.

#include <wx/dir.h>
#include <wx/string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace source_scan
{
// The source text without comments; string and character literals stay.
inline std::string StripComments(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '"' || c == '\'')
        {
            const size_t start = i;
            for (++i; i < text.size() && text[i] != c; ++i)
                if (text[i] == '\\')
                    ++i;
            out.append(text, start, i - start + 1);
        }
        else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/')
        {
            while (i < text.size() && text[i] != '\n')
                ++i;
            out += '\n';
        }
        else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*')
        {
            const size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 1;
            out += ' ';
        }
        else
            out += c;
    }
    return out;
}

// The statements of a source text: the pieces between ';', '{' and '}'
// outside literals, each with its string literals.
struct Statement
{
    std::string text;
    std::vector<std::string> literals;
};

inline std::vector<Statement> Statements(const std::string& source)
{
    std::vector<Statement> statements(1);
    for (size_t i = 0; i < source.size(); ++i)
    {
        const char c = source[i];
        if (c == '"' || c == '\'')
        {
            std::string literal;
            for (++i; i < source.size() && source[i] != c; ++i)
            {
                if (source[i] == '\\' && i + 1 < source.size())
                    literal += source[++i];
                else
                    literal += source[i];
            }
            if (c == '"')
                statements.back().literals.push_back(literal);
            statements.back().text += "\"\"";
        }
        else if (c == ';' || c == '{' || c == '}')
            statements.emplace_back();
        else
            statements.back().text += c;
    }
    return statements;
}

inline std::string ReadText(const wxString& path)
{
    std::ifstream file(path.fn_str(), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The C and C++ files below the folders of the source tree, sorted; each
// path with the tree's path in front.
inline std::vector<wxString> SourceFiles(const wxString& root, const std::vector<wxString>& folders)
{
    std::vector<wxString> found;
    for (const wxString& folder : folders)
    {
        wxArrayString files;
        wxDir::GetAllFiles(root + folder, &files, wxEmptyString, wxDIR_FILES | wxDIR_DIRS);
        files.Sort();
        for (const wxString& path : files)
            if (path.EndsWith(".cpp") || path.EndsWith(".h") || path.EndsWith(".c"))
                found.push_back(path);
    }
    return found;
}
} // namespace source_scan
