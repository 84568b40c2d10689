#pragma once

#include "Skin.h"

#include <wx/arrstr.h>
#include <wx/string.h>
#include <wx/xml/xml.h>

#include <map>
#include <vector>

class CElementBitmap;
class wxFSFile;
class wxInputStream;

// Nodes collected from a skin's documents; they point into the merged
// document, which owns them.
typedef std::vector<wxXmlNode*> CXmlNodeList;
// Window id (exact case) -> its definition. Ordered, so that every pass over
// the windows sees them in the same order.
typedef std::map<wxString, wxXmlNode*> CNodeMap;

// The reader of a skin written in the XML skin format: a folder holding
// "skin.xml", or a zipped package ("*.vtskin") read in place through the
// toolkit's virtual file system.
//
// LoadSkin merges "skin.xml", its include files and the skin's add-on
// documents under one root named "Root" and sorts the top-level definitions
// into the collections below; the element, colour, category and window
// readers consume them afterwards. Main thread only.
//
// File names inside a skin are relative to the skin's folder (or to the
// folder inside the package that holds "skin.xml"), also for includes that
// stand in included files.
class CSkinXML : public CSkin
{
public:
    // Bounds on what a skin's documents may make the reader do: elements
    // nested deeper than this (counting through includes) fail the file
    // that holds them before the toolkit builds anything of it; more
    // include files than this, or more bytes in all documents of the skin
    // (its own, its includes and add-ons), fail the skin.
    static constexpr int c_MaxDepth = 128;
    static constexpr int c_MaxIncludes = 256;
    static constexpr size_t c_MaxDocumentBytes = 16 * 1024 * 1024;

    // packaged is true for a ".vtskin" file, false for a folder's "skin.xml".
    CSkinXML(const wxString& path, const wxString& name, bool packaged);
    ~CSkinXML() override;

    // Loads "skin.xml" and then every add-on document, each even when an
    // earlier one failed; true only when all loaded. The description pass
    // (infoOnly) reads exactly what the full pass reads.
    bool LoadSkin(bool infoOnly) override;
    // Loads one document file of the skin into the merged document.
    bool LoadSkin(bool infoOnly, const wxString& file);
    // Walks a node and its following siblings; sets failed on an error and
    // does nothing once it is set.
    void LoadSkin(wxXmlNode* node, bool& failed);

    // A skin file opened for reading, or null; the caller deletes it.
    wxFSFile* OpenFile(const wxString& file);
    // The virtual-file-system location of a skin file.
    wxString GetFullPath(const wxString& file) const;
    // The add-on documents ("*addon.xml"), or with packages true the add-on
    // package files ("*.vtskin-addon"), kept in the skin's folder; names
    // without a folder part, sorted.
    wxArrayString ReadAddons(bool packages);
    // Runs the skin's script files in the state, as text chunks only.
    void LoadScripts(lua_State* state) override;
    void ReadLanguages(wxXmlNode* node);
    wxArrayString* GetLanguages() override { return &m_Languages; }

    // The first child of parent whose name equals name in any case; null
    // when none.
    static wxXmlNode* GetNode(wxXmlNode* parent, const wxString& name);

    // ---- attribute values ----

    // The attribute (exact name; the default when absent, an empty one stays
    // empty) with variables replaced against the current section, one
    // conditional applied and, when evaluate is true and the text has two
    // characters or more, integer evaluation written back with "%i".
    wxString GetPropertyValue(wxXmlNode* node, const wxString& name, const wxString& defaultValue,
                              bool evaluate);
    // The attribute split at "," (empty items dropped); each item resolved
    // like GetPropertyValue and always evaluated. One variable stands for
    // one number, because the split comes first.
    std::vector<int> GetPropertyValueArray(wxXmlNode* node, const wxString& name,
                                           const wxString& defaultValue);
    // GetPropertyValue without evaluation; then, for a category, every
    // "#key#" token takes the category's value of that setting; then the
    // evaluation as above.
    wxString GetCategoryPropertyValue(wxXmlNode* node, const wxString& name, const wxString& defaultValue,
                                      bool evaluate, const wxString& category);

    // ---- elements, colours and appearance records ----

    // The elements of every "elements" definition, in document order (the
    // first of an id stays), then the program's built-in ones. Always true.
    bool ReadElements() override;
    // Opacity and the five colour filters of a "bitmap" or "bitmapfont".
    void ReadImageFilter(CElementBitmap* element, wxXmlNode* node);
    // The colours of every "colors" definition (the last of an id wins).
    // Always true.
    bool ReadColors() override;
    // New records from the "appearance" children of parent, in document
    // order; the caller owns them. Records without an element are dropped
    // (with a warning) unless keepWithoutElement is set.
    CAppearanceItemArray ParseAppearance(wxXmlNode* parent, const wxString& category,
                                         const wxString& windowDefault, bool keepWithoutElement);
    // The four text effect attributes of the node into the record.
    void ParseFontEffect(wxXmlNode* node, AppearanceItem* item, const wxString& category);

    // ---- declarations read during the walk ----

    void ReadVariables(wxXmlNode* node);
    void ReadThemes(wxXmlNode* node);
    void ReadCategories(bool templatesOnly) override;

    // ---- windows ----

    CWindowContainer* CreateWindow(const wxString& windowId) override;
    CWindowTooltip* CreateTooltip() override;
    void InitializeTrayIcon(CTrayIcon& trayIcon) override;
    CWindowAlarm* CreateAlarm() override;
    CWindowContainer* CreateToday() override;

    // ---- description ----

    SkinInfo* GetSkinInfo() override;
    // The element of every tray icon definition, in document order, empty
    // ones included.
    wxArrayString ReadTrayIconElements();
    // Every backslash followed by "n" becomes "<br>".
    static wxString FixString(const wxString& text);

    // The window definition whose attributes are being read; empty outside
    // window definitions. Attribute values resolve variables against it.
    void SetVariableSection(const wxString& section) { m_VariableSection = section; }
    const wxString& GetVariableSection() const { return m_VariableSection; }

    const wxString& GetSkinFile() const { return m_SkinFile; }
    const wxString& GetPackageFolder() const { return m_PackageFolder; }
    bool IsPackaged() const { return m_Packaged; }
    wxXmlDocument& GetDocument() { return m_Document; }
    const CXmlNodeList& GetElementNodes() const { return m_ElementNodes; }
    const CXmlNodeList& GetColorNodes() const { return m_ColorNodes; }
    const CXmlNodeList& GetScriptNodes() const { return m_ScriptNodes; }
    const CXmlNodeList& GetCategoryNodes() const { return m_CategoryNodes; }
    const CNodeMap& GetWindowNodes() const { return m_WindowNodes; }
    wxXmlNode* GetTooltipNode() const { return m_TooltipNode; }
    const CXmlNodeList& GetTrayIconNodes() const { return m_TrayIconNodes; }
    wxXmlNode* GetAlarmNode() const { return m_AlarmNode; }
    wxXmlNode* GetTodayNode() const { return m_TodayNode; }

private:
    enum class DocumentRead
    {
        Read,
        NotOpened,
        NotParsed,
    };
    // Reads one document of the skin whole, within what is left of the
    // skin's byte budget, checks that its elements nest no deeper than
    // `levels`, and parses it. On failure the reason is in detail.
    DocumentRead ReadDocument(const wxString& file, int levels, wxXmlDocument& document, wxString& detail);
    // Parses a document; on failure the parser's own account of the fault
    // is in detail.
    static bool ParseDocument(wxInputStream& stream, wxXmlDocument& document, wxString& detail);
    // The folder of the skin file, with a trailing "/".
    wxString GetSkinFolder() const;
    // A package is checked once, before anything is read from it; a refused
    // package gives no file at all.
    bool CheckPackage();
    // Looks for the folder entry that holds the package's documents.
    void FindPackageFolder();
    // The names of the package's entries that lie directly in the package
    // folder.
    wxArrayString ListPackageFolder() const;

    wxString m_VariableSection;
    wxString m_SkinFile;
    wxString m_PackageFolder;
    wxXmlDocument m_Document;
    CXmlNodeList m_ElementNodes;
    CXmlNodeList m_ColorNodes;
    CXmlNodeList m_ScriptNodes;
    CXmlNodeList m_CategoryNodes;
    CNodeMap m_WindowNodes;
    wxXmlNode* m_TooltipNode = nullptr;
    CXmlNodeList m_TrayIconNodes;
    wxXmlNode* m_AlarmNode = nullptr;
    wxXmlNode* m_TodayNode = nullptr;
    bool m_Packaged;
    wxArrayString m_Languages;

    // Locations of the include files being walked, outermost first: an
    // include of one of them would never end.
    wxArrayString m_IncludeStack;
    // What the skin's documents have cost so far, against the bounds above.
    int m_IncludedFiles = 0;
    size_t m_DocumentBytes = 0;
    // 0 not checked yet, 1 accepted, -1 refused.
    int m_PackageState = 0;
};
