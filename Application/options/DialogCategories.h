#pragma once

#include "Util.h"

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/font.h>
#include <wx/hashmap.h>
#include <wx/image.h>

class wxButton;
class wxListCtrl;
class wxListEvent;
class wxPropertyGrid;
class wxPropertyGridEvent;
class wxRegEx;

// A picture offered for the image settings of category appearances.
struct CategoryImage
{
    // The image setting whose folder held the picture; empty for the
    // custom icon folder, whose pictures every image setting offers.
    wxString setting;
    // What the setting stores when the picture is chosen.
    wxString value;
    wxBitmap picture; // 24 x 24
};

WX_DECLARE_STRING_HASH_MAP(CategoryImage*, CCategoryImageMap);

// The modeless dialog that edits, for one skin, the appearance values of
// every category, adds the user's own categories and removes or clears
// them. It edits working copies of the options dialog's values map and
// removed set of the skin, and copies them back only on OK; nothing reaches
// "categories.ini" until the options dialog itself is applied. Its window
// name is its title argument ("Categories"), by which the options dialog
// finds an open one.
class CDialogCategories : public wxDialog
{
public:
    CDialogCategories(wxWindow* parent, const wxString& title, const wxString& skin);
    ~CDialogCategories() override;

    // Loads the working copies and fills the list; the targets stay the
    // caller's and must outlive the dialog.
    void SetCategoryValues(CStringMapMap* values, CStringSet* removed);
    void SelectItem(int row);
    wxString GetValue(const wxString& category, const wxString& setting, const wxString& defaultValue) const;

    void ScanSkinIcons();
    void ScanFolder(wxFileName file, const wxRegEx& pattern, const wxString& folder, const wxString& setting);
    void ScanZip(wxFileName file, const wxRegEx& pattern, const wxString& folder, const wxString& setting);
    // A record (empty texts) with the picture fitted into 24 x 24.
    static CategoryImage* CreateCategoryImage(wxImage image);

    void HandleClose();

    void OnCategorySelected(wxListEvent& event);
    void OnAdd(wxCommandEvent& event);
    void OnRemove(wxCommandEvent& event);
    void OnClear(wxCommandEvent& event);
    void OnChangeProperty(wxPropertyGridEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    wxPropertyGrid* GetGrid() const { return m_Grid; }
    wxListCtrl* GetList() const { return m_List; }
    wxButton* GetRemoveButton() const { return m_RemoveButton; }
    wxButton* GetClearButton() const { return m_ClearButton; }
    const CStringMapMap& GetWorkingValues() const { return m_Values; }
    const CStringSet& GetWorkingRemoved() const { return m_Removed; }
    const CCategoryImageMap& GetImages() const { return m_Images; }
    // The key of the list's first selected row; empty when none.
    wxString GetSelectedKey() const;

    // Tests answer the name prompt of Add: the answer, or an empty text for
    // a cancelled prompt.
    static wxString (*c_TextHook)(wxWindow* parent, const wxString& message, const wxString& caption);

private:
    void ShowCategory();
    void StoreImage(const wxString& key, CategoryImage* image);
    wxString KeyOf(const wxString& shown) const;

    wxPropertyGrid* m_Grid = nullptr;       // 1603
    wxListCtrl* m_List = nullptr;           // 1600
    wxButton* m_RemoveButton = nullptr;     // 1602
    wxButton* m_ClearButton = nullptr;      // 1604
    wxString m_Skin;
    CStringMapMap m_Values;
    CStringMapMap* m_ValuesTarget = nullptr;
    CStringSet m_Removed;
    CStringSet* m_RemovedTarget = nullptr;
    CCategoryImageMap m_Images; // owned
    CStringMap m_ShownNames;    // shown -> key
    wxFont m_BoldFont;

    wxDECLARE_EVENT_TABLE();
};
