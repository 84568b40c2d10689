#pragma once

#include <wx/string.h>

#include <cstdint>

// Checks the table of entries of a zip archive before anything is read out
// of it in place or unpacked from it.
//
// The toolkit's zip reader quietly drops a leading "/" from entry names and
// keeps ".." parts, so the names are taken from the archive as stored: from
// every entry the reader will list (it walks the central directory to its
// end, whatever count the end record gives, and finds the directory where
// the end record says or just before it) and from each entry's local
// header. An archive passes only when every entry is a relative name (in
// UTF-8, as the program's readers take names) that stays below the folder
// it is unpacked to, is no symbolic link, agrees with the end record's
// count, and the sizes stay within the limits below. Sizes
// are checked as declared and then on the bytes each entry really unpacks
// to, reading no further than one byte past its declared size: an entry that
// gives more, or less, or fails its checksum, fails the archive. Zip64
// archives (sizes or counts that do not fit the classic fields) are beyond
// what a skin, add-on, language or backup archive of this program needs and
// are refused.
class CZipCheck
{
public:
    // One entry's uncompressed size, the sum of all, and the entry count.
    static constexpr uint64_t c_MaxEntrySize = 64u * 1024u * 1024u;
    static constexpr uint64_t c_MaxTotalSize = 512u * 1024u * 1024u;
    static constexpr unsigned c_MaxEntries = 20000;

    // How much an archive may hold. The defaults suit what the program
    // reads into memory (skins); an archive that is only unpacked to disk,
    // block by block, may be as large as the classic format allows.
    struct Limits
    {
        uint64_t m_MaxEntrySize = c_MaxEntrySize;
        uint64_t m_MaxTotalSize = c_MaxTotalSize;
        unsigned m_MaxEntries = c_MaxEntries;
        // The names are only labels, never paths (a backup archive, whose
        // entries name their targets in their comments): a name may also
        // start with "~" and a character other than a separator, or have
        // ":" as its second character, as a calendar's name may.
        bool m_NamesAreLabels = false;
    };
    static Limits UnpackLimits();

    // True when the archive is readable and every entry passes; otherwise
    // false, and problem (when given) says what is wrong, naming the entry.
    static bool CheckArchive(const wxString& path, wxString* problem);
    static bool CheckArchive(const wxString& path, wxString* problem, const Limits& limits);

    // True for a relative entry name (either separator) without an empty
    // name, a drive letter, a leading separator or "~" (which a path
    // normalisation would take for a home folder), a NUL or a ".." part.
    // With labels, the names that m_NamesAreLabels allows pass too.
    static bool IsSafeEntryName(const wxString& name, bool labels = false);
};
