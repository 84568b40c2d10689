// Every global script function that the program or a default skin calls by
// a "Global_" or "Hotkey_" name is defined by the common scripts the
// program ships (Resources/scripts/*.lua).
//
// The names are read when the test runs: from the string literals of the
// program's sources (actions the code makes, such as a link button's
// Global_LaunchUrl or an INI skin's bang commands) and from every file of
// the default skins (their actions and scripts). The definitions come from
// running the common scripts in a script state made as the program makes
// it, so a function defined in any way the language allows counts, and a
// script that fails to run fails the test.
#include "LuaBindings.h"
#include "ScriptState.h"
#include "SkinManager.h"
#include "SourceScan.h"

#include <wx/dir.h>
#include <wx/filename.h>

#include <gtest/gtest.h>
#include <lua.hpp>

#include <map>
#include <regex>
#include <set>
#include <string>

namespace
{
const std::regex c_CalledName(R"(\b(Global|Hotkey)_[A-Za-z0-9_]+)");

// Name to the first file that calls it.
using Calls = std::map<std::string, std::string>;

void CollectFromCode(Calls& calls)
{
    const wxString root = VT_SOURCE_DIR "/";
    for (const wxString& path : source_scan::SourceFiles(root, {"Application", "Platform", "Plugins"}))
        for (const source_scan::Statement& statement :
             source_scan::Statements(source_scan::StripComments(source_scan::ReadText(path))))
            for (const std::string& literal : statement.literals)
                for (std::sregex_iterator it(literal.begin(), literal.end(), c_CalledName), end; it != end;
                     ++it)
                    calls.emplace(it->str(), path.Mid(root.length()).ToStdString());
}

// The names a skin's files use, less the functions the skin's own scripts
// define (a skin may keep helpers of its own under such names).
void CollectFromSkin(const wxString& folder, Calls& calls)
{
    static const std::regex c_Defined(R"(function\s+((Global|Hotkey)_[A-Za-z0-9_]+))");
    wxArrayString files;
    wxDir::GetAllFiles(folder, &files, wxEmptyString, wxDIR_FILES | wxDIR_DIRS);
    std::set<std::string> defined;
    Calls used;
    for (const wxString& path : files)
    {
        const wxString extension = wxFileName(path).GetExt().Lower();
        if (extension != "xml" && extension != "ini" && extension != "lua" && extension != "inc")
            continue;
        const std::string text = source_scan::ReadText(path);
        for (std::sregex_iterator it(text.begin(), text.end(), c_Defined), end; it != end; ++it)
            defined.insert((*it)[1].str());
        for (std::sregex_iterator it(text.begin(), text.end(), c_CalledName), end; it != end; ++it)
            used.emplace(it->str(), wxFileName(path).GetFullName().ToStdString());
    }
    for (const auto& use : used)
        if (!defined.count(use.first))
            calls.emplace(use.first, (wxFileName(folder).GetFullName() + "/").ToStdString() + use.second);
}

class CommonScripts : public testing::Test
{
protected:
    void SetUp() override
    {
        m_State = CScriptState::Create();
        ASSERT_NE(m_State, nullptr);
        RegisterLuaFunctions(m_State);
        CSkinManager manager;
        ASSERT_TRUE(manager.ReadCommonScripts(m_State, VT_SOURCE_DIR "/Resources/scripts"));
    }
    void TearDown() override
    {
        if (m_State)
            lua_close(m_State);
    }

    bool IsFunction(const std::string& name)
    {
        const int type = lua_getglobal(m_State, name.c_str());
        lua_pop(m_State, 1);
        return type == LUA_TFUNCTION;
    }

    lua_State* m_State = nullptr;
};
} // namespace

TEST_F(CommonScripts, DefineEveryNameTheProgramCalls)
{
    Calls calls;
    CollectFromCode(calls);
    // The scan finds the names the program is known to make actions of.
    ASSERT_TRUE(calls.count("Global_LaunchUrl"));
    ASSERT_TRUE(calls.count("Global_DismissAll"));
    for (const auto& call : calls)
        EXPECT_TRUE(IsFunction(call.first))
            << call.second << " calls " << call.first << ", which the common scripts do not define";
}

TEST_F(CommonScripts, DefineEveryNameTheDefaultSkinsCall)
{
    for (const char* skin : {"Prismatica", "Duskline4"})
    {
        const wxString folder = VT_SOURCE_DIR "/Resources/skins/" + wxString(skin);
        ASSERT_TRUE(wxDirExists(folder)) << folder;
        Calls calls;
        CollectFromSkin(folder, calls);
        EXPECT_FALSE(calls.empty()) << skin << " calls no global function at all";
        for (const auto& call : calls)
            EXPECT_TRUE(IsFunction(call.first))
                << call.second << " calls " << call.first << ", which the common scripts do not define";
    }
}
