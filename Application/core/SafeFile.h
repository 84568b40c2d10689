#pragma once

#include <wx/string.h>

#include <cstddef>
#include <string>
#include <sys/types.h>

// Replacing a file so that it is never lost: the new contents go into a
// working file in the same folder, are synced, and the working file is
// renamed over the old one. Until the rename the old file stays whole; a
// process killed at any moment leaves the old or the new file, never a
// mixture. Nothing is deleted first.
//
// A symbolic link is kept: the file it points to is replaced. Nothing is
// logged here; the caller logs the error text in its own words.
class CSafeFile
{
public:
    struct Options
    {
        // Empty: the working file gets a unique hidden name beside the file
        // (".name.XXXXXX", made with mkstemp). Otherwise the working file is
        // the file's own name with this text appended, truncated if it is
        // there already. A fixed name is one the user can find: when only
        // the rename fails, the working file is left with the new contents
        // whole. Any other failure removes the working file.
        wxString fixedSuffix;
        // The mode of a file that did not exist.
        mode_t newMode = 0600;
        // An existing file keeps its mode; when false it gets newMode
        // (files with key material stay readable by their owner only).
        bool keepMode = true;
    };

    // Replaces the contents of path by size bytes at data. On failure the
    // old file is untouched, false is returned and error says which step
    // failed and why (text that reads well after a colon).
    static bool Replace(const wxString& path, const void* data, size_t size, const Options& options,
                        wxString& error);

    // The same replacement for contents that come in pieces (an entry read
    // out of an archive, a file copied block by block): Open, Write as often
    // as needed, then Commit. A writer destroyed or aborted before Commit
    // removes its working file and leaves the old file as it was.
    class Writer
    {
    public:
        Writer() = default;
        ~Writer();
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;

        bool Open(const wxString& path, const Options& options, wxString& error);
        // False once any write failed; the failure is reported by Commit.
        bool Write(const void* data, size_t size);
        bool HasFailed() const { return m_WriteError != 0; }
        // Syncs the working file and renames it over the file.
        bool Commit(wxString& error);
        void Abort();

    private:
        int m_Fd = -1;
        int m_WriteError = 0;
        bool m_FixedName = false;
        std::string m_Target;
        std::string m_Folder;
        std::string m_Working;
    };
};
