/*
 * Finds the installed skins, turns the configured list of active skins into a SkinData with its
 * windows, keeps descriptions of packaged skins in a cache file and runs the common Lua scripts. A
 * rescan fills the parallel arrays m_Names and m_Paths; loading, describing and deleting look
 * skins up there by name, so it has to come first. Loading makes one reader per skin through
 * CreateSkin and then goes through the entries window by window. If the configured list is
 * unusable, it falls back to the windows named in a skin's description.
 */
#include "SkinManager.h"

#include "ConfigFile.h"
#include "CoreServices.h"
#include "Log.h"
#include "LuaSupport.h"
#include "Skin.h"
#include "SkinData.h"
#include "SkinInfo.h"
#include "SkinServices.h"
#include "SkinWindowFactory.h"
#include "SkinXML.h"
#include "Util.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/stopwatch.h>

#include <lua.hpp>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <memory>

namespace
{
const wchar_t* W(const wxString& text)
{
    return text.wc_str();
}

// The group of the global variables in the cache file.
const wchar_t* const c_GlobalSection = L"<GLOBAL>";

// A folder that cannot be opened gives an empty list without a message, so callers that must tell
// it from an empty folder test it themselves first.
wxArrayString ListFolder(const wxString& folder, const wxString& pattern, int flags)
{
    wxArrayString names;
    wxLogNull quiet;
    wxDir dir(folder);
    if (!dir.IsOpened())
        return names;
    wxString name;
    for (bool more = dir.GetFirst(&name, pattern, flags); more; more = dir.GetNext(&name))
        names.Add(name);
    // The platform lists in no defined order; skins and scripts are taken
    // in the same order on every run.
    names.Sort();
    return names;
}

wxString JoinPath(const wxString& folder, const wxString& name)
{
    wxString path = folder;
    // Both "/a" and "/a/" joined with "b" give "/a/b". An empty folder would give "/b", a path
    // from the root.
    if (!path.EndsWith("/"))
        path += "/";
    return path + name;
}

bool EndsWithNoCase(const wxString& text, const wxString& ending)
{
    return text.length() >= ending.length() && text.Right(ending.length()).IsSameAs(ending, false);
}

// The INI files of a legacy skin folder: "*.ini" with the extension in any
// case, as CreateSkin takes them.
wxArrayString ListIniFiles(const wxString& folder)
{
    wxArrayString inis;
    for (const wxString& name : ListFolder(folder, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN))
        if (EndsWithNoCase(name, ".ini"))
            inis.Add(name);
    return inis;
}

// Modification time in whole seconds since 1970, or -1 when it cannot be read
// or does not fit the cache file's field.
long FileModified(const wxString& path)
{
    struct stat info;
    if (stat(path.fn_str(), &info) != 0)
        return -1;
    // The upper limit is what a signed 32-bit number holds. The -1 differs from the 0 that
    // CheckSkinInfo reads for an entry that does not exist, so an unreadable file does not match a
    // missing entry.
    if (info.st_mtime < 0 || info.st_mtime >= 2147483647)
        return -1;
    return static_cast<long>(info.st_mtime);
}

// The file's size, lower 32 bits.
long FileSize(const wxString& path)
{
    struct stat info;
    if (stat(path.fn_str(), &info) != 0)
        return 0;
    // The size wraps at 4 GiB: 4294967301 bytes give 5. It is only compared with a size cut in the
    // same way, so the wrap does not matter to a match.
    return static_cast<long>(static_cast<uint32_t>(info.st_size));
}

// Opens the description cache. It is the program's own: a damaged line
// costs a new description, not a message for the user; texts are kept
// exactly as written.
std::unique_ptr<CConfigFile> OpenCache(const wxString& cachePath)
{
    std::unique_ptr<CConfigFile> cache;
    {
        // The silence ends with this block, so later errors, such as a failed write, are still
        // reported.
        wxLogNull quiet;
        cache = std::make_unique<CConfigFile>(cachePath);
    }
    cache->SetExpandEnvVars(false);
    return cache;
}

// The configuration takes "/" as a group separator and "." and ".." as
// steps through the groups, so such a name would land in another group of
// the file (another skin's, for instance).
bool IsSafeGroupName(const wxString& name)
{
    return !name.empty() && !name.Contains("/") && name != "." && name != "..";
}

bool CanCache(const wxString& name, const SkinInfo* info)
{
    if (!IsSafeGroupName(name))
        return false;
    for (const auto& section : info->variables)
    {
        // An empty section name is fine, because it is written under c_GlobalSection. A section
        // really called that is refused: it would mix with the global variables and come back as
        // the empty section.
        if (!section.first.empty() && (!IsSafeGroupName(section.first) || section.first == c_GlobalSection))
            return false;
        for (const auto& variable : section.second)
            if (!IsSafeGroupName(variable.first))
                return false;
    }
    return true;
}

// The description's fields as the cache file names them. Reading and
// writing go through the same lists, in this order.
struct InfoText
{
    const char* key;
    wxString SkinInfo::*member;
};
// CheckSkinInfo and CacheSkinInfo both loop over this table, so a new text field needs just one
// more row here. Renaming a key makes the field read as empty from entries written before.
const InfoText c_InfoTexts[] = {
    {"version", &SkinInfo::version},   {"author", &SkinInfo::author},         {"email", &SkinInfo::email},
    {"homepage", &SkinInfo::homepage}, {"screenshot", &SkinInfo::screenshot}, {"comment", &SkinInfo::comment},
    {"history", &SkinInfo::history},
};

struct InfoList
{
    const char* key;
    wxArrayString SkinInfo::*member;
};
// Each list is stored as one text joined with semicolons; the reading and the writing side must
// keep the same separator.
const InfoList c_InfoLists[] = {
    {"windows", &SkinInfo::windows},
    {"defaultWindows", &SkinInfo::defaultWindows},
    {"installedAddons", &SkinInfo::installedAddons},
    {"trayIconElements", &SkinInfo::trayIconElements},
};

// A variable's texts; "hidden" is kept apart as a flag and comes first.
struct VariableText
{
    const char* key;
    wxString Variable::*member;
};
// The keys are relative to the variable's own group, which both sides select with SetPath before
// they use the table.
const VariableText c_VariableTexts[] = {
    {"skin", &Variable::skin},
    {"window", &Variable::window},
    {"name", &Variable::name},
    {"defaultValue", &Variable::defaultValue},
    {"value", &Variable::value},
    {"values", &Variable::values},
    {"description", &Variable::description},
    {"type", &Variable::type},
};

// The names of the groups below the cache's current path, collected before
// the caller moves the path.
wxArrayString ListGroups(CConfigFile& cache)
{
    wxArrayString names;
    wxString name;
    long cookie = 0;
    for (bool more = cache.GetFirstGroup(name, cookie); more; more = cache.GetNextGroup(name, cookie))
        names.Add(name);
    return names;
}

// Puts a newly made special window in its slot, destroying the one it replaces.
template <typename TWindow>
void ReplaceWindow(TWindow*& slot, TWindow* window, ISkinServices* services)
{
    // The old window is destroyed while its slot still points to it, and the slot changes
    // afterwards. A null window, such as the one the base CreateToday returns, leaves the slot
    // empty.
    if (slot && services)
        services->DestroyWindow(slot);
    slot = window;
}

// The message is also the key for its translation, so a changed wording at a caller needs changed
// translations. Without registered services nothing is shown.
void ShowMessage(const wxString& message)
{
    if (ICoreServices* services = GetCoreServices())
        services->ShowMessage(nullptr, wxOK | wxCENTRE, "Vantorelle\n" + wxGetTranslation(message));
}

void RunScriptFile(lua_State* state, const wxString& path, const wxString& name)
{
    // Text chunks only: precompiled chunks can break the interpreter.
    CLuaSupport::RunScript(state, name,
                           [&path](lua_State* target) { return luaL_loadfilex(target, path.fn_str(), "t"); });
}
} // namespace

// ---- finding skins ----

bool CSkinManager::RescanSkins()
{
    wxStopWatch watch;
    // Both lists are cleared together, since an index into one is used for the other.
    m_Names.clear();
    m_Paths.clear();
    bool found = false;
    if (ICoreServices* services = GetCoreServices())
    {
        // Each scan has its own variable so that a skin found in the first folder does not cut the
        // second scan short. The user's folder comes second, which lets a folder skin there
        // replace a program skin of the same name in AddSkin.
        const bool program = RescanSkins(services->GetPath(PATH_SKINS_PROGRAM));
        const bool settings = RescanSkins(services->GetPath(PATH_SKINS_SETTINGS));
        found = program || settings;
    }
    CLog::DebugArgs(L"Rescanning the skins took %i ms", static_cast<int>(watch.Time()));
    return found;
}

bool CSkinManager::RescanSkins(const wxString& folder)
{
    // Starts empty for each scan; ScanFolder uses it to remember the folders it is inside of.
    wxArrayString visiting;
    return ScanFolder(folder, visiting);
}

void CSkinManager::AddSkin(const wxString& name, const wxString& path, const wxString& foundText,
                           bool onlyWhenNewer)
{
    // The comparison respects case, so "Blue" and "blue" are two skins.
    const int index = m_Names.Index(name, true);
    if (index == wxNOT_FOUND)
    {
        CLog::DebugArgs(foundText.wc_str(), W(onlyWhenNewer ? wxFileName(path).GetFullName() : path));
        m_Names.Add(name);
        m_Paths.Add(path);
        return;
    }
    CLog::DebugArgs(L"The skin is already in the list: %s", W(name));
    // A package replaces a listed skin only if it is strictly newer, so with equal times the first
    // one found stays. It also wins when the listed file has no readable time. Folder and legacy
    // skins skip this test and always replace the path. The position in the list does not change
    // in either case.
    if (onlyWhenNewer)
    {
        wxLogNull quiet;
        const wxDateTime listed = wxFileName(m_Paths[index]).GetModificationTime();
        const wxDateTime found = wxFileName(path).GetModificationTime();
        if (!(found.IsValid() && (!listed.IsValid() || found.IsLaterThan(listed))))
            return;
    }
    m_Paths[index] = path;
}

// Adds the skins of one folder and calls itself for subfolders that are not skins themselves. The
// result tells whether this folder or one below it held a skin, which the caller uses to decide
// whether to log the folder as not being one.
bool CSkinManager::ScanFolder(const wxString& folder, wxArrayString& visiting)
{
    CLog::DebugArgs(L"Scanning folder for skins: %s", W(folder));
    {
        wxLogNull quiet;
        if (!wxDirExists(folder) || !wxDir(folder).IsOpened())
            return false;
    }
    // A link back to a folder above would make the scan endless.
    const wxString real = wxFileName(folder).GetAbsolutePath();
    // The real path makes two links to the same folder compare equal. With a null buffer realpath
    // allocates the result, which has to be released with free; if it fails, the absolute path
    // stands in.
    char* resolved = realpath(folder.fn_str(), nullptr);
    const wxString key = resolved ? wxString(resolved, wxConvFile) : real;
    free(resolved);
    if (visiting.Index(key) != wxNOT_FOUND)
        return false;
    // Holds only the chain of folders now being scanned, not every folder seen. A loop is stopped,
    // while a folder reached by two separate links is scanned both times.
    visiting.Add(key);

    bool found = false;
    // The stored paths are absolute, so they do not depend on the working directory when the skin
    // is loaded later.
    const wxString absolute = wxFileName::DirName(folder).GetAbsolutePath();
    const wxArrayString entries = ListFolder(folder, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    for (const wxString& entry : entries)
    {
        const wxString path = JoinPath(absolute, entry);
        const bool isFolder = wxDirExists(path);
        // A package named "blue.vtskin" is listed as "blue". The extension is compared without its
        // dot and in any case.
        if (!isFolder && wxFileName(path).GetExt().IsSameAs("vtskin", false))
        {
            AddSkin(wxFileName(path).GetName(), path, L"Found skin: %s", true);
            found = true;
        }
        else if (isFolder && wxFileExists(JoinPath(path, "skin.xml")))
        {
            AddSkin(wxFileName(path).GetName(), JoinPath(path, "skin.xml"), L"Found uncompressed skin: %s",
                    false);
            found = true;
        }
        else if (isFolder)
        {
            // Each INI file is a skin of its own: a folder "clock" with a.ini and b.ini gives
            // "clock:a.ini" and "clock:b.ini".
            const wxArrayString inis = ListIniFiles(path);
            for (const wxString& ini : inis)
                AddSkin(wxFileName(path).GetFullName() + ":" + ini, JoinPath(path, ini),
                        L"Found legacy skin: %s", false);
            // A folder with INI files is not searched further; only one without them is scanned
            // for skins deeper down.
            if (!inis.empty() || ScanFolder(path, visiting))
                found = true;
            else
                CLog::ErrorArgs(L"File/folder \"%s\" is not a Vantorelle skin.", W(path));
        }
        else
            CLog::ErrorArgs(L"File/folder \"%s\" is not a Vantorelle skin.", W(path));
    }
    // Every return after the folder was added has to pass here, or a second visit to it within the
    // same scan would be taken for a loop.
    visiting.RemoveAt(visiting.size() - 1);
    return found;
}

wxString CSkinManager::GetSkinPath(const wxString& name) const
{
    const int index = m_Names.Index(name, true);
    return index == wxNOT_FOUND ? wxString() : m_Paths[index];
}

// Chooses the reader by the end of the path alone, in any case. The caller owns the result and
// must expect null: for an unknown ending, and for an INI skin while no window factory is
// registered.
CSkin* CSkinManager::CreateSkin(const wxString& path, const wxString& name)
{
    if (EndsWithNoCase(path, "vtskin"))
        return new CSkinXML(path, name, true);
    if (EndsWithNoCase(path, "xml"))
        return new CSkinXML(path, name, false);
    // The INI reader makes items and windows, so it is reached through the
    // window factory.
    if (EndsWithNoCase(path, "ini"))
    {
        ISkinWindowFactory* factory = GetSkinWindowFactory();
        return factory ? factory->CreateIniSkin(path, name) : nullptr;
    }
    return nullptr;
}

namespace
{
// Removes a folder and everything in it without following symbolic links:
// a link is removed as a link, whatever it points at.
bool RemoveTree(const std::string& path)
{
    DIR* folder = opendir(path.c_str());
    if (!folder)
        return false;
    bool removed = true;
    while (const dirent* entry = readdir(folder))
    {
        const std::string name = entry->d_name;
        // Following these two entries would lead back into the same folder or out of it.
        if (name == "." || name == "..")
            continue;
        const std::string child = path + "/" + name;
        struct stat info;
        // lstat describes a link itself, not its target, so a link to a folder fails the directory
        // test below and is unlinked.
        if (lstat(child.c_str(), &info) != 0)
        {
            removed = false;
            continue;
        }
        // The recursive call stands first so that it runs even after an earlier failure; as much
        // as possible is removed, and the result still reports that something stayed.
        if (S_ISDIR(info.st_mode))
            removed = RemoveTree(child) && removed;
        else if (unlink(child.c_str()) != 0)
            removed = false;
    }
    closedir(folder);
    // rmdir succeeds only on an empty folder, so it must follow the loop, and it is tried even if
    // an entry could not be removed.
    return rmdir(path.c_str()) == 0 && removed;
}

// The real path of a folder, without a trailing separator; empty when it
// does not exist.
std::string RealFolder(const wxString& folder)
{
    char resolved[PATH_MAX];
    if (!realpath(static_cast<const char*>(folder.fn_str()), resolved))
        return std::string();
    std::string path = resolved;
    // The length test keeps the root "/" from becoming empty. Without the trailing separator the
    // result can be compared directly with a parent path in DeleteSkin.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}
} // namespace

// Removes the skin's files but not its entry in m_Names and m_Paths; the name stays listed until
// the next RescanSkins.
bool CSkinManager::DeleteSkin(const wxString& name)
{
    const int index = m_Names.Index(name, true);
    if (index == wxNOT_FOUND)
        return false;
    CLog::DebugArgs(L"Deleting: %s", W(m_Paths[index]));
    wxLogNull quiet;
    // A folder skin that the user installed goes with its folder: the
    // folder of its description, itself a folder (not a link) directly
    // inside the user's skins folder. Anything else loses only the file.
    const wxFileName description(m_Paths[index]);
    const ICoreServices* services = GetCoreServices();
    const std::string userSkins = services ? RealFolder(services->GetPath(PATH_SKINS_SETTINGS)) : std::string();
    const wxString folder = description.GetPath();
    struct stat info;
    // The folder is tested with lstat so that a link in the skins folder does not count as a
    // folder, which would lead to the removal of its target.
    if (!userSkins.empty() && description.GetExt().CmpNoCase("vtskin") != 0 &&
        lstat(static_cast<const char*>(folder.fn_str()), &info) == 0 && S_ISDIR(info.st_mode))
    {
        const std::string real = RealFolder(folder);
        const size_t slash = real.rfind('/');
        // With the user's skins in /home/u/skins, the folder /home/u/skins/blue has exactly that
        // parent and is removed whole. For /home/u/skins/pack/blue the parent differs, and only
        // the listed file goes.
        if (!real.empty() && slash != std::string::npos && slash > 0 && real.substr(0, slash) == userSkins)
            return RemoveTree(real);
    }
    return wxRemoveFile(m_Paths[index]);
}

// ---- the loaded skin set ----

SkinData* CSkinManager::LoadSkin(const CSkinConfigArray& active)
{
    // Works in three stages: it decides which entries to use, loads the skins and makes their
    // windows, and then fills in the tray icon. The caller owns the set; null means that there was
    // no skin to fall back on or that no ordinary window could be made.
    wxStopWatch watch;
    std::vector<SkinConfig> working;
    bool fallback = false;
    // The first name of the last rescan. It gives way to the user's own skin below when that one
    // is installed and only its windows are missing.
    wxString fallbackSkin = m_Names.empty() ? wxString() : m_Names[0];

    // Null entries and skins that are not installed are passed over; a single installed skin is
    // enough to keep the configured list.
    const SkinConfig* firstInstalled = nullptr;
    for (const SkinConfig* entry : active)
        if (entry && m_Names.Index(entry->Skin, true) != wxNOT_FOUND)
        {
            firstInstalled = entry;
            break;
        }

    if (active.empty())
    {
        ShowMessage("Unable to find active skins.\nClick OK to load the first available skin.");
        fallback = true;
    }
    else if (!firstInstalled)
    {
        ShowMessage("The skin doesn't exist.\nClick OK to load the first available skin.");
        fallback = true;
    }
    else
    {
        CConfig* config = GetCoreConfig();
        const bool showTrayIcon = config ? config->m_ShowTrayIcon.m_Value : true;
        bool real = false;
        for (const SkinConfig* entry : active)
        {
            if (!entry)
                continue;
            // A list of only "Tooltip" and "Alarm" would leave nothing on the screen. "TrayIcon"
            // counts as visible only if the setting shows it; without a configuration it is taken
            // as shown.
            if (entry->Name == "TrayIcon")
                real = real || showTrayIcon;
            else if (entry->Name != "Tooltip" && entry->Name != "Alarm")
                real = true;
        }
        if (!real)
        {
            ShowMessage("The skin doesn't have any active windows.\nThe default windows are used instead.");
            fallback = true;
            fallbackSkin = firstInstalled->Skin;
        }
        else
            for (const SkinConfig* entry : active)
                if (entry)
                    working.push_back(*entry);
    }

    if (fallback)
    {
        if (m_Names.empty())
            return nullptr;
        // The description may come from the cache, so the fallback skin need not be opened twice.
        // If it cannot be had, the working list stays empty and the load ends with null below.
        std::unique_ptr<SkinInfo> info(GetSkinInfo(fallbackSkin));
        if (info)
        {
            // The special windows are asked for whether or not the skin has them.
            for (const wchar_t* special : {L"Alarm", L"Tooltip", L"TrayIcon", L"Today"})
                working.push_back({fallbackSkin, special});
            // A skin that names no default windows gets all its windows.
            const wxArrayString& windows =
                info->defaultWindows.empty() ? info->windows : info->defaultWindows;
            for (const wxString& window : windows)
                working.push_back({fallbackSkin, window});
            CSkinConfigArray saved;
            // The pointers refer to elements of working, which must not grow until SaveActiveSkins
            // has returned. Saving makes the fallback the active list for the next start.
            for (SkinConfig& entry : working)
                saved.push_back(&entry);
            if (CConfig* config = GetCoreConfig())
                config->SaveActiveSkins(saved);
        }
    }

    SkinData* set = new SkinData;
    ISkinServices* services = GetSkinServices();
    bool trayDone = false;
    for (const SkinConfig& entry : working)
    {
        // One reader serves all entries of a skin: three windows of the same skin load it once.
        if (set->m_Skins.find(entry.Skin) == set->m_Skins.end())
        {
            CSkin* reader = nullptr;
            const wxString path = GetSkinPath(entry.Skin);
            if (!path.empty())
                reader = CreateSkin(path, entry.Skin);
            bool ok = false;
            if (reader)
            {
                // The order matters: the skin's own elements are loaded first, so that
                // ReadElements keeps them and adds only the built-in ones that are missing.
                if (!reader->LoadSkin(false))
                    CLog::ErrorArgs(L"Loading of skin \"%s\" failed.", W(entry.Skin));
                else if (!reader->ReadElements())
                    CLog::ErrorArgs(L"Reading elements of skin \"%s\" failed.", W(entry.Skin));
                else
                {
                    reader->ReadColors();
                    ok = true;
                }
            }
            if (ok)
                CLog::DebugArgs(L"Skin \"%s\" read ok.", W(entry.Skin));
            else
            {
                CLog::ErrorArgs(L"Initialization of skin \"%s\" failed.", W(entry.Skin));
                delete reader;
                reader = nullptr;
            }
            // A failed skin is stored as null. Its further entries then find the name in the map
            // and are skipped without another attempt or another error message.
            set->m_Skins[entry.Skin] = reader;
        }
        CSkin* skin = set->m_Skins[entry.Skin];
        if (!skin)
            continue;

        CLog::DebugArgs(L"Creating window \"%s\".", W(entry.Name));
        if (entry.Name == "Alarm")
            ReplaceWindow(set->m_Alarm, skin->CreateAlarm(), services);
        else if (entry.Name == "Today")
            ReplaceWindow(set->m_Today, skin->CreateToday(), services);
        else if (entry.Name == "Tooltip")
            ReplaceWindow(set->m_Tooltip, skin->CreateTooltip(), services);
        else if (entry.Name == "TrayIcon")
        {
            for (int i = 0; i < 2; ++i)
                if (CTrayIcon* icon = services ? services->GetTrayIcon(i) : nullptr)
                    skin->InitializeTrayIcon(*icon);
            // Set only when a loaded skin handled the entry; if the skin of the "TrayIcon" entry
            // failed, the default icon below still takes over.
            trayDone = true;
        }
        else if (CWindowContainer* window = skin->CreateWindow(entry.Name))
            set->m_Windows.push_back(window);
    }

    if (!trayDone)
    {
        // The first loaded skin of the list, so that the choice does not
        // depend on the map's order.
        CSkin* skin = nullptr;
        for (const SkinConfig& entry : working)
        {
            const CSkinMap::const_iterator found = set->m_Skins.find(entry.Skin);
            if (found != set->m_Skins.end() && found->second)
            {
                skin = found->second;
                break;
            }
        }
        if (skin && services)
        {
            // The elements are created once and shared by both icons, and they belong to this
            // skin, which the set owns.
            const wxString element = skin->CreateDefaultTray();
            for (int i = 0; i < 2; ++i)
                if (CTrayIcon* icon = services->GetTrayIcon(i))
                    services->BindTrayIcon(*icon, skin, element);
        }
    }

    // Only ordinary windows count here; a set with nothing but an alarm, tooltip or "Today" window
    // is ended as well. Deleting the set ends its windows and then its skins.
    if (set->m_Windows.empty())
    {
        CLog::Error("The skin doesn't contain any windows.");
        delete set;
        set = nullptr;
    }
    CLog::DebugArgs(L"Loading the skin took %i ms", static_cast<int>(watch.Time()));
    return set;
}

// ---- descriptions ----

wxString CSkinManager::GetCachePath()
{
    // The settings folder has to end with a separator, since the file name is appended directly.
    // An empty result makes both cache methods return early, and descriptions are then read from
    // the skins themselves.
    ICoreServices* services = GetCoreServices();
    return services ? services->GetPath(PATH_SETTINGS) + "skincache.ini" : wxString();
}

// Tries the cache first and opens the skin only if that fails. The caller owns the result. Null
// stands for an unknown name, a path without a reader, a skin that failed to load or a reader that
// made no description.
SkinInfo* CSkinManager::GetSkinInfo(const wxString& name)
{
    CLog::DebugArgs(L"Info for skin: %s", W(name));
    const int index = m_Names.Index(name, true);
    if (index == wxNOT_FOUND)
    {
        CLog::WarningArgs(L"Unable to find skin: %s", W(name));
        return nullptr;
    }
    const wxString path = m_Paths[index];
    if (SkinInfo* cached = CheckSkinInfo(path, name))
        return cached;
    // The reader is deleted on every way out, so the description must not point into it; its
    // variables are copies of its own.
    std::unique_ptr<CSkin> reader(CreateSkin(path, name));
    if (!reader)
        return nullptr;
    if (!reader->LoadSkin(true))
    {
        CLog::WarningArgs(L"Loading the skin %s failed.", W(name));
        return nullptr;
    }
    SkinInfo* info = reader->GetSkinInfo();
    // Storing is an extra: if it is refused or the write fails, the caller still gets the
    // description.
    if (info)
        CacheSkinInfo(path, name, info);
    return info;
}

// Returns a new description built from the cache file, or null if the skin has to be opened. Only
// packages qualify: the size and time of the one file cover the whole skin, whereas in a folder
// skin they would tell nothing about the files beside it.
SkinInfo* CSkinManager::CheckSkinInfo(const wxString& path, const wxString& name)
{
    if (!EndsWithNoCase(path, "vtskin") || !IsSafeGroupName(name))
        return nullptr;
    const wxString cachePath = GetCachePath();
    if (cachePath.empty())
        return nullptr;

    std::unique_ptr<CConfigFile> opened = OpenCache(cachePath);
    CConfigFile& cache = *opened;
    const wxString group = "/" + name;
    // A missing entry reads as 0 for both numbers, which an ordinary package does not match, so
    // the skin is described anew.
    const long cachedModified = cache.ReadLong(group + "/filemodified", 0);
    const long cachedSize = cache.ReadLong(group + "/filesize", 0);
    const long modified = FileModified(path);
    const long size = FileSize(path);
    if (cachedSize != size || cachedModified != modified)
    {
        CLog::DebugArgs(
            (wxString("Skin \"") + name +
             "\": The size (%i) and modified (%i) don't match with the cached values (%i and %i).")
                .wc_str(),
            static_cast<int>(size), static_cast<int>(modified), static_cast<int>(cachedSize),
            static_cast<int>(cachedModified));
        return nullptr;
    }
    CLog::DebugArgs(L"Skin \"%s\": The size (%i) and modified (%i) match with the cached values.", W(name),
                    static_cast<int>(size), static_cast<int>(modified));

    SkinInfo* info = new SkinInfo;
    // The short keys in the tables are read relative to this group.
    cache.SetPath(group);
    for (const InfoText& field : c_InfoTexts)
        (*info).*field.member = cache.Read(field.key, wxEmptyString);
    for (const InfoList& field : c_InfoLists)
        (*info).*field.member = CUtil::ParseStrings(cache.Read(field.key, wxEmptyString), L";", false);
    info->support = static_cast<int>(cache.ReadLong("support", 0));

    if (cache.HasGroup("Variables"))
    {
        cache.SetPath(group + "/Variables");
        const wxArrayString sections = ListGroups(cache);
        for (const wxString& sectionGroup : sections)
        {
            // Full paths from the root are used in both loops, so it does not matter where the
            // previous round left the current path.
            cache.SetPath(group + "/Variables/" + sectionGroup);
            const wxArrayString names = ListGroups(cache);
            const wxString key = sectionGroup == c_GlobalSection ? wxString() : sectionGroup;
            for (const wxString& variableName : names)
            {
                cache.SetPath(group + "/Variables/" + sectionGroup + "/" + variableName);
                Variable* variable = new Variable;
                variable->hidden = cache.ReadBool("hidden", false);
                for (const VariableText& field : c_VariableTexts)
                    (*variable).*field.member = cache.Read(field.key, wxEmptyString);
                // A slot that was filled already gives up its old record first; the description's
                // destructor deletes whatever is in the map at the end.
                Variable*& slot = info->variables[key][variableName];
                delete slot;
                slot = variable;
            }
        }
    }
    cache.SetPath("/");
    return info;
}

// Writes what CheckSkinInfo reads, under the same keys, and replaces the skin's earlier entry. The
// description stays the caller's.
void CSkinManager::CacheSkinInfo(const wxString& path, const wxString& name, SkinInfo* info)
{
    if (!info || !EndsWithNoCase(path, "vtskin"))
        return;
    const wxString cachePath = GetCachePath();
    if (cachePath.empty())
        return;
    if (!CanCache(name, info))
    {
        // Described anew each time instead.
        CLog::WarningArgs(L"The description of skin %s cannot be cached.", W(name));
        return;
    }
    CLog::MessageArgs(L"Caching skin %s to file: %s", W(name), W(cachePath));

    std::unique_ptr<CConfigFile> opened = OpenCache(cachePath);
    CConfigFile& cache = *opened;
    const wxString group = "/" + name;
    // Removing the old group first keeps variables that the skin no longer declares from coming
    // back with the next read.
    cache.DeleteGroup(group);
    cache.SetPath(group);
    cache.Write("filemodified", FileModified(path));
    cache.Write("filesize", FileSize(path));
    for (const InfoText& field : c_InfoTexts)
        cache.Write(field.key, (*info).*field.member);
    for (const InfoList& field : c_InfoLists)
        cache.Write(field.key, CUtil::CreateStrings((*info).*field.member, ';'));
    cache.Write("support", static_cast<long>(info->support));

    for (const auto& section : info->variables)
    {
        // An empty name cannot be a step in a group path, so the global variables of a skin are
        // stored under "Variables/<GLOBAL>".
        const wxString sectionGroup = section.first.empty() ? wxString(c_GlobalSection) : section.first;
        for (const auto& entry : section.second)
        {
            const Variable* variable = entry.second;
            if (!variable)
                continue;
            cache.SetPath(group + "/Variables/" + sectionGroup + "/" + entry.first);
            cache.Write("hidden", variable->hidden);
            for (const VariableText& field : c_VariableTexts)
                cache.Write(field.key, (*variable).*field.member);
        }
    }
    cache.SetPath("/");
    // The values reach the file here; a failure is only logged, and the next request finds no
    // matching entry and opens the skin again.
    if (!cache.Flush())
        CLog::ErrorArgs(L"Unable to write the file: %s", W(cachePath));
}

// ---- scripts ----

bool CSkinManager::ReadCommonScripts(lua_State* state, const wxString& folder)
{
    {
        wxLogNull quiet;
        if (!wxDirExists(folder) || !wxDir(folder).IsOpened())
            return false;
    }
    // From here on the result is true, even if the folder holds no script or a script fails. False
    // means only that the folder could not be opened.
    CLog::DebugArgs(L"Scanning folder for scripts: %s", W(folder));
    const wxArrayString files = ListFolder(folder, wxEmptyString, wxDIR_FILES);
    for (const wxString& file : files)
    {
        // The ending is compared with case, so a file ending in ".LUA" is not run.
        if (!file.EndsWith(".lua"))
            continue;
        CLog::DebugArgs(L"Found file: %s", W(file));
        // All scripts run in the same state, in the sorted order of ListFolder, so a.lua can
        // define globals that b.lua uses while it loads.
        RunScriptFile(state, JoinPath(wxFileName::DirName(folder).GetAbsolutePath(), file), file);
    }
    return true;
}

// Collects the names of the globals that begin with "Hotkey_", whatever their values are; the
// value's type is not tested. The Lua stack is left as it was found.
wxArrayString CSkinManager::GetHotkeyFunctions(lua_State* state)
{
    wxArrayString names;
    lua_pushglobaltable(state);
    // A nil key starts the walk. In each round the key lies at -2 and the value at -1, above the
    // table.
    lua_pushnil(state);
    while (lua_next(state, -2) != 0)
    {
        // lua_tostring on a number key would change the key under lua_next.
        if (lua_type(state, -2) == LUA_TSTRING)
        {
            size_t length = 0;
            const char* key = lua_tolstring(state, -2, &length);
            // The length is passed on because a Lua string may contain zero bytes.
            if (length >= 7 && strncmp(key, "Hotkey_", 7) == 0)
                names.Add(wxString::FromUTF8(key, length));
        }
        // Drops the value and keeps the key, from which lua_next finds the following entry. After
        // the last entry lua_next has removed the key itself, and only the table is left to pop.
        lua_pop(state, 1);
    }
    lua_pop(state, 1);
    // The order in which lua_next walks a table is not defined, so sorting gives the same list on
    // every run.
    names.Sort();
    return names;
}
