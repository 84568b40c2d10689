// Script functions for the settings file, skin variables, skin
// descriptions and a few text services.
#include "LuaBindings.h"

#include "Log.h"
#include "LuaSupport.h"
#include "PluginInterface.h"
#include "ScriptHost.h"
#include "ShellApplication.h"
#include "Skin.h"
#include "SkinData.h"
#include "SkinInfo.h"
#include "SkinManager.h"
#include "Util.h"

#include <wx/clipbrd.h>
#include <wx/config.h>
#include <wx/ffile.h>
#include <wx/intl.h>
#include <wx/strconv.h>

#include <lua.hpp>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Functions called from Lua take their arguments from the stack, do the work through wxWidgets or
// through objects reached from the application, and return the number of results they pushed. An
// empty required text is logged and returns 0, so the script gets no value rather than an empty
// one. When the application, the skins or the configuration object are absent, getters push an
// empty text or table and setters do nothing. Nothing is cached between calls: skins and
// configuration are looked up afresh each time.
SkinData* Skins()
{
    IShellApplication* application = GetShellApplication();
    return application ? application->GetSkinData() : nullptr;
}

// The loaded skins whose name equals the given one without regard to case.
std::vector<CSkin*> FindSkins(const wxString& name)
{
    std::vector<CSkin*> found;
    SkinData* skins = Skins();
    if (!skins)
        return found;
    // Walking the whole map allows the comparison to ignore case. Null entries are dropped here,
    // so callers use the pointers without testing them.
    for (CSkinMap::iterator it = skins->m_Skins.begin(); it != skins->m_Skins.end(); ++it)
        if (it->second && it->first.CmpNoCase(name) == 0)
            found.push_back(it->second);
    return found;
}

// Reads or writes one entry of the settings file under the section, which
// is taken as a path of the configuration object.
class ConfigPath
{
public:
    // Get(false) does not create a configuration object when none exists; the instance then tests
    // false and must not be dereferenced.
    explicit ConfigPath(const wxString& section) : m_Config(wxConfigBase::Get(false))
    {
        if (!m_Config)
            return;
        // The configuration object is shared by the whole program, so its path has to be saved
        // before it is moved to the section.
        m_Previous = m_Config->GetPath();
        m_Config->SetPath(section);
    }
    // Restoring the path on scope exit covers every return; otherwise later relative reads
    // elsewhere would resolve under this section.
    ~ConfigPath()
    {
        if (m_Config)
            m_Config->SetPath(m_Previous);
    }
    // A copy would restore the path a second time, possibly after other code had moved it.
    ConfigPath(const ConfigPath&) = delete;
    ConfigPath& operator=(const ConfigPath&) = delete;

    wxConfigBase* operator->() const { return m_Config; }
    explicit operator bool() const { return m_Config != nullptr; }

private:
    wxConfigBase* m_Config;
    wxString m_Previous;
};

// History written as "<li><b>version</b> - change</li>" entries: a table
// from version to change text; an unpaired last part is left out.
void PushHistory(lua_State* state, const wxString& history)
{
    wxString text = history;
    // For example "<li><b>1.2</b> - Fixed</li>" becomes "1.2| - Fixed|", which puts version and
    // change at alternating positions.
    text.Replace("<li>", wxEmptyString);
    text.Replace("<b>", wxEmptyString);
    text.Replace("</b>", "|");
    text.Replace("</li>", "|");
    const wxArrayString parts = CUtil::ParseStrings(text, L"|", false);
    lua_newtable(state);
    // Testing i + 1 rather than size() - 1 also holds for an empty list, where the subtraction
    // would wrap around.
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
    {
        CLuaSupport::PushText(state, parts[i]);
        // Mid(3) skips the " - " before the change, so " - Fixed" gives "Fixed". If a version
        // occurs twice, the later text replaces the earlier.
        CLuaSupport::PushText(state, parts[i + 1].Mid(3));
        lua_rawset(state, -3);
    }
}

// Expects the table on top of the stack and leaves it there: the pushed value moves it to -2, and
// lua_setfield pops the value again.
void SetField(lua_State* state, const char* key, const wxString& value)
{
    CLuaSupport::PushText(state, value);
    lua_setfield(state, -2, key);
}
} // namespace

int Lua_GetOption(lua_State* state)
{
    const wxString section = CLuaSupport::CheckText(state, 1);
    const wxString key = CLuaSupport::CheckText(state, 2);
    if (section.empty() || key.empty())
    {
        CLog::Warning("Lua_GetOption(): Some parameter is missing");
        return 0;
    }
    ConfigPath config(section);
    // A missing key and a missing configuration object both give an empty text, so the script
    // cannot tell them from an entry stored empty.
    CLuaSupport::PushText(state, config ? config->Read(key, wxEmptyString) : wxString());
    return 1;
}

int Lua_SetOption(lua_State* state)
{
    const wxString section = CLuaSupport::CheckText(state, 1);
    const wxString key = CLuaSupport::CheckText(state, 2);
    const wxString value = CLuaSupport::CheckText(state, 3);
    // The value is not tested, so a script can store an empty text.
    if (section.empty() || key.empty())
    {
        CLog::Warning("Lua_SetOption(): Some parameter is missing");
        return 0;
    }
    // Not flushed and not told to the settings model: the value counts from
    // the next refresh on.
    ConfigPath config(section);
    if (config)
        config->Write(key, value);
    return 0;
}

int Lua_GetVariable(lua_State* state)
{
    const wxString skinName = CLuaSupport::CheckText(state, 1);
    const wxString section = CLuaSupport::OptText(state, 2);
    const wxString name = CLuaSupport::CheckText(state, 3);
    // The section may be empty; it still occupies position 2, so the variable name is always
    // argument 3.
    if (skinName.empty() || name.empty())
    {
        CLog::Warning("Lua_GetVariable(): Some parameter is missing");
        return 0;
    }
    const std::vector<CSkin*> skins = FindSkins(skinName);
    // If several skins match, the first in map order answers, whereas Lua_SetVariable writes to
    // all of them.
    CLuaSupport::PushText(state, skins.empty() ? wxString() : skins.front()->GetVariableValue(section, name));
    return 1;
}

int Lua_SetVariable(lua_State* state)
{
    const wxString skinName = CLuaSupport::CheckText(state, 1);
    const wxString section = CLuaSupport::OptText(state, 2);
    const wxString name = CLuaSupport::CheckText(state, 3);
    const wxString value = CLuaSupport::CheckText(state, 4);
    if (skinName.empty() || name.empty())
    {
        CLog::Warning("Lua_SetVariable(): Some parameter is missing");
        return 0;
    }
    for (CSkin* skin : FindSkins(skinName))
    {
        // This call is both the write and the test: a false result is taken to mean that the
        // variable is undeclared.
        if (skin->SetVariableValue(section, name, value))
            continue;
        // A variable the skin does not declare is declared with the value.
        skin->CreateVariableValue(section, name, value, wxEmptyString, wxEmptyString, wxEmptyString, false);
        skin->SetVariableValue(section, name, value);
    }
    return 0;
}

int Lua_GetSkinInfo(lua_State* state)
{
    // The result table is pushed before any check, so the script can iterate over it even when
    // there are no skins to describe.
    lua_newtable(state);
    IShellApplication* application = GetShellApplication();
    SkinData* skins = Skins();
    CSkinManager* manager = application ? application->GetSkinManager() : nullptr;
    if (!skins || !manager)
        return 1;
    for (CSkinMap::iterator it = skins->m_Skins.begin(); it != skins->m_Skins.end(); ++it)
    {
        // The caller owns the returned description, which is freed at the end of each round. A
        // skin without one is skipped before anything is pushed, which keeps the stack balanced.
        std::unique_ptr<SkinInfo> info(manager->GetSkinInfo(it->first));
        if (!info)
            continue;
        CLuaSupport::PushText(state, it->first);
        lua_newtable(state);
        SetField(state, "version", info->version);
        SetField(state, "author", info->author);
        SetField(state, "email", info->email);
        SetField(state, "homepage", info->homepage);
        SetField(state, "screenshot", info->screenshot);
        SetField(state, "comment", info->comment);
        PushHistory(state, info->history);
        lua_setfield(state, -2, "history");
        // Here the skin's table is at -1, its name at -2 and the result table at -3; both upper
        // entries are popped, ready for the next skin.
        lua_rawset(state, -3);
    }
    return 1;
}

int Lua_GetLocale(lua_State* state)
{
    IScriptHost* host = GetScriptHost();
    CLuaSupport::PushText(state, host ? host->GetLocaleName() : wxString());
    return 1;
}

int Lua_GetString(lua_State* state)
{
    const wxString text = CLuaSupport::CheckText(state, 1);
    if (text.empty())
    {
        CLog::Warning("Lua_GetString(): Some parameter is missing");
        return 0;
    }
    // wxGetTranslation returns the text itself when the loaded catalogs have no translation for
    // it.
    CLuaSupport::PushText(state, wxGetTranslation(text));
    return 1;
}

int Lua_ConvertString(lua_State* state)
{
    // The input is taken as raw bytes because its encoding is known only from the second argument;
    // reading it as text would decode it too early.
    const std::string bytes = CLuaSupport::CheckBytes(state, 1);
    const wxString charset = CLuaSupport::CheckText(state, 2);
    if (bytes.empty() || charset.empty())
    {
        CLog::Warning("Lua_ConvertString(): Some parameter is missing");
        return 0;
    }
    wxCSConv converter(charset);
    // The explicit length keeps the conversion from stopping at a zero byte, which encodings such
    // as UTF-16 contain. Bytes that cannot be decoded give an empty text.
    CLuaSupport::PushText(state, wxString(bytes.data(), converter, bytes.size()));
    return 1;
}

int Lua_Md5(lua_State* state)
{
    // The pointer leads into Lua's own string and stays valid because argument 1 remains on the
    // stack while the digest is computed. No text conversion takes place, so the digest is of the
    // bytes as the script holds them.
    const char* bytes = luaL_checkstring(state, 1);
    const size_t length = strlen(bytes);
    if (length == 0)
    {
        CLog::Warning("Lua_Md5(): Some parameter is missing");
        return 0;
    }
    wxString digest;
    Vantorelle_CalculateMD5(reinterpret_cast<const unsigned char*>(bytes), static_cast<int>(length), digest);
    CLuaSupport::PushText(state, digest);
    return 1;
}

int Lua_ReadFile(lua_State* state)
{
    const wxString path = CLuaSupport::CheckText(state, 1);
    if (path.empty())
    {
        CLog::Warning("Lua_ReadFile(): Some parameter is missing");
        return 0;
    }
    wxFFile file;
    {
        // Silences the toolkit's own message about a failed open, which is reported below instead.
        // The block ends before the read, so logging is active again by then.
        wxLogNull quiet;
        file.Open(path, "rb");
    }
    wxString text;
    if (!file.IsOpened())
        CLog::WarningArgs(L"Unable to read the file: %s", path.wc_str());
    else if (!file.ReadAll(&text, wxConvUTF8))
        CLog::DebugArgs(L"Reading from file %s failed.", path.wc_str());
    // A text is pushed even after a failure, so a script sees the same empty result for a file
    // that cannot be opened as for an empty one; the log tells them apart.
    CLuaSupport::PushText(state, text);
    return 1;
}

int Lua_CopyToClipboard(lua_State* state)
{
    const wxString text = CLuaSupport::CheckText(state, 1);
    if (text.empty())
    {
        CLog::Warning("Lua_CopyToClipboard(): Some parameter is missing");
        return 0;
    }
    // If the clipboard cannot be opened, the call ends without a message or a result. Once open it
    // must be closed again, or other programs could be kept from using it.
    if (wxTheClipboard->Open())
    {
        // The clipboard takes ownership of the data object, so it must not be deleted here.
        wxTheClipboard->SetData(new wxTextDataObject(text));
        wxTheClipboard->Close();
    }
    return 0;
}
