#pragma once

#include <wx/debug.h>
#include <wx/string.h>

#include <string>

class wxFileConfig;

// The text of a settings or state file made safe for the toolkit's INI
// parser.
//
// The parser asserts (a message box in a running program) on two kinds of
// damage: an entry without a name, and a group header that appears a second
// time. It also splits lines at a bare carriage return, so a line that looks
// whole to a reader that splits at line feeds only may hide either of them.
// Clean reads the lines as the parser does and removes both, and the file is
// parsed with the toolkit's assertions logged instead of shown, for damage
// that no rule here foresees.
class CConfigFileText
{
public:
    // The text with its lines split where the toolkit splits them (line
    // feed, carriage return and line feed, or a bare carriage return), each
    // ended by a line feed and without byte-order marks at its start (a
    // second mark, or one inside the file, would read as the file's own
    // once the line comes first in a saved file); lines the parser would
    // take for an entry
    // without a name are dropped, the lines under a repeated group header
    // join the block of that group's first header (the repeated header
    // itself is dropped), and of an entry named twice in one group only the
    // line the parser keeps stays (the last; the first when it is marked
    // immutable with "!"). Groups and entries compare as the toolkit
    // compares them: groups by their path, entries without the "!", both
    // ignoring case.
    static wxString Clean(const wxString& text);

    // The bytes of a file as text, decoded as the toolkit detects the
    // encoding (a byte-order mark, else UTF-8, else Latin-1). The toolkit's
    // UTF-8 decoder lets through values that are no characters (above
    // U+10FFFF, or surrogates), which its encoder then asserts on when the
    // file is written back: each becomes U+FFFD.
    static wxString Decode(const std::string& bytes);

    // A new configuration (no file of its own: the caller writes it) from
    // the bytes of a file, decoded as the toolkit detects the encoding,
    // cleaned, and parsed without showing the parser's complaints (its
    // assertions go to the log at debug level). Never null.
    static wxFileConfig* Parse(const std::string& bytes);

    // The assertion handler in force while a file is parsed: it logs the
    // toolkit's complaint at debug level.
    static void QuietAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                            const wxString& msg);
};
