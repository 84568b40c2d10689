// Text fitting: a text becomes a chain of runs, one or more per line, with
// list and quote formatting and links recognised, and each line word-wrapped
// into the width. Texts come from calendar data and can be long (a 1 MB
// description): every walk over the chain is a loop.

#include "Item.h"

#include "Config.h"
#include "CoreServices.h"
#include "ElementTextable.h"

#include <vector>

namespace
{
const wxString c_Ellipsis = "...";

// True when the text holds the two characters a, b at position i.
bool PairAt(const wxString& text, size_t i, wxUniChar a, wxUniChar b)
{
    return i + 1 < text.length() && text[i] == a && text[i + 1] == b;
}

bool SchemeSeparatorAt(const wxString& text, size_t i)
{
    return i + 2 < text.length() && text[i] == ':' && text[i + 1] == '/' && text[i + 2] == '/';
}
const size_t c_MaxRunLength = 1024;

bool IsAddressChar(wxUniChar c)
{
    static const wxString set = "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz$-_@.&+-=;/#?:,!~";
    return set.Find(c) != wxNOT_FOUND;
}

bool IsMailChar(wxUniChar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
}

bool FormattingDisabled()
{
    const CConfig* config = GetCoreConfig();
    return config && config->m_DisableTextFormatting.Get(wxEmptyString, wxEmptyString);
}

// One piece of a line after the link scan.
struct Segment
{
    wxString m_Text;
    LinkItem* m_Link = nullptr;
};

// Finds inline links, web addresses and mail addresses in one line. The
// new links are appended to `links`.
std::vector<Segment> ScanLinks(const wxString& line, CLinkArray& links)
{
    std::vector<Segment> segments;
    wxString plain;
    auto flushPlain = [&]() {
        if (!plain.empty())
        {
            segments.push_back(Segment{plain, nullptr});
            plain.clear();
        }
    };
    auto addLink = [&](const wxString& shown, const wxString& target) {
        flushPlain();
        LinkItem* link = new LinkItem();
        link->m_Target = target;
        links.push_back(link);
        segments.push_back(Segment{shown, link});
    };

    const size_t length = line.length();
    size_t i = 0;
    bool open = false;
    size_t openStart = 0;
    size_t separator = wxString::npos;
    int depth = 0;
    while (i < length)
    {
        if (open)
        {
            if (depth == 0 && PairAt(line, i, ']', '['))
            {
                separator = i;
                i += 2;
                continue;
            }
            if (depth == 0 && PairAt(line, i, ']', ']'))
            {
                wxString target;
                wxString shown;
                if (separator == wxString::npos)
                    target = shown = line.substr(openStart + 2, i - openStart - 2);
                else
                {
                    target = line.substr(openStart + 2, separator - openStart - 2);
                    shown = line.substr(separator + 2, i - separator - 2);
                }
                addLink(shown, target);
                open = false;
                i += 2;
                continue;
            }
            if (line[i] == '[')
                depth++;
            else if (line[i] == ']' && depth > 0)
                depth--;
            i++;
            continue;
        }
        if (depth == 0 && PairAt(line, i, '[', '['))
        {
            open = true;
            openStart = i;
            separator = wxString::npos;
            i += 2;
            continue;
        }
        if (SchemeSeparatorAt(line, i))
        {
            // Backwards only over the plain text not yet placed in a run.
            size_t begin = plain.length();
            while (begin > 0 && IsAddressChar(plain[begin - 1]))
                begin--;
            if (begin < plain.length())
            {
                size_t end = i + 3;
                while (end < length && IsAddressChar(line[end]))
                    end++;
                const wxString address = plain.substr(begin) + line.substr(i, end - i);
                plain.Truncate(begin);
                addLink(address, address);
                i = end;
                continue;
            }
        }
        if (line[i] == '@')
        {
            size_t begin = plain.length();
            while (begin > 0 && IsMailChar(plain[begin - 1]))
                begin--;
            size_t end = i + 1;
            while (end < length && IsMailChar(line[end]))
                end++;
            const wxString local = plain.substr(begin);
            const wxString domain = line.substr(i + 1, end - i - 1);
            const wxString address = local + "@" + domain;
            if (!local.empty() && !domain.empty() && address.Find('.') != wxNOT_FOUND)
            {
                plain.Truncate(begin);
                addLink(address, address.StartsWith("mailto:") ? address : "mailto:" + address);
                i = end;
                continue;
            }
        }
        plain += line[i];
        i++;
    }
    if (open)
    {
        // A link left open keeps its text as written.
        plain += line.substr(openStart);
    }
    flushPlain();
    return segments;
}
} // namespace

wxSize CItem::FindStringLength(wxString& whole, wxString& part, IElementTextable* element, int width)
{
    // The halving search: a part that is too wide is halved; a part that
    // fits is kept and the rest of the text after it is searched the same
    // way in the width that is left.
    wxString fitted;
    int fittedWidth = 0;
    int height = -1;
    while (true)
    {
        if (width <= 0 || part.empty())
            break;
        const wxSize size = element->CalculateTextSize(part, nullptr);
        if (size.x > width)
        {
            whole = part;
            part.Truncate(part.length() / 2);
            continue;
        }
        fitted += part;
        fittedWidth += size.x;
        if (height < 0)
            height = size.y;
        width -= size.x;
        whole = whole.Mid(part.length());
        part = whole;
    }
    part = fitted;
    return wxSize(fittedWidth, height < 0 ? element->GetHeight() : height);
}

wxSize CItem::FitString(FittedText*& run, IElementTextable* element, int start, int width, bool wrap,
                        bool ellipsis)
{
    FittedText* first = run;
    const int available = width - start;

    // The line's text, joined from its runs. A line of a long text can be
    // very long; no more of it is joined than could ever fit, so that a
    // line costs the same whatever follows it.
    size_t bound = static_cast<size_t>(available > 0 ? available : 0) * 2 + 16;
    wxString line;
    bool complete = false;
    auto join = [&]() {
        while (!complete && line.length() < bound)
        {
            line += run->m_Text;
            if (run->m_LineEnd || !run->m_Next)
                complete = true;
            else
                run = run->m_Next;
        }
    };
    join();

    // The longest prefix that fits, and the one size known to be an exact
    // measurement of a run's whole text.
    wxString prefix;
    wxSize fitted;
    wxString exactText;
    wxSize exactSize;
    while (true)
    {
        if (available > 0 && !line.empty())
        {
            const wxSize size = element->CalculateTextSize(line, nullptr);
            if (size.x <= available)
            {
                prefix = line;
                fitted = size;
                exactText = line;
                exactSize = size;
            }
            else
            {
                wxString whole = line;
                prefix = line.Left(line.length() / 2);
                fitted = FindStringLength(whole, prefix, element, available);
            }
        }
        else
        {
            prefix.clear();
            fitted = wxSize(0, element->GetHeight());
        }
        if (complete || prefix.length() < line.length())
            break;
        // Everything joined so far fits: join more of the line.
        bound *= 2;
        join();
    }
    if (!complete)
    {
        // The reference ends on the line's last run.
        while (!run->m_LineEnd && run->m_Next)
            run = run->m_Next;
    }

    bool appendEllipsis = false;
    if (!complete || prefix.length() < line.length())
    {
        size_t m = prefix.length();
        if (wrap)
        {
            const size_t space = prefix.rfind(' ');
            if (space != wxString::npos && space > 0)
            {
                m = space;
                fitted = element->CalculateTextSize(prefix.Left(m), nullptr);
                exactText = prefix.Left(m);
                exactSize = fitted;
            }
        }
        else if (ellipsis)
        {
            m = 0;
            for (size_t keep = prefix.length() + 1; keep-- > 0;)
            {
                const wxString candidate = prefix.Left(keep) + c_Ellipsis;
                const wxSize size = element->CalculateTextSize(candidate, nullptr);
                if (size.x <= available)
                {
                    m = keep;
                    fitted = size;
                    exactText = candidate;
                    exactSize = size;
                    break;
                }
            }
            appendEllipsis = true;
        }

        if (m > 0)
        {
            // Find the run that holds character m of the line and cut it
            // there; the rest becomes the next line.
            FittedText* holder = first;
            size_t offset = 0;
            while (holder != run && offset + holder->m_Text.length() <= m)
            {
                offset += holder->m_Text.length();
                holder = holder->m_Next;
            }
            const size_t local = m - offset;
            if (local < holder->m_Text.length() && holder->m_Text[local] == ' ')
                holder->m_Text.erase(local, 1);
            holder->Split(static_cast<int>(local));
            holder->m_LineEnd = true;
            run = holder;
        }
        else
        {
            // Nothing fits: the line keeps no characters.
            for (FittedText* part = first;; part = part->m_Next)
            {
                part->m_Text.clear();
                if (part == run)
                    break;
            }
        }

        if (appendEllipsis)
        {
            run->m_Text += c_Ellipsis;
            delete run->m_Next;
            run->m_Next = nullptr;
        }
    }

    // Place the line's runs side by side from start, each at its measured
    // size. An empty run alone on its line stands for the line (the fitted
    // size); beside other runs it takes no room, or a line that wrapping
    // started with the empty rest of a cut run would be pushed right.
    const bool alone = first == run;
    int x = start;
    const int y = first->m_Position.y;
    for (FittedText* part = first;; part = part->m_Next)
    {
        if (part->m_Text.empty())
            part->m_Size = alone ? fitted : wxSize(0, fitted.y);
        else if (!exactText.empty() && part->m_Text == exactText)
            part->m_Size = exactSize;
        else
            part->m_Size = element->CalculateTextSize(part->m_Text, nullptr);
        part->m_Position = wxPoint(x, y);
        x += part->m_Size.x;
        if (part == run)
            break;
    }
    return wxSize(fitted.x + start, fitted.y);
}

wxSize CItem::FitMultilineString(const wxString& text, int lineLimit, IElementTextable* element, int width,
                                 int firstLineOffset, int hangingIndent, FittedText** result, CLinkArray& links)
{
    *result = nullptr;
    if (!element)
        return wxSize(0, 0);

    static const wxString tab = "\t";
    static const wxString blanks = "    ";
    static const wxString carriageReturn = "\r";
    static const wxString writtenBreak = "\\n";
    static const wxString lineBreak = "\n";
    wxString prepared = text;
    prepared.Replace(tab, blanks);
    prepared.Replace(carriageReturn, wxEmptyString);
    prepared.Replace(writtenBreak, lineBreak);
    prepared += lineBreak;

    // One run per line.
    FittedText* first = nullptr;
    FittedText* last = nullptr;
    int lineCount = 0;
    size_t begin = 0;
    while (begin < prepared.length())
    {
        if (lineLimit > 0 && lineCount >= lineLimit)
            break;
        const size_t end = prepared.find('\n', begin);
        FittedText* run = new FittedText();
        run->m_Text = prepared.substr(begin, end - begin);
        run->m_LineEnd = true;
        if (last)
            last->m_Next = run;
        else
            first = run;
        last = run;
        lineCount++;
        begin = end + 1;
    }

    if (!FormattingDisabled())
    {
        // Asked for only when a line needs it.
        int lineHeight = -1;
        std::vector<int> numbering;
        FittedText* previous = nullptr;
        for (FittedText* run = first; run;)
        {
            FittedText* next = run->m_Next;
            wxString& line = run->m_Text;
            if (!line.empty())
            {
                const wxUniChar marker = line[0];
                if (marker == '#' || marker == '*' || marker == '>')
                {
                    size_t n = 0;
                    while (n < line.length() && line[n] == marker)
                        n++;
                    if (lineHeight < 0)
                        lineHeight = element->GetHeight();
                    run->m_Indent += static_cast<int>(n - 1) * lineHeight;
                    line.erase(0, n);
                    if (marker == '#')
                    {
                        const int number = numbering.size() < n ? 1 : numbering[n - 1] + 1;
                        numbering.resize(n, 0);
                        numbering[n - 1] = number;
                        line.Prepend(wxString::Format("%i.", number));
                    }
                    else if (marker == '*')
                    {
                        line.Prepend(wxString(wxUniChar(n % 2 ? 0x25AA : 0x25AB)));
                        numbering.clear();
                    }
                    else
                    {
                        run->m_Indent += lineHeight;
                        line.Trim(false);
                    }
                }
                else
                    numbering.clear();
            }

            // Links: the line's run is replaced by its segments.
            std::vector<Segment> segments = ScanLinks(line, links);
            if (segments.size() > 1 || (segments.size() == 1 && segments[0].m_Link))
            {
                FittedText* head = nullptr;
                FittedText* tail = nullptr;
                for (const Segment& segment : segments)
                {
                    FittedText* piece = new FittedText();
                    piece->m_Text = segment.m_Text;
                    piece->m_Link = segment.m_Link;
                    piece->m_Indent = run->m_Indent;
                    if (tail)
                        tail->m_Next = piece;
                    else
                        head = piece;
                    tail = piece;
                }
                tail->m_LineEnd = true;
                tail->m_Next = next;
                if (previous)
                    previous->m_Next = head;
                else
                    first = head;
                run->m_Next = nullptr;
                delete run;
                previous = tail;
            }
            else
            {
                if (segments.size() == 1)
                    line = segments[0].m_Text;
                previous = run;
            }
            run = next;
        }
    }

    // Runs of very long lines are cut into pieces of the same line, so that
    // cutting a line while fitting copies no more than a piece.
    for (FittedText* run = first; run; run = run->m_Next)
    {
        const size_t length = run->m_Text.length();
        if (length <= c_MaxRunLength)
            continue;
        FittedText* tail = run;
        FittedText* const after = run->m_Next;
        const bool lineEnd = run->m_LineEnd;
        for (size_t from = c_MaxRunLength; from < length; from += c_MaxRunLength)
        {
            FittedText* piece = new FittedText();
            piece->m_Text = run->m_Text.substr(from, c_MaxRunLength);
            piece->m_Indent = run->m_Indent;
            piece->m_Link = run->m_Link;
            tail->m_Next = piece;
            tail = piece;
        }
        run->m_Text.Truncate(c_MaxRunLength);
        run->m_LineEnd = false;
        tail->m_LineEnd = lineEnd;
        tail->m_Next = after;
        run = tail;
    }

    // Fit line by line; wrapping inserts the rest of a line as the next one.
    int height = 0;
    int widest = 0;
    int line = 0;
    for (FittedText* run = first; run; line++)
    {
        if (lineLimit > 0 && line >= lineLimit)
        {
            // Lines made by wrapping beyond the limit are dropped rather
            // than left unplaced.
            FittedText* prior = first;
            while (prior->m_Next != run)
                prior = prior->m_Next;
            prior->m_Next = nullptr;
            delete run;
            break;
        }
        int x = run->m_Indent;
        if (hangingIndent > 0 && line == 0)
            x += hangingIndent;
        else if (hangingIndent < 0 && line > 0)
            x -= hangingIndent;
        if (line == 0)
            x += firstLineOffset;

        bool empty = true;
        for (FittedText* part = run;; part = part->m_Next)
        {
            part->m_Position.y = height;
            if (!part->m_Text.empty())
                empty = false;
            if (part->m_LineEnd || !part->m_Next)
                break;
        }
        if (empty)
            run->m_Text = " ";

        const bool lastAllowed = lineLimit > 0 && line == lineLimit - 1;
        FittedText* end = run;
        const wxSize size = FitString(end, element, x, width, !lastAllowed, lastAllowed);
        height += size.y;
        if (size.x > widest)
            widest = size.x;
        run = end->m_Next;
    }

    *result = first;
    return wxSize(widest, height);
}
