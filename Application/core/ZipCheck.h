#pragma once

#include <wx/string.h>

#include <cstdint>

// Checks the table of entries of a zip archive before anything is read out
// of it in place or unpacked from it.
//
// The toolkit's zip reader quietly drops a leading "/" from entry names and
// keeps ".." parts, so the names are taken from the archive's central
// directory as stored. An archive passes only when every entry is a relative
// name that stays below the folder it is unpacked to, is no symbolic link,
// and the sizes stay within the limits below. Zip64 archives (sizes or counts
// that do not fit the classic fields) are beyond what a skin, add-on,
// language or backup archive of this program needs and are refused.
class CZipCheck
{
public:
    // One entry's uncompressed size, the sum of all, and the entry count.
    static const uint64_t c_MaxEntrySize = 64u * 1024u * 1024u;
    static const uint64_t c_MaxTotalSize = 512u * 1024u * 1024u;
    static const unsigned c_MaxEntries = 20000;

    // True when the archive is readable and every entry passes; otherwise
    // false, and problem (when given) says what is wrong, naming the entry.
    static bool CheckArchive(const wxString& path, wxString* problem);

    // True for a relative entry name (either separator) without an empty
    // name, a drive letter, a leading separator, a NUL or a ".." part.
    static bool IsSafeEntryName(const wxString& name);
};
