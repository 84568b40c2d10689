#pragma once

#include "LinkItem.h"

#include <wx/gdicmn.h>
#include <wx/string.h>

// One run of fitted text: a piece of one line that shares one link state.
// Runs form a chain through m_Next; the first run owns the rest. Chains of
// long texts have many thousands of runs, so every walk over a chain is a
// loop, never a recursion.
struct FittedText
{
    FittedText() = default;
    // Copies the whole chain that starts at other; links are shared.
    FittedText(const FittedText& other);
    FittedText& operator=(const FittedText&) = delete;
    // Releases the rest of the chain.
    ~FittedText();

    // Cuts the run at character n: a new run right after this one takes the
    // characters from n on with this run's position, indent, link and line
    // end; this run keeps the characters before n and loses its line end.
    void Split(int n);

    // A deep copy of the chain at first (null for null) whose links are the
    // entries of `to` at the index their old link had in `from`; a link not
    // found in `from` stays shared.
    static FittedText* CopyChain(const FittedText* first, const CLinkArray& from, const CLinkArray& to);

    wxPoint m_Position; // top-left of the run relative to the text's origin
    wxSize m_Size;      // measured size of the run
    int m_Indent = 0;   // extra left indent of the run's line
    wxString m_Text;
    bool m_LineEnd = false;       // the last run of its line
    LinkItem* m_Link = nullptr;   // not owned
    FittedText* m_Next = nullptr; // owned
};
