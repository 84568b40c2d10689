/*
 * Copies, splits and frees singly linked chains of text runs. Each run owns its successor, so
 * copying and deleting walk the chain in loops, while links are only pointed at and CopyChain
 * redirects them once the runs exist.
 */
#include "FittedText.h"

#include <algorithm>

FittedText::FittedText(const FittedText& other)
    : m_Position(other.m_Position),
      m_Size(other.m_Size),
      m_Indent(other.m_Indent),
      m_Text(other.m_Text),
      m_LineEnd(other.m_LineEnd),
      m_Link(other.m_Link)
{
    FittedText* last = this;
    for (const FittedText* run = other.m_Next; run; run = run->m_Next)
    {
        FittedText* copy = new FittedText();
        copy->m_Position = run->m_Position;
        copy->m_Size = run->m_Size;
        copy->m_Indent = run->m_Indent;
        copy->m_Text = run->m_Text;
        copy->m_LineEnd = run->m_LineEnd;
        copy->m_Link = run->m_Link;
        last->m_Next = copy;
        last = copy;
    }
}

FittedText::~FittedText()
{
    // Unhook each run before deleting it, so that no destructor below this
    // one has a chain to walk.
    FittedText* run = m_Next;
    m_Next = nullptr;
    while (run)
    {
        FittedText* next = run->m_Next;
        run->m_Next = nullptr;
        delete run;
        run = next;
    }
}

// Split(3) on "abcdef" leaves "abc" here and "def" in the new run. Sizes are not adjusted: this
// run keeps that of the uncut text and the new one starts with the default, so both need measuring
// again.
void FittedText::Split(int n)
{
    FittedText* rest = new FittedText();
    rest->m_Position = m_Position;
    rest->m_Indent = m_Indent;
    rest->m_Link = m_Link;
    rest->m_LineEnd = m_LineEnd;
    // The tail must be taken before Truncate discards it.
    rest->m_Text = m_Text.Mid(n);
    rest->m_Next = m_Next;
    m_Text.Truncate(n);
    m_LineEnd = false;
    m_Next = rest;
}

FittedText* FittedText::CopyChain(const FittedText* first, const CLinkArray& from, const CLinkArray& to)
{
    if (!first)
        return nullptr;
    FittedText* copy = new FittedText(*first);
    for (FittedText* run = copy; run; run = run->m_Next)
    {
        if (!run->m_Link)
            continue;
        // The first match counts; an index beyond the end of `to` leaves the link shared.
        auto found = std::find(from.begin(), from.end(), run->m_Link);
        if (found != from.end())
        {
            const size_t index = found - from.begin();
            if (index < to.size())
                run->m_Link = to[index];
        }
    }
    return copy;
}
