/*
 * Sorts a file by its extension and carries out the matching installation. Install settles the
 * target path, turns away a file that is its own target, checks that the folder takes files and
 * then hands over to InstallAddon, InstallLanguage or InstallSkin; calendar files branch off
 * earlier to ImportCalendarFile. The installers report an eOutcome, from which Install derives the
 * closing message and the refresh event. Merging a skin and storing calendar items are left to
 * MergeFiles and Import.
 */
#include "DropTarget.h"

#include "CoreServices.h"
#include "CustomEvent.h"
#include "Log.h"
#include "PluginManager.h"
#include "SafeOutputStream.h"
#include "SetupMessages.h"
#include "StoreServices.h"
#include "iCalendarHandler.h"
#include "ZipExtractor.h"

#include <wx/ffile.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/tokenzr.h>
#include <wx/wfstream.h>

#include <memory>
#include <sys/stat.h>

wxString CDropTarget::c_PatchProgram = "/usr/bin/patch";
wxString CDropTarget::c_Dos2UnixProgram = "/usr/bin/dos2unix";

namespace
{
enum ePackage
{
    PACKAGE_SKIN,
    PACKAGE_ADDON,
    PACKAGE_LANGUAGE,
    PACKAGE_ZIP,
    PACKAGE_CALENDAR,
};

// How an installation ended before its closing message.
enum eOutcome
{
    OUTCOME_FAILED,
    OUTCOME_INSTALLED,
    // Told already (or declined by the user): no closing message.
    OUTCOME_ENDED,
};

// The add-on's own description of the skin it is for.
const size_t c_MaxSkinEntry = 64 * 1024;

// The comparison ignores case, so "Dark.VTSKIN" is a skin. Whatever matches none of the four
// extensions, a file without an extension included, counts as a calendar file and is left to the
// plugins to accept or refuse.
ePackage KindOf(const wxFileName& file)
{
    const wxString extension = file.GetExt();
    if (extension.CmpNoCase("vtskin") == 0)
        return PACKAGE_SKIN;
    if (extension.CmpNoCase("vtskin-addon") == 0)
        return PACKAGE_ADDON;
    if (extension.CmpNoCase("vtlang") == 0)
        return PACKAGE_LANGUAGE;
    if (extension.CmpNoCase("zip") == 0)
        return PACKAGE_ZIP;
    return PACKAGE_CALENDAR;
}

wxString PathOf(int kind)
{
    ICoreServices* services = GetCoreServices();
    return services ? services->GetPath(kind) : wxString();
}

// Works on copies because Normalize changes the object. Dots, relative paths and a leading tilde
// are resolved first, so "/home/u/skins/../skins/a.vtskin" equals "/home/u/skins/a.vtskin". SameAs
// gives a second opinion when the texts still differ.
bool SameFile(const wxFileName& first, const wxFileName& second)
{
    wxFileName a(first);
    wxFileName b(second);
    a.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE | wxPATH_NORM_TILDE);
    b.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE | wxPATH_NORM_TILDE);
    return a.GetFullPath() == b.GetFullPath() || a.SameAs(b);
}

// The target folder exists and takes files.
bool CanWriteTo(const wxString& folder)
{
    {
        wxLogNull quiet;
        // Mkdir is called without wxPATH_MKDIR_FULL, so it makes the last level alone. Its failure
        // needs no handling here, because the probe file below then cannot be made either.
        if (!wxFileName::DirExists(folder))
            wxFileName::Mkdir(folder, 0777);
    }
    const wxString probe = wxFileName(folder, "vttmp").GetFullPath();
    {
        // The test creates a real file, since permission bits alone say nothing about a read-only
        // file system. wxLogNull keeps wxWidgets from showing its own message; Install tells the
        // user instead.
        wxLogNull quiet;
        wxFFile file(probe, "w");
        file.Close();
    }
    if (!wxFileName::FileExists(probe))
        return false;
    wxRemoveFile(probe);
    return true;
}

// Reads the add-on's "skin" entry: the skin's name, then the version it was
// made for. Nothing when the add-on has none.
void ReadAddonDescription(CZipExtractor& archive, wxString& skin, wxString& version)
{
    CZipExtractor::Entry entry;
    while (archive.Next(entry))
    {
        // The whole entry name is compared, so "Skin" matches and "docs/skin" does not. The first
        // match ends the search, whether or not it can be read; after a failed read both strings
        // stay as the caller passed them.
        if (entry.m_Name.CmpNoCase("skin") != 0)
            continue;
        std::string data;
        if (!archive.ReadData(data, c_MaxSkinEntry))
            return;
        // wxTOKEN_STRTOK skips empty lines: "Dark\n\n1.2\n" gives "Dark" and "1.2". Trimming also
        // takes off the "\r" left by Windows line ends. Data that is not valid UTF-8 converts to
        // an empty string and so gives no lines.
        const wxArrayString lines = wxStringTokenize(wxString::FromUTF8(data.c_str(), data.size()), "\n",
                                                     wxTOKEN_STRTOK);
        if (lines.size() > 0)
            skin = wxString(lines[0]).Trim(true).Trim(false);
        if (lines.size() > 1)
            version = wxString(lines[1]).Trim(true).Trim(false);
        return;
    }
}

bool IsPlainName(const wxString& name)
{
    // The test for an empty name has to come first, because name[0] needs a character. Two dots
    // are refused anywhere, so "a..b" fails too, and a leading tilde because path normalizing can
    // turn it into a home folder.
    return !name.empty() && name != "." && name != ".." && !name.Contains("/") && !name.Contains("\\") &&
           !name.Contains("..") && name[0] != '~';
}

// Picks the skin file to start from and leaves the merge to MergeFiles. A skin named inside the
// add-on replaces the name in target; without one, target keeps the name that Install gave it. The
// result goes to target even when the program's own copy is the base.
eOutcome InstallAddon(const wxFileName& file, wxFileName& target)
{
    CLog::Debug(wxString::Format("Skin for merge: %s", target.GetFullPath()));
    wxString skin;
    wxString version;
    {
        // The block ends the life of this archive object before MergeFiles opens the same file
        // again.
        CZipExtractor archive;
        wxString problem;
        if (!archive.Open(file.GetFullPath(), problem))
        {
            CLog::Warning(wxString::Format("The add-on %s is refused: %s", file.GetFullPath(), problem));
            return OUTCOME_FAILED;
        }
        ReadAddonDescription(archive, skin, version);
    }
    if (!skin.empty())
    {
        // The name becomes a file name in the skins folder: it may name a
        // file there and nothing else.
        if (!IsPlainName(skin))
        {
            CLog::Warning(wxString::Format("The add-on %s names an unusable skin: %s", file.GetFullPath(), skin));
            return OUTCOME_FAILED;
        }
        target.SetName(skin);
        CLog::Debug(wxString::Format("Target skin: %s", skin));
    }

    // The user's copy is the base unless the program's copy is newer: with a user's copy from
    // March and a program's copy from June, the June file is merged. Equal times keep the user's
    // copy, since IsLaterThan is strict. With no user's copy the program's one serves.
    wxFileName base = target;
    const wxFileName program(PathOf(PATH_SKINS_PROGRAM), target.GetFullName());
    if (target.FileExists())
    {
        if (program.FileExists() &&
            program.GetModificationTime().IsLaterThan(target.GetModificationTime()))
            base = program;
    }
    else if (program.FileExists())
        base = program;
    else
    {
        // The user is told here, so OUTCOME_ENDED keeps Install from adding a second message.
        CSetupMessages::Error(nullptr, _("Unable to merge the addon."),
                              wxString::Format(_("The skin %s doesn't exist."), target.GetName()));
        return OUTCOME_ENDED;
    }
    return CDropTarget::MergeFiles(file, base, target, version) ? OUTCOME_INSTALLED : OUTCOME_FAILED;
}

// Unpacks entry by entry straight into the folder of target, whose file name plays no part here.
// An entry that fails is logged and counted, and the loop goes on, so the other entries are still
// installed although the outcome is a failure.
eOutcome InstallLanguage(const wxFileName& file, const wxFileName& target)
{
    const wxString folder = target.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
    CZipExtractor archive;
    wxString problem;
    // CheckTargets goes over the package before the first WriteTo, so a package it refuses is
    // given up as a whole and not halfway through.
    if (!archive.Open(file.GetFullPath(), problem) || !archive.CheckTargets(folder, problem))
    {
        CLog::Warning(wxString::Format("The language package %s is refused: %s", file.GetFullPath(), problem));
        return OUTCOME_FAILED;
    }
    // A file the user declines to overwrite counts in neither number. With three files, one
    // declined and two written, written is 2 and failed is 0, which is a success; if one of those
    // two fails, the counts are 1 and 1, a failure.
    int written = 0;
    int failed = 0;
    CZipExtractor::Entry entry;
    while (archive.Next(entry))
    {
        const wxString path = CZipExtractor::ResolveInside(folder, entry.m_Name);
        wxString error;
        // Each branch either settles the entry with continue or leaves the decision to error:
        // still empty, the file is written below; filled, the entry is counted as failed.
        if (path.empty())
            error = "it leads out of the folder";
        else if (entry.m_Folder)
        {
            if (CZipExtractor::MakeFolders(folder, path, error))
                ++written;
            else
                ++failed;
            if (!error.empty())
                CLog::Warning(wxString::Format("Unable to install %s: %s", entry.m_Name, error));
            continue;
        }
        else if (wxFileName::Exists(path) &&
                 CSetupMessages::Question(nullptr, "Vantorelle",
                                          path + "\n" +
                                              _("The above file already exists. Do you want to overwrite it?")) ==
                     wxID_NO)
            continue;
        if (error.empty())
        {
            // Begun only after the question has been answered, so the busy cursor does not show
            // while the user is deciding.
            CSetupMessages::Busy busy;
            if (CZipExtractor::MakeFolders(folder, wxFileName(path).GetPath(), error) &&
                archive.WriteTo(path, 0644, error))
            {
                ++written;
                continue;
            }
        }
        ++failed;
        CLog::Warning(wxString::Format("Unable to install %s: %s", entry.m_Name, error));
    }
    // Success means every file the user let through is there.
    return written > 0 && failed == 0 ? OUTCOME_INSTALLED : OUTCOME_FAILED;
}

// Checks that the archive opens and holds a skin.xml, then copies the package as it is; nothing
// gets unpacked.
eOutcome InstallSkin(const wxFileName& file, const wxFileName& target)
{
    CSetupMessages::Busy busy;
    CZipExtractor archive;
    wxString problem;
    if (!archive.Open(file.GetFullPath(), problem))
    {
        CLog::Warning(wxString::Format("The skin %s is refused: %s", file.GetFullPath(), problem));
        return OUTCOME_FAILED;
    }
    bool hasSkin = false;
    // The full entry name has to match, so "Skin.XML" counts but "Dark/skin.xml" in a subfolder
    // does not.
    for (const CZipExtractor::Entry& entry : archive.GetEntries())
        if (!entry.m_Folder && entry.m_Name.CmpNoCase("skin.xml") == 0)
            hasSkin = true;
    if (!hasSkin)
    {
        CSetupMessages::Error(nullptr, _("Unable to install the skin!"),
                              _("The skin doesn't contain the \"skin.xml\" file. Are you sure this is an xml format "
                                "Vantorelle skin?"));
        return OUTCOME_ENDED;
    }
    // Copied to a working file first: a copy cut short leaves the installed
    // skin as it was.
    wxFFileInputStream source(file.GetFullPath());
    CSafeFile::Options options;
    options.newMode = 0644;
    CSafeOutputStream copy(target.GetFullPath(), options);
    wxString error;
    // Taken before the copy because reading to the end sets wxSTREAM_EOF, after which IsOk is
    // false for a source that was read perfectly well.
    const bool opened = source.IsOk();
    if (opened && copy.IsOk())
        copy.Write(source);
    // The end of the file is no error here, which is why GetLastError is compared with
    // wxSTREAM_READ_ERROR alone. Commit stands last so that the || skips it after a bad read, and
    // the working file does not take the target's place.
    if (!opened || source.GetLastError() == wxSTREAM_READ_ERROR || !copy.Commit(error))
    {
        CLog::Warning(wxString::Format("Unable to copy the skin %s: %s", file.GetFullPath(), error));
        return OUTCOME_FAILED;
    }
    return OUTCOME_INSTALLED;
}

// Asks the plugins in the order of their names list until one imports the file. A plugin that
// accepts the file but cannot read it does not end the search; the user hears of a failure once,
// after the last plugin.
bool ImportCalendarFile(const wxFileName& file, bool quiet)
{
    const wxString path = file.GetFullPath();
    IStoreServices* store = GetStoreServices();
    CPluginManager* plugins = store ? store->GetPluginManager() : nullptr;
    // Why a reader that took the file on read nothing of it.
    wxString problem;
    if (plugins)
        for (const wxString& name : plugins->GetPluginNames())
        {
            // The flags for events and tasks are joined, so a plugin that imports just one kind
            // qualifies: event flags 3 and task flags 4 give 7, and 7 & 4 is not zero.
            const int importBit = 4;
            if (!((plugins->GetPluginEventSupportFlags(name) | plugins->GetPluginTaskSupportFlags(name)) & importBit))
                continue;
            // The handler belongs to this pass of the loop and is destroyed at its end; Import
            // merely borrows it.
            std::unique_ptr<CCalendarHandler> handler(plugins->CreateCalendarHandler(name, wxString()));
            if (!handler || !handler->CanImport(path))
                continue;
            // True means that the file was read, even if the user then chose no calendar or none
            // takes writes. No other plugin is tried in that case and no "unknown file" message
            // follows.
            if (CDropTarget::Import(handler.get(), path, nullptr, quiet))
                return true;
            // The first reason is kept; later plugins do not overwrite it.
            if (problem.empty())
                problem = handler->GetImportProblem();
        }
    if (!problem.empty())
        CSetupMessages::Error(nullptr, _("Import failed!"),
                              wxString::Format(_("Nothing could be read from the file \"%s\":"), path) + "\n" +
                                  problem);
    else
        CSetupMessages::Error(nullptr, wxString::Format(_("Unknown file \"%s\"."), path),
                              _("The file cannot be imported into Vantorelle."));
    return false;
}
} // namespace

CDropTarget::CDropTarget() = default;

CDropTarget::~CDropTarget() = default;

// The empty target lets each package keep its own name. A file that fails does not stop the ones
// after it, and an empty list gives false.
bool CDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& files)
{
    bool result = false;
    for (const wxString& file : files)
        result = Install(wxFileName(file), wxFileName(), false);
    return result;
}

bool CDropTarget::Install(const wxFileName& file, wxFileName target, bool quiet)
{
    if (!target.HasName())
        target.SetName(file.GetName());
    const ePackage kind = KindOf(file);
    if (kind == PACKAGE_ZIP)
    {
        CSetupMessages::Error(nullptr, _("Zip archives cannot be imported to Vantorelle."),
                              _("If you downloaded a .vtskin or .vtlang file and your\nweb browser changed the "
                                "extension to .zip you can rename\nthe file back to the way it was and import it "
                                "again."));
        return false;
    }
    // Leaves before the target is worked out, because an import goes into a calendar and not into
    // a settings folder.
    if (kind == PACKAGE_CALENDAR)
        return ImportCalendarFile(file, quiet);

    // The caller's folder and extension are replaced; the name alone survives. An add-on gets the
    // skin extension, so "Glass.vtskin-addon" with no target name and no skin of its own is merged
    // into "Glass.vtskin".
    target.SetPath(PathOf(kind == PACKAGE_LANGUAGE ? PATH_LOCALE_SETTINGS : PATH_SKINS_SETTINGS));
    target.SetExt(kind == PACKAGE_LANGUAGE ? "vtlang" : "vtskin");
    const bool same = SameFile(file, target);
    if (same)
        CSetupMessages::Error(nullptr, _("Installation failed!"),
                              _("Unable to copy the file. The source is the same as the destination."));
    CLog::Debug(wxString::Format("Install %s to %s", file.GetFullPath(), target.GetFullPath()));
    if (same)
        return false;

    // This also creates a missing folder, so it has to run before the installers write there.
    if (!CanWriteTo(target.GetPath()))
    {
        CSetupMessages::Error(nullptr, wxString::Format(_("Unable to install the file \"%s\"."), target.GetFullPath()),
                              _("The folder does not have write permissions."));
        return false;
    }

    eOutcome outcome = OUTCOME_FAILED;
    // An add-on skips the question about replacing, since changing a skin that exists is its
    // purpose.
    if (kind == PACKAGE_ADDON)
        outcome = InstallAddon(file, target);
    else if (target.FileExists() &&
             CSetupMessages::Question(
                 nullptr, "Vantorelle",
                 wxString::Format(_("The file \"%s\" already exists.\nDo you want to replace it?"),
                                  target.GetFullName())) == wxID_NO)
        outcome = OUTCOME_ENDED;
    else if (kind == PACKAGE_LANGUAGE)
        outcome = InstallLanguage(file, target);
    else
        outcome = InstallSkin(file, target);

    // False does not mean failure here: a quiet installation that succeeded returns it too.
    // Likewise true follows a failed installation once its closing message was shown.
    if (outcome == OUTCOME_ENDED || quiet)
        return false;
    if (outcome == OUTCOME_INSTALLED)
    {
        // The answer is not looked at: there is one button, and the refresh event is posted
        // however the dialog ends.
        CSetupMessages::Choice(nullptr, wxICON_INFORMATION, _("The installation was successful!"),
                               wxString::Format(_("The file \"%s\" was installed successfully.."), file.GetFullName()) +
                                   "\n" + _("Please refresh Vantorelle to see the changes."),
                               {{wxID_OK, _("&Refresh")}});
        ICoreServices* services = GetCoreServices();
        PostCustomEvent(services ? services->GetControlWindow() : nullptr, CUSTOM_EVENT_REFRESH_SETTINGS,
                        wxEmptyString);
    }
    else
        CSetupMessages::Error(nullptr, _("The installation failed!"),
                              wxString::Format(_("The installation of the file \"%s\" failed!"), file.GetFullName()));
    return true;
}
