/*
 * Turns values into text and back: lists of numbers or strings, keywords and colours. Create and
 * Parse methods for the same kind of keyword share one table, so what one writes the other
 * recognises. Colours are read in steps: ParseInts splits the text, ReadColorNumbers brings it to
 * four numbers and ParseColor cuts these to bytes. Unreadable input is not reported to the caller:
 * an unknown keyword is logged and replaced by a fallback, and a number without digits reads as 0.
 */
#include "Util.h"

#include "Log.h"

#include <wx/intl.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <cwchar>

namespace
{
struct Keyword
{
    int value;
    const wchar_t* text;
};

// Parsers compare in the order of these tables.
const Keyword c_AlignKeywords[] = {
    {ALIGN_TOP_LEFT, L"TOP-LEFT"},
    {ALIGN_TOP_CENTER, L"TOP-CENTER"},
    {ALIGN_TOP_RIGHT, L"TOP-RIGHT"},
    {ALIGN_CENTER_LEFT, L"CENTER-LEFT"},
    {ALIGN_CENTER, L"CENTER"},
    {ALIGN_CENTER_RIGHT, L"CENTER-RIGHT"},
    {ALIGN_BOTTOM_LEFT, L"BOTTOM-LEFT"},
    {ALIGN_BOTTOM_CENTER, L"BOTTOM-CENTER"},
    {ALIGN_BOTTOM_RIGHT, L"BOTTOM-RIGHT"},
};

const Keyword c_ScalingKeywords[] = {
    {SCALING_TILE, L"TILE"},
    {SCALING_STRETCH, L"STRETCH"},
    {SCALING_UNIFORM, L"UNIFORM"},
    {SCALING_NONE, L"NONE"},
};

const Keyword c_EffectKeywords[] = {
    {EFFECT_NORMAL, L"NORMAL"},
    {EFFECT_SHADOW, L"SHADOW"},
    {EFFECT_BORDER, L"BORDER"},
};

// Plain numbers rather than enum values, so the callers of ParseResize depend on these exact
// values.
const Keyword c_ResizeKeywords[] = {
    {0, L"VERTICAL"},
    {1, L"HORIZONTAL"},
    {2, L"BOTH"},
    {3, L"NONE"},
};

// The text is upper-cased first, so the table's texts must be upper case to match at all. Spaces
// are not trimmed: "center" matches, " center" logs the warning and gives the fallback, and so
// does an empty text. The warning needs one %s, for the upper-cased text.
template <size_t N>
int ParseKeyword(const Keyword (&table)[N], const wxString& text, const wchar_t* warning, int fallback)
{
    const wxString upper = text.Upper();
    for (const Keyword& keyword : table)
    {
        if (upper == keyword.text)
            return keyword.value;
    }
    CLog::WarningArgs(warning, static_cast<const wchar_t*>(upper.wc_str()));
    return fallback;
}

// The way back from ParseKeyword. A value outside the table gives an empty text, and the warning
// needs a %i here because it receives the number.
template <size_t N>
wxString CreateKeyword(const Keyword (&table)[N], int value, const wchar_t* warning)
{
    for (const Keyword& keyword : table)
    {
        if (keyword.value == value)
            return keyword.text;
    }
    CLog::WarningArgs(warning, value);
    return wxEmptyString;
}

// Every list entry is read like strtol reads it; the value is then cut to an
// int, as the readers have always done.
int ReadLeadingInt(const wchar_t* text)
{
    return static_cast<int>(std::wcstol(text, nullptr, 10));
}
} // namespace

wxString CUtil::CreateInts(const wxArrayInt& values)
{
    wxString text;
    for (size_t i = 0; i < values.size(); ++i)
    {
        if (i > 0)
            text += ",";
        text += wxString::Format("%i", values[i]);
    }
    return text;
}

// An empty text gives an empty list, which matches what CreateInts writes for one. Otherwise there
// is one entry more than there are separators, and a piece without digits counts as 0: "1,,3"
// gives 1, 0, 3 and "5," gives 5, 0.
wxArrayInt CUtil::ParseInts(const wxString& text, wxChar separator)
{
    wxArrayInt values;
    if (text.empty())
        return values;
    const std::wstring wide = text.ToStdWstring();
    size_t pos = 0;
    while (true)
    {
        // The number ends at the first character that cannot belong to it, so the separator need
        // not be cut off first.
        values.Add(ReadLeadingInt(wide.c_str() + pos));
        const size_t next = wide.find(separator, pos);
        if (next == std::wstring::npos)
            break;
        pos = next + 1;
    }
    return values;
}

wxString CUtil::CreateStrings(const wxArrayString& values, wxChar separator)
{
    wxString text;
    for (size_t i = 0; i < values.size(); ++i)
    {
        if (i > 0)
            text += separator;
        text += values[i];
    }
    return text;
}

// With "," as separator, "a,,b" gives three pieces when keepEmpty is set and two when it is not.
wxArrayString CUtil::ParseStrings(const wxString& text, const wxChar* separators, bool keepEmpty)
{
    // The tokenizer in its default mode returns empty pieces only for
    // separators that are not white space, and none after the last separator;
    // appending the separators makes a text of separators only (or an empty
    // one) come back as exactly one empty piece.
    const wxString delimiters = separators ? wxString(separators) : wxString();
    wxArrayString pieces;
    wxStringTokenizer tokenizer(text + delimiters, delimiters);
    while (tokenizer.HasMoreTokens())
    {
        const wxString piece = tokenizer.GetNextToken();
        if (keepEmpty || !piece.empty())
            pieces.Add(piece);
    }
    return pieces;
}

// Spaces inside double quotes are kept, while each space outside them becomes a ";" and other
// characters outside are dropped: "a b" "c" in quotes becomes a b;c. The quotes themselves are
// left out, and there is no escape for a quote within an entry.
wxString CUtil::ConvertStringArray(const wxString& text)
{
    wxString list;
    bool inside = false;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        const wxUniChar c = *it;
        if (c == '"')
            inside = !inside;
        else if (inside)
            list += c;
        else if (c == ' ')
            list += ";";
    }
    return list;
}

// Compares whole entries without regard to case; a part of an entry is no match.
bool CUtil::FindFromList(const wxString& text, const wxArrayString& list)
{
    for (const wxString& entry : list)
    {
        if (text.IsSameAs(entry, false))
            return true;
    }
    return false;
}

wxString CUtil::ListForUser(const wxArrayString& texts)
{
    // Caps the list at 20 lines plus one that counts the rest: 23 texts give 20 lines and "... and
    // 3 more".
    const size_t shown = std::min<size_t>(texts.size(), 20);
    wxString list;
    for (size_t i = 0; i < shown; i++)
        list += (i ? "\n" : "") + texts[i];
    if (texts.size() > shown)
        list += "\n" + wxString::Format(_("... and %i more"), static_cast<int>(texts.size() - shown));
    return list;
}

wxString CUtil::CreateAlign(eAlign align)
{
    return CreateKeyword(c_AlignKeywords, align, L"Unknown align: %i");
}

eAlign CUtil::ParseAlign(const wxString& text)
{
    return static_cast<eAlign>(ParseKeyword(c_AlignKeywords, text, L"Unknown align: %s", ALIGN_TOP_LEFT));
}

wxString CUtil::CreateScaling(eScaling scaling)
{
    return CreateKeyword(c_ScalingKeywords, scaling, L"Unknown scaling: %i");
}

eScaling CUtil::ParseScaling(const wxString& text)
{
    return static_cast<eScaling>(ParseKeyword(c_ScalingKeywords, text, L"Unknown scaling: %s", SCALING_NONE));
}

wxString CUtil::CreateEffect(eEffect effect)
{
    return CreateKeyword(c_EffectKeywords, effect, L"Unknown effect: %i");
}

eEffect CUtil::ParseEffect(const wxString& text)
{
    return static_cast<eEffect>(ParseKeyword(c_EffectKeywords, text, L"Unknown effect: %s", EFFECT_NORMAL));
}

// The fallback 3 is the table's value for NONE, so an unknown text reads the same as that keyword.
int CUtil::ParseResize(const wxString& text)
{
    return ParseKeyword(c_ResizeKeywords, text, L"Unknown resize: %s", 3);
}

wxString CUtil::CreateColor(const wxColour& colour)
{
    return wxString::Format("%i,%i,%i,%i", colour.Red(), colour.Green(), colour.Blue(), colour.Alpha());
}

// Writes the given alpha instead of the colour's own, without limiting it to 0 to 255.
wxString CUtil::CreateColor(const wxColour& colour, int alpha)
{
    return wxString::Format("%i,%i,%i,%i", colour.Red(), colour.Green(), colour.Blue(), alpha);
}

namespace
{
// The four numbers of a colour text, 255 for each missing one.
void ReadColorNumbers(const wxString& text, int numbers[4])
{
    // A missing number and an empty one differ: "10,,30" gives 10, 0, 30, 255, because ParseInts
    // returns an entry of 0 for the gap but none for the absent fourth. An empty text gives four
    // times 255, which is opaque white.
    const wxArrayInt values = CUtil::ParseInts(text, ',');
    for (size_t i = 0; i < 4; ++i)
        numbers[i] = i < values.size() ? values[i] : 255;
}

// Wraps instead of clamping: 300 becomes 44 and -1 becomes 255.
unsigned char LowByte(int value)
{
    return static_cast<unsigned char>(value & 0xFF);
}
} // namespace

wxColour CUtil::ParseColor(const wxString& text)
{
    int n[4];
    ReadColorNumbers(text, n);
    return wxColour(LowByte(n[0]), LowByte(n[1]), LowByte(n[2]), LowByte(n[3]));
}

// Hands the fourth number back through alpha as it was read, not cut to a byte, and makes the
// colour itself opaque. A caller must apply alpha on its own.
wxColour CUtil::ParseColor(const wxString& text, int& alpha)
{
    int n[4];
    ReadColorNumbers(text, n);
    alpha = n[3];
    return wxColour(LowByte(n[0]), LowByte(n[1]), LowByte(n[2]), 255);
}
