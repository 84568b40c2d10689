#pragma once

#include "Appearance.h"
#include "Variable.h"

#include <wx/buffer.h>
#include <wx/colour.h>
#include <wx/hashmap.h>

#include <wx/arrstr.h>
#include <wx/string.h>

#include <set>

class CTrayIcon;
class CWindowAlarm;
class CWindowContainer;
class CWindowTooltip;
struct SkinInfo;
struct lua_State;
class CColor;
class CElement;

// Element id to element, colour id to colour (ids compared exactly); the
// skin owns both.
WX_DECLARE_STRING_HASH_MAP(CElement*, CElementMap);
WX_DECLARE_STRING_HASH_MAP(CColor*, CColorMap);

// A loaded skin: the base of the two skin readers. One instance per active
// skin, made by the skin manager and owned by the loaded skin set; main
// thread only.
//
// The class holds the skin's name, its category appearances, its elements
// and named colours (SkinElements.cpp) and its declared variables, and
// runs the value pipeline through which every number, coordinate and
// condition text of a skin passes before use:
//   1. ReplaceVariables: "%name%" references (window section, then the
//      global one) and the "#SCALE#" token;
//   2. CheckForConditional: one level of "condition ? then : else";
//   3. for numbers, when the text is longer than one character, integer
//      evaluation (so a single digit is used as it stands).
// Variable values are inserted as they are and never scanned again, so a
// variable that refers to itself, or variables that refer to each other,
// cannot make the pipeline loop: the reference text is the result.
class CSkin
{
public:
    explicit CSkin(const wxString& name);
    virtual ~CSkin();
    CSkin(const CSkin&) = delete;
    CSkin& operator=(const CSkin&) = delete;

    // With infoOnly only what the skin description needs is read.
    virtual bool LoadSkin(bool infoOnly) = 0;
    virtual void ReadCategories(bool settingsOnly) = 0;
    virtual CWindowContainer* CreateWindow(const wxString& windowId) = 0;
    virtual CWindowTooltip* CreateTooltip() = 0;
    virtual void InitializeTrayIcon(CTrayIcon& trayIcon) = 0;
    virtual CWindowAlarm* CreateAlarm() = 0;
    // Only the XML reader makes a "Today" window.
    virtual CWindowContainer* CreateToday() { return nullptr; }
    // A new description that the caller deletes.
    virtual SkinInfo* GetSkinInfo() = 0;
    // The skin's translations, or null when it has none.
    virtual wxArrayString* GetLanguages() { return nullptr; }
    virtual wxString GetSkinName() const { return m_Name; }
    virtual void LoadScripts(lua_State* state) = 0;

    // Adds the built-in elements every skin has; a skin element of the same
    // id, added before, stays.
    virtual bool ReadElements();
    virtual bool ReadColors();

    // ---- elements and colours (SkinElements.cpp) ----

    virtual bool CheckElement(const wxString& id);
    // Null when there is none; a missing id is reported once per skin load
    // (items ask for their elements at every draw).
    virtual CElement* GetElement(const wxString& id);
    // The skin takes the element in every case: after a false result it is
    // deleted. Without overwrite an existing element of the id stays.
    virtual bool AddElement(CElement* element, bool overwrite);
    // A bitmap element from image bytes (type by the file name), replacing
    // an element of the same id.
    virtual void CreateElement(const wxMemoryBuffer& data, const wxString& fileName, const wxString& id);
    // Replaces a colour of the same id.
    virtual bool AddColor(CColor* color);
    // The named colour's value; any other text is read as a colour text.
    virtual wxColour GetColor(const wxString& id);
    // Attributes of an element or, failing that, of a named colour.
    virtual void Set(const wxString& id, const wxString& key, const wxString& value);
    virtual wxString Get(const wxString& id, const wxString& key);
    // Changes whenever an element or colour is added, replaced or given an
    // attribute: what was measured with the skin's elements before may
    // measure differently now.
    unsigned GetRevision() const { return m_Revision; }

    // Adds the two menu-bar icon elements and returns the id of the large one.
    wxString CreateDefaultTray();
    // A file of the resource archive ("resources.zrc") as a location of the
    // virtual file system, the form element files take.
    static wxString GetArchiveLocation(const wxString& path);

    // ---- end of elements and colours ----

    CAppearanceContainer& GetCategoryAppearances() { return m_CategoryAppearances; }

    // Declares a variable; a later declaration of the same section and name
    // replaces the earlier one.
    void CreateVariableValue(const wxString& section, const wxString& name, const wxString& defaultValue,
                             const wxString& description, const wxString& values, const wxString& type,
                             bool hidden);
    // The value of a variable declared in the base-name section of the
    // window id: the user's value stored for the full window id, else the
    // skin's. "" for an undeclared variable, whatever the settings file
    // holds.
    wxString GetVariableValue(const wxString& windowId, const wxString& name) const;
    // Changes a variable declared in exactly this section and stores the
    // value for it in the settings file (not flushed); false, and nothing
    // changed, for an undeclared one.
    bool SetVariableValue(const wxString& section, const wxString& name, const wxString& value);
    // Substitutes "%name%" references and then "#SCALE#".
    wxString ReplaceVariables(const wxString& text, const wxString& windowId) const;
    // "condition ? then : else", one level; any other text unchanged.
    wxString CheckForConditional(const wxString& text) const;
    // ReplaceVariables, then integer evaluation of a text longer than one
    // character (no conditional).
    wxString RecalculateValue(const wxString& text, const wxString& windowId) const;
    // Choices and description of a variable declared in the window id's
    // base-name section; "" when undeclared.
    wxString GetVariableValues(const wxString& windowId, const wxString& name) const;
    wxString GetVariableDescriptions(const wxString& windowId, const wxString& name) const;
    // Names of the variables of exactly this section, in no fixed order.
    wxArrayString GetAllVariables(const wxString& section) const;
    // Themes have no effect on variables.
    void SetThemeVariableValue(const wxString& theme, const wxString& name, const wxString& value);

    // Copies every variable of from into to, replacing records of the same
    // section and name.
    static void CopyVariableMap(const CVariableMapMap& from, CVariableMapMap& to);
    // Deletes every variable record; the (now dangling) keys stay for the
    // map's owner to destroy with the map.
    static void DeleteVariableMap(CVariableMapMap& map);

    const CVariableMapMap& GetVariables() const { return m_Variables; }

protected:
    wxString m_Name;
    CVariableMapMap m_Variables;
    CAppearanceContainer m_CategoryAppearances;
    CElementMap m_Elements;
    CColorMap m_Colors;

private:
    unsigned m_Revision = 0;
    // Element ids asked for and missing, reported already.
    std::set<wxString> m_ReportedMissing;
    // The declared variable, or null; never creates map entries.
    const Variable* FindVariable(const wxString& section, const wxString& name) const;
};
