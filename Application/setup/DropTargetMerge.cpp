/*
 * Builds a merged skin in a temporary folder. MergeFiles unpacks the base skin there, compares
 * versions, leaves a stamp file named after the add-on, unpacks the add-on over the skin and packs
 * the folder into the destination. Unpack hands the add-on's patch files to ApplyPatch as it
 * reaches them. Pack alone writes the destination, so a merge that ends earlier leaves it
 * untouched, and CMergeFolder cleans up on each way out.
 */
#include "DropTarget.h"

#include "DirTraverser.h"
#include "ExternalProgram.h"
#include "Log.h"
#include "SafeOutputStream.h"
#include "SetupMessages.h"
#include "ZipExtractor.h"

#include <wx/datetime.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/tokenzr.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The merge's own folder below the system's temporary folder, readable by
// the user alone; removed with everything in it when the merge ends.
class CMergeFolder
{
public:
    CMergeFolder()
    {
        wxString base = wxFileName::GetTempDir();
        if (base.empty() || base.Last() != '/')
            base += "/";
        // mkdtemp replaces the six X characters in place, so it needs a buffer it can write to.
        // "/tmp" gives the pattern "/tmp/VTXXXXXX" and, for instance, the path "/tmp/VTa1b2c3/".
        std::string pattern(wxString(base + "VTXXXXXX").fn_str());
        if (mkdtemp(&pattern[0]))
            m_Path = wxString(pattern.c_str(), *wxConvFileName) + "/";
    }
    ~CMergeFolder()
    {
        // With no folder made there is nothing to remove, and the names below would have no folder
        // in front of them.
        if (m_Path.empty())
            return;
        // Files first, then the folders from the innermost out.
        const int cut = static_cast<int>(m_Path.length());
        wxArrayString files;
        wxArrayString folders;
        {
            wxLogNull quiet;
            wxDir dir(m_Path);
            CDirTraverser fileWalk(&files, cut, false);
            CDirTraverser folderWalk(&folders, cut, true);
            if (dir.IsOpened())
            {
                // wxDIR_DIRS is needed even for the files, or the walk would not go into
                // subfolders. Hidden entries are included because a leftover would make rmdir
                // fail, and wxDIR_NO_FOLLOW keeps the walk, and so the deleting, from following
                // links out of this folder.
                dir.Traverse(fileWalk, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN | wxDIR_NO_FOLLOW);
                dir.Traverse(folderWalk, wxEmptyString, wxDIR_DIRS | wxDIR_HIDDEN | wxDIR_NO_FOLLOW);
            }
        }
        for (const wxString& file : files)
            unlink((m_Path + file).fn_str());
        // Runs backwards because the list has outer folders first and rmdir removes empty folders
        // only: from "a", "a/b" it takes "a/b" before "a".
        for (size_t i = folders.size(); i-- > 0;)
            rmdir((m_Path + folders[i]).fn_str());
        rmdir(m_Path.fn_str());
    }
    // A copy would remove the same folder a second time, perhaps while the other object still uses
    // it.
    CMergeFolder(const CMergeFolder&) = delete;
    CMergeFolder& operator=(const CMergeFolder&) = delete;

    // Ends with "/"; empty when the folder could not be made.
    const wxString& Path() const { return m_Path; }

private:
    wxString m_Path;
};

bool IsPatchFile(const wxString& name)
{
    return wxFileName(name).GetExt().CmpNoCase("diff") == 0;
}

// Whether a patch file is a plain unified diff: hunks of the unified form
// and nothing that would make `patch` do more than change one file's text
// (the extended headers of git diffs rename, copy, delete and change modes;
// ed scripts run commands).
bool IsUnifiedDiff(const wxString& path)
{
    wxFFile file(path, "rb");
    wxString text;
    // ISO 8859-1 has a character for each byte value, so the text can be read whatever encoding
    // the skin files use.
    if (!file.IsOpened() || !file.ReadAll(&text, wxConvISO8859_1))
        return false;
    static const char* const refused[] = {"diff --git",  "rename from", "rename to", "copy from",
                                          "copy to",     "new file mode", "deleted file mode", "old mode",
                                          "new mode",    "GIT binary patch", "Binary files"};
    // The flags must be set in this order: "--- ", then "+++ ", then "@@ -". A hunk without the
    // two name lines before it does not count. Lines inside a hunk begin with a blank, "+" or "-",
    // so skin text such as "rename to" does not match the refused list there.
    bool oldName = false;
    bool newName = false;
    bool hunk = false;
    wxStringTokenizer lines(text, "\n", wxTOKEN_STRTOK);
    while (lines.HasMoreTokens())
    {
        const wxString line = lines.GetNextToken();
        for (const char* start : refused)
            if (line.StartsWith(start))
                return false;
        if (line.StartsWith("--- "))
            oldName = true;
        else if (line.StartsWith("+++ ") && oldName)
            newName = true;
        else if (line.StartsWith("@@ -") && newName)
            hunk = true;
    }
    return hunk;
}

// Applies the add-on's patch file to the file beside it that it is named
// after; on success the patch file goes.
bool ApplyPatch(const wxString& entryName, const wxString& patchPath, const wxString& folder)
{
    CLog::Debug(wxString::Format("Merge: Merging file %s", entryName));
    // Takes off ".diff", five characters: "window.xml.diff" patches "window.xml". IsPatchFile has
    // checked the extension before this is called.
    const wxString patchedPath = patchPath.Left(patchPath.length() - 5);
    // Both files get the same line ends, since a difference there can keep hunks from matching.
    // This step is optional: without the program it is skipped, and its result is not looked at.
    if (wxFileName::FileExists(CDropTarget::c_Dos2UnixProgram))
        for (const wxString& path : {patchPath, patchedPath})
        {
            wxArrayString argv;
            argv.Add(CDropTarget::c_Dos2UnixProgram);
            argv.Add(path);
            wxArrayString output;
            CExternalProgram::Run(argv, folder, output);
        }
    // Returning false ends the whole merge, so a skin with unapplied patches is not packed.
    if (!wxFileName::FileExists(CDropTarget::c_PatchProgram))
    {
        CLog::Warning(wxString::Format("Merge: Patch application not found! (%s)", entryName));
        return false;
    }
    if (!IsUnifiedDiff(patchPath))
    {
        CLog::Warning(wxString::Format("Merge: Unable to apply patch: %s", patchPath));
        CLog::Verbose("The patch is no plain unified diff.");
        return false;
    }
    // Forced to read a unified diff, with no questions and no backup copies
    // in the merged skin; the paths come after "--", never as options.
    wxArrayString argv;
    argv.Add(CDropTarget::c_PatchProgram);
    argv.Add("-t");
    argv.Add("-u");
    argv.Add("--no-backup-if-mismatch");
    argv.Add("--");
    argv.Add(patchedPath);
    argv.Add(patchPath);
    CLog::Debug(wxString::Format("Merge: Patch: %s", wxJoin(argv, ' ', 0)));
    wxArrayString output;
    // patch exits with a value other than 0 when a hunk does not fit. Its output is then logged
    // line by line, and the merge is given up.
    if (CExternalProgram::Run(argv, folder, output) != 0)
    {
        CLog::Warning(wxString::Format("Merge: Unable to apply patch: %s", patchPath));
        for (const wxString& line : output)
            CLog::Verbose(line);
        return false;
    }
    // Otherwise Pack would put the patch file into the merged skin.
    wxRemoveFile(patchPath);
    return true;
}

// Unpacks an archive into the merge folder, entry after entry; patch files
// of the add-on are applied as they come.
bool Unpack(const wxFileName& archive, const wxString& folder, bool addon)
{
    CZipExtractor extractor;
    wxString problem;
    // The archive is checked as a whole before the first entry is written; ResolveInside then
    // gives the path for each entry, empty if it leads outside.
    bool ok = extractor.Open(archive.GetFullPath(), problem) && extractor.CheckTargets(folder, problem);
    CZipExtractor::Entry entry;
    while (ok && extractor.Next(entry))
    {
        CLog::Debug(wxString::Format(addon ? "Merge: Unzipping addon file: %s %i" : "Merge: Unzipping skin file: %s %i",
                                     entry.m_Name, static_cast<int>(entry.m_Size)));
        const wxString path = CZipExtractor::ResolveInside(folder, entry.m_Name);
        if (path.empty())
        {
            problem = "the entry leads out of the folder";
            ok = false;
        }
        else if (entry.m_Folder)
            ok = CZipExtractor::MakeFolders(folder, path, problem);
        else
            ok = CZipExtractor::MakeFolders(folder, wxFileName(path).GetPath(), problem) &&
                 extractor.WriteTo(path, 0644, problem);
        if (!ok)
            break;
        // The file to be patched must be there already, from the base skin or from an earlier
        // entry of the add-on. ApplyPatch logs its own failure, so this returns at once and skips
        // the warning about extracting.
        if (addon && IsPatchFile(entry.m_Name))
            if (!ApplyPatch(entry.m_Name, path, folder))
                return false;
    }
    if (!ok)
    {
        CLog::Warning(wxString::Format("Merge: Unable to extract the archive: %s", archive.GetFullPath()));
        if (!problem.empty())
            CLog::Verbose(problem);
    }
    return ok;
}

// The skin's version, or false when its description has none.
bool ReadSkinVersion(const wxString& folder, wxString& version)
{
    // A skin without a readable skin.xml is no error here; it just has no version to compare, so
    // wxWidgets' message is held back.
    wxLogNull quiet;
    wxFFile file(folder + "skin.xml", "r");
    wxString text;
    if (!file.IsOpened() || !file.ReadAll(&text, wxConvUTF8))
        return false;
    const int start = text.Find("<version>");
    const int end = text.Find("</version>");
    if (start == wxNOT_FOUND || end == wxNOT_FOUND)
        return false;
    // For "<version>1.4</version>" at the start of the text, start is 0, from is 9 and end is 12,
    // so Mid takes 3 characters, "1.4". With nothing between the tags the version is empty, yet
    // the result is still true.
    const int from = start + static_cast<int>(wxStrlen("<version>"));
    version = end > from ? text.Mid(static_cast<size_t>(from), static_cast<size_t>(end - from)) : wxString();
    version.Trim(true).Trim(false);
    return true;
}

// Packs every file of the folder into the destination's place.
bool Pack(const wxString& folder, const wxFileName& destination)
{
    const wxString target = destination.GetFullPath();
    CSafeFile::Options options;
    options.newMode = 0644;
    // The destination may be the base skin itself. That works because Unpack has finished reading
    // the base and the new archive takes its place only with Commit.
    CSafeOutputStream file(target, options);
    wxString error;
    bool ok = file.IsOk();
    if (ok)
    {
        wxArrayString files;
        {
            wxDir dir(folder);
            // The folder's path ends with "/", so cutting its length leaves names such as
            // "images/a.png", which become the entry names. Files alone are collected, so empty
            // folders do not get into the skin.
            CDirTraverser walk(&files, static_cast<int>(folder.length()), false);
            dir.Traverse(walk, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN | wxDIR_NO_FOLLOW);
        }
        // Lives inside this block so that it is gone before Commit finishes the file it writes to.
        wxZipOutputStream zip(file, -1, wxConvUTF8);
        for (const wxString& name : files)
        {
            CLog::Debug(wxString::Format("Merge: Zipping: %s", name));
            wxFFileInputStream source(folder + name);
            if (!source.IsOk() || !zip.PutNextEntry(name, wxDateTime::Now()))
            {
                ok = false;
                break;
            }
            zip.Write(source);
            if (source.GetLastError() == wxSTREAM_READ_ERROR || !zip.IsOk())
            {
                ok = false;
                break;
            }
        }
        // Close writes the zip's directory of entries and can fail too. It stands first in the
        // condition so that it also runs after an error in the loop.
        ok = zip.Close() && ok;
    }
    // After any failure Commit is skipped, and the destination stays as it was.
    ok = ok && file.Commit(error);
    if (!ok)
    {
        CLog::Warning(wxString::Format("Merge: Unable to create the skin archive! (%s)", target));
        if (!error.empty() || !file.GetOpenError().empty())
            CLog::Verbose(error.empty() ? file.GetOpenError() : error);
    }
    return ok;
}
} // namespace

bool CDropTarget::MergeFiles(const wxFileName& addon, const wxFileName& base, const wxFileName& destination,
                             const wxString& version)
{
    CMergeFolder merge;
    const wxString folder = merge.Path();
    if (folder.empty())
    {
        CSetupMessages::Information(nullptr, "Vantorelle",
                                    _("Unable to create a temporary folder where to merge the addon."));
        return false;
    }
    CLog::Debug(wxString::Format("Merging skin %s in folder %s", addon.GetName(), folder));

    CSetupMessages::Busy busy;
    // The skin has to be complete before the add-on comes, because its patches change these files
    // and its own files replace them.
    if (!Unpack(base, folder, false))
        return false;

    wxString skinVersion;
    // No question is asked when the add-on names no version or the skin has none. The versions are
    // compared as plain text, so "1.0" and "1.0.0" differ.
    if (!version.empty() && ReadSkinVersion(folder, skinVersion) && skinVersion != version)
    {
        const int answer = CSetupMessages::Choice(
            nullptr, wxICON_QUESTION, _("Version mismatch!"),
            wxString::Format(_("This skin addon is for version %s of the skin. The installed version is %s."), version,
                             skinVersion) +
                "\n\n" + _("Do you want to continue? (The skin might get broken)"),
            {{wxID_YES, _("&Continue")}, {wxID_CANCEL, _("Ca&ncel")}});
        // Anything but the Continue button gives up the merge, with the destination still
        // unchanged.
        if (answer != wxID_YES)
            return false;
    }

    // Pack carries this file into the merged skin. For "Glass.vtskin-addon" a later merge finds an
    // entry of that name among the unpacked skin files and stops here.
    const wxString stamp = folder + addon.GetFullName();
    if (wxFileName::Exists(stamp))
    {
        CSetupMessages::Error(nullptr, wxString::Format(_("Failed to install \"%s\"."), addon.GetName()),
                              _("The skin addon has been already applied to the skin.\nYou may apply the same addon "
                                "only once to the skin."));
        return false;
    }
    {
        // An empty file is enough, as its name is what counts. It is made after the test above,
        // which would otherwise find it in a first merge too.
        wxFFile created(stamp, "wb");
        if (!created.IsOpened())
            return false;
    }

    if (!Unpack(addon, folder, true))
        return false;
    return Pack(folder, destination);
}
