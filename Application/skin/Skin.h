#pragma once

#include "Appearance.h"

#include <wx/buffer.h>
#include <wx/colour.h>
#include <wx/hashmap.h>
#include <wx/string.h>

class CColor;
class CElement;

// Element id to element, colour id to colour (ids compared exactly); the
// skin owns both.
WX_DECLARE_STRING_HASH_MAP(CElement*, CElementMap);
WX_DECLARE_STRING_HASH_MAP(CColor*, CColorMap);

// A loaded skin: its name, its category appearances, its elements and its
// named colours. The readers derive from it.
class CSkin
{
public:
    explicit CSkin(const wxString& name);
    virtual ~CSkin();
    CSkin(const CSkin&) = delete;
    CSkin& operator=(const CSkin&) = delete;

    virtual bool LoadSkin(bool infoOnly) = 0;
    // Adds the built-in elements every skin has; a skin element of the same
    // id, added before, stays.
    virtual bool ReadElements();
    virtual bool ReadColors();

    // ---- elements and colours (SkinElements.cpp) ----

    virtual bool CheckElement(const wxString& id);
    // Null (with a warning unless the id is empty) when there is none.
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
    virtual wxString GetSkinName() const { return m_Name; }
    // Attributes of an element or, failing that, of a named colour.
    virtual void Set(const wxString& id, const wxString& key, const wxString& value);
    virtual wxString Get(const wxString& id, const wxString& key);

    // Adds the two menu-bar icon elements and returns the id of the large one.
    wxString CreateDefaultTray();

    // ---- end of elements and colours ----

    CAppearanceContainer& GetCategoryAppearances() { return m_CategoryAppearances; }

protected:
    wxString m_Name;
    CAppearanceContainer m_CategoryAppearances;
    CElementMap m_Elements;
    CColorMap m_Colors;
};
