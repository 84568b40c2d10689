/*
 * Edits the category appearance values of one skin, with a category list on the left and a
 * property grid on the right. The constructor builds the window and collects the pictures;
 * SetCategoryValues then fills the working maps and the list. Selecting a row leads to
 * ShowCategory, which rebuilds the grid from the skin's settings, and a change in the grid goes
 * back through OnChangeProperty into m_Values. Rows show translated names, so handlers that start
 * from the selected row use KeyOf to get the map key. Closing by any route ends in HandleClose,
 * and OK copies the maps out first.
 */
#include "DialogCategories.h"

#include "CategoryManager.h"
#include "Config.h"
#include "CoreServices.h"
#include "Log.h"
#include "ShellApplication.h"
#include "SkinManager.h"
#include "Vantorelle.h"

#include <wx/button.h>
#include <wx/dir.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/propgrid.h>
#include <wx/regex.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/textdlg.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>
#include <wx/statbox.h>

#include <algorithm>
#include <cwchar>
#include <memory>

namespace
{
const int c_DialogId = 5108;
// These ids tie the controls made in the constructor to the event table, so both must use the same
// constant.
const int c_ListId = 1600;
const int c_AddId = 1601;
const int c_RemoveId = 1602;
const int c_GridId = 1603;
const int c_ClearId = 1604;
const int c_PictureSide = 24;
// Used when an image setting gives no pattern of its own, and for the custom icon folder.
const char* const c_DefaultPattern = ".*(\\.png|\\.jpg|\\.jpeg|\\.bmp)";

CCategoryManager* Categories()
{
    ICategoryServices* services = GetCategoryServices();
    return services ? services->GetCategoryManager() : nullptr;
}

// The result is a reference, so the case without a manager needs an array that outlives the call;
// the static empty one makes callers loop zero times. Entries can be null, and the loops over them
// check for that.
const CCustomCategorySettingArray& Settings(const wxString& skin)
{
    static const CCustomCategorySettingArray none;
    CCategoryManager* manager = Categories();
    return manager ? manager->GetAllCategorySettings(skin) : none;
}

wxString AskText(wxWindow* parent, const wxString& message, const wxString& caption)
{
    return wxGetTextFromUser(message, caption, wxEmptyString, parent, wxDefaultCoord, wxDefaultCoord, true);
}

// A list setting's items: label and stored value.
struct ListItem
{
    // The whole item as written. ShowCategory compares it with the stored value when no pair
    // matched.
    wxString text;
    wxString label;
    wxString value;
    // True when the item has a colon, so that label and value differ in origin.
    bool pair = false;
};

// Splits at semicolons, then each item at its first colon: "Thin:1;Bold" gives the label "Thin"
// with the value "1", and "Bold" as both label and value. Later colons stay in the value, so
// "a:b:c" has the value "b:c". Item order matters, because the grid's choice index is used to find
// the item again.
std::vector<ListItem> ParseList(const wxString& values)
{
    std::vector<ListItem> items;
    for (const wxString& text : CUtil::ParseStrings(values, wxT(";"), false))
    {
        ListItem item;
        item.text = text;
        item.pair = text.Find(':') != wxNOT_FOUND;
        item.label = item.pair ? text.BeforeFirst(':') : text;
        item.value = item.pair ? text.AfterFirst(':') : text;
        items.push_back(item);
    }
    return items;
}
} // namespace

// OnAdd calls through this pointer without a check, so a replacement must never be null.
wxString (*CDialogCategories::c_TextHook)(wxWindow* parent, const wxString& message,
                                          const wxString& caption) = AskText;

// clang-format off
wxBEGIN_EVENT_TABLE(CDialogCategories, wxDialog)
    EVT_LIST_ITEM_SELECTED(c_ListId, CDialogCategories::OnCategorySelected)
    EVT_BUTTON(c_AddId, CDialogCategories::OnAdd)
    EVT_BUTTON(c_RemoveId, CDialogCategories::OnRemove)
    EVT_BUTTON(c_ClearId, CDialogCategories::OnClear)
    EVT_PG_CHANGED(c_GridId, CDialogCategories::OnChangeProperty)
    EVT_BUTTON(wxID_OK, CDialogCategories::OnOK)
    EVT_BUTTON(wxID_CANCEL, CDialogCategories::OnCancel)
    EVT_CLOSE(CDialogCategories::OnClose)
wxEND_EVENT_TABLE()
// clang-format on

CDialogCategories::CDialogCategories(wxWindow* parent, const wxString& title, const wxString& skin) : m_Skin(skin)
{
    // The title goes in twice, as the caption and as the window name. SetTitle below replaces the
    // caption alone, so the name stays as passed.
    Create(parent, c_DialogId, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER,
           title);
    SetTitle((title.empty() ? _("Categories") : title) + " .:. " + skin + " .:. " +
             CVantorelle::GetApplicationTitle());

    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    wxSplitterWindow* splitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                                      wxSP_3D | wxSP_LIVE_UPDATE, "splitter");
    splitter->SetMinimumPaneSize(50);
    wxPanel* left = new wxPanel(splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    wxStaticBoxSizer* categories = new wxStaticBoxSizer(wxVERTICAL, left, _("Categories"));
    // Controls placed in a static box sizer are made children of its box rather than of the panel
    // around it.
    wxWindow* box = categories->GetStaticBox();
    m_List = new wxListCtrl(box, c_ListId, wxDefaultPosition, wxDefaultSize,
                            wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL | wxLC_SORT_ASCENDING);
    categories->Add(m_List, 1, wxEXPAND, 0);
    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(box, c_AddId, _("Add..."), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 0,
                 wxALL, 5);
    m_ClearButton = new wxButton(box, c_ClearId, _("Clear"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    buttons->Add(m_ClearButton, 0, wxALL, 5);
    m_RemoveButton = new wxButton(box, c_RemoveId, _("Remove"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    buttons->Add(m_RemoveButton, 0, wxALL, 5);
    // No row is selected yet. ShowCategory decides from here on when the two buttons are usable.
    m_ClearButton->Disable();
    m_RemoveButton->Disable();
    categories->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL, 0);
    left->SetSizer(categories);

    wxPanel* right = new wxPanel(splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    wxStaticBoxSizer* values = new wxStaticBoxSizer(wxHORIZONTAL, right, _("Values"));
    m_Grid = new wxPropertyGrid(values->GetStaticBox(), c_GridId, wxDefaultPosition, wxDefaultSize,
                                wxPG_SPLITTER_AUTO_CENTER | wxPG_DEFAULT_STYLE);
    values->Add(m_Grid, 1, wxEXPAND, 0);
    right->SetSizer(values);
    splitter->SplitVertically(left, right);
    sizer->Add(splitter, 1, wxEXPAND | wxALL, 10);

    wxStdDialogButtonSizer* standard = new wxStdDialogButtonSizer;
    wxButton* ok = new wxButton(this, wxID_OK);
    ok->SetDefault();
    standard->AddButton(ok);
    standard->AddButton(new wxButton(this, wxID_CANCEL));
    // Realize puts the buttons in the platform's usual order, so it has to follow the last
    // AddButton.
    standard->Realize();
    sizer->Add(standard, 0, wxALIGN_CENTER | wxALL, 10);
    SetSizer(sizer);

    // The pictures are gathered once here, before SetCategoryValues or a selection can make
    // ShowCategory build image choices from m_Images.
    ScanSkinIcons();
    // Derived from the list's own font, so bold rows differ from the plain ones in weight alone.
    // Bold marks a category that has values.
    m_BoldFont = m_List->GetFont();
    m_BoldFont.SetWeight(wxFONTWEIGHT_BOLD);
    // The dialog gets its size first, because the sash position is worked out from the client
    // width. A client width of 400 gives 190, but a button row 180 wide needs 210, and the larger
    // number is used.
    CUtil::PlaceDialog(this, "Dialog", "Categories", 0, wxSize(400, 400), false);
    // The middle, unless the row of buttons needs more.
    splitter->SetSashPosition(std::max(GetClientSize().GetWidth() / 2 - 10, buttons->CalcMin().GetWidth() + 30));
}

CDialogCategories::~CDialogCategories()
{
    // The map holds plain pointers to records it owns, so they are deleted here one by one.
    for (auto& entry : m_Images)
        delete entry.second;
    m_Images.clear();
}

// ---- pictures ----

CategoryImage* CDialogCategories::CreateCategoryImage(wxImage image)
{
    // The caller receives ownership. An image that failed to load still yields a record, with an
    // invalid bitmap, so its name can be offered without a picture.
    CategoryImage* record = new CategoryImage;
    if (!image.IsOk())
        return record;
    int width = image.GetWidth();
    int height = image.GetHeight();
    // Only larger pictures are scaled, by their longer side, which keeps the proportions: 48 x 32
    // has the scale 0.5 and becomes 24 x 16. Smaller ones keep their size and are just centred.
    if (width > c_PictureSide || height > c_PictureSide)
    {
        const double scale = static_cast<double>(c_PictureSide) / std::max(width, height);
        width = static_cast<int>(width * scale);
        height = static_cast<int>(scale * height);
        // Truncation can bring the short side of a very long picture to 0, which is no valid size:
        // 100 x 2 gives a height of 0.48, cut to 0 and raised to 1 here.
        image.Rescale(std::max(width, 1), std::max(height, 1), wxIMAGE_QUALITY_HIGH);
    }
    if (!image.HasAlpha())
        image.InitAlpha();
    // Centres the picture on the square canvas: 24 x 16 is placed at (0, 4). With -1 for the
    // colours wxWidgets fills the added border with a mask colour, so it stays see-through.
    image.Resize(wxSize(c_PictureSide, c_PictureSide),
                 wxPoint((c_PictureSide - image.GetWidth()) / 2, (c_PictureSide - image.GetHeight()) / 2), -1, -1,
                 -1);
    record->picture = wxBitmap(image);
    return record;
}

void CDialogCategories::StoreImage(const wxString& key, CategoryImage* image)
{
    // Takes ownership of the image. A later picture with the same key replaces the earlier one,
    // whose record must be deleted before its pointer is overwritten.
    const CCategoryImageMap::iterator found = m_Images.find(key);
    if (found != m_Images.end())
        delete found->second;
    m_Images[key] = image;
}

// Collects pictures for each image setting of the skin, then from the user's own icon folder. The
// folder comes last on purpose of precedence: its files go through StoreImage and replace skin
// pictures of the same name. Records are keyed by bare file name, not by path.
void CDialogCategories::ScanSkinIcons()
{
    IShellApplication* application = GetShellApplication();
    CSkinManager* skins = application ? application->GetSkinManager() : nullptr;
    const wxString path = skins ? skins->GetSkinPath(m_Skin) : wxString();
    if (!path.empty())
        for (const CustomCategorySetting* setting : Settings(m_Skin))
        {
            if (!setting || setting->type != "image")
                continue;
            // The setting's values text serves as a regular expression for file names here,
            // matched without regard to case. For a list setting the same field holds the items.
            const wxRegEx pattern(setting->values.empty() ? wxString(c_DefaultPattern) : setting->values,
                                  wxRE_ADVANCED | wxRE_ICASE);
            // A pattern that does not compile skips this one setting; the others are still
            // scanned.
            if (!pattern.IsValid())
                continue;
            const wxFileName file(path);
            // A packed skin is read as a zip archive. Otherwise the path names a file inside the
            // skin's folder, and ScanFolder starts from the directory of that file.
            if (file.GetExt() == "vtskin")
                ScanZip(file, pattern, setting->path, setting->name);
            else
            {
                wxString folder = setting->path;
                folder.Replace("\\", "/");
                ScanFolder(file, pattern, folder, setting->name);
            }
        }
    CConfig* config = GetCoreConfig();
    wxString custom = config ? config->m_CustomCategoryIconPath.m_Value : wxString();
    if (!custom.empty())
    {
        // ScanFolder takes the directory part of the name. Without a separator at the end,
        // wxFileName would read the last folder as a file name and GetPath would drop it.
        CUtil::AddPathSeparator(custom);
        const wxRegEx pattern(c_DefaultPattern, wxRE_ADVANCED | wxRE_ICASE);
        // The empty setting name makes ShowCategory offer these pictures for each image setting,
        // and the empty folder makes the stored value the bare file name.
        ScanFolder(wxFileName(custom), pattern, wxEmptyString, wxEmptyString);
    }
}

void CDialogCategories::ScanFolder(wxFileName file, const wxRegEx& pattern, const wxString& folder,
                                   const wxString& setting)
{
    // The folder is joined directly with the file names below, so unless it is empty it has to end
    // with a separator.
    const wxString path = file.GetPath() + wxFileName::GetPathSeparator() + folder;
    // Silences wxWidgets' own log messages until the method returns, so an unreadable folder or
    // picture brings up no message box.
    wxLogNull quiet;
    if (!wxDir::Exists(path))
        return;
    wxDir dir(path);
    if (!dir.IsOpened())
        return;
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN); more;
         more = dir.GetNext(&name))
    {
        if (!pattern.Matches(name))
            continue;
        wxImage image;
        // The listing also returns directories. One whose name matches is not loaded and gets a
        // record without a picture.
        if (wxFileName::FileExists(path + name))
            image.LoadFile(path + name, CUtil::GetBitmapType(name));
        CategoryImage* record = CreateCategoryImage(image);
        // Stored relative to the skin's folder: folder "icons/" and file "a.png" give
        // "icons/a.png".
        record->value = folder + name;
        record->setting = setting;
        StoreImage(name, record);
    }
}

void CDialogCategories::ScanZip(wxFileName file, const wxRegEx& pattern, const wxString& folder,
                                const wxString& setting)
{
    wxLogNull quiet;
    wxFFileInputStream input(file.GetFullPath(), "rb");
    if (!input.IsOk())
        return;
    wxZipInputStream zip(input, wxConvLocal);
    if (!zip.IsOk())
        return;
    // Entry names are requested with forward slashes below, so the prefix must use them too or
    // StartsWith would never match a nested folder.
    wxString prefix = folder;
    prefix.Replace("\\", "/");
    CLog::DebugArgs(L"Scanning skin for images: %s", static_cast<const wchar_t*>(file.GetFullPath().wc_str()));
    // GetNextEntry hands over a new entry object each time, which the unique_ptr frees; a null
    // result ends the loop.
    for (std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry()); entry; entry.reset(zip.GetNextEntry()))
    {
        const wxString name = entry->GetName(wxPATH_UNIX);
        // The pattern sees the entry's whole path here, while ScanFolder tests the bare file name.
        // An empty prefix accepts entries from any folder.
        if (entry->IsDir() || !name.StartsWith(prefix) || !pattern.Matches(name))
            continue;
        CLog::DebugArgs(L"Included %s", static_cast<const wchar_t*>(name.wc_str()));
        // The key drops the folders: "icons/a.png" is kept under "a.png", the same kind of key
        // ScanFolder uses.
        const wxString key = wxFileName(name, wxPATH_UNIX).GetFullName();
        // In a package the first picture of a name wins.
        if (m_Images.find(key) != m_Images.end())
            continue;
        if (!zip.OpenEntry(*entry))
        {
            const wxString location = "file:" + CUtil::EncodePath(file.GetFullPath()) + "#zip:/" + name;
            CLog::WarningArgs(L"Unable to open the file: %s", static_cast<const wchar_t*>(location.wc_str()));
            continue;
        }
        // The entry is unpacked into memory first, because image loading may need to move back and
        // forth in its stream, which a zip stream does not offer.
        wxMemoryOutputStream bytes;
        zip.Read(bytes);
        wxMemoryInputStream memory(bytes);
        wxImage image;
        image.LoadFile(memory, CUtil::GetBitmapType(name));
        CategoryImage* record = CreateCategoryImage(image);
        // The "#zip:/" prefix sets a picture inside the package apart from the relative paths that
        // ScanFolder stores.
        record->value = "#zip:/" + name;
        record->setting = setting;
        // Stored directly, without StoreImage, as the check above has shown that the key is free
        // and there is no old record to delete.
        m_Images[key] = record;
    }
}

// ---- values ----

void CDialogCategories::SetCategoryValues(CStringMapMap* values, CStringSet* removed)
{
    // The options dialog's values of the skin are the file's, with the
    // edits of earlier category dialogs: a category removed there stays
    // removed.
    CCategoryManager* manager = Categories();
    m_Values = values ? *values : manager ? manager->GetAllCategoryValues(m_Skin) : CStringMapMap();
    if (removed)
    {
        m_RemovedTarget = removed;
        m_Removed = *removed;
    }
    CConfig* config = GetCoreConfig();
    for (const wxString& name :
         CUtil::ParseStrings(config ? config->m_DefaultCategories.m_Value : wxString(), wxT(";"), false))
    {
        // Records how to get from the shown name back to the key, which KeyOf needs for each later
        // action on the row.
        m_ShownNames[wxGetTranslation(name)] = name;
        // A default category gets an empty entry, and so a row, unless it already has values or
        // was removed. That is why m_Removed must be filled before this loop.
        if (m_Values.find(name) == m_Values.end() && m_Removed.find(name) == m_Removed.end())
            m_Values[name] = CStringMap();
    }
    // Remembered for OnOK. With a null target the edits stay in the working copy and go nowhere.
    m_ValuesTarget = values;
    if (values)
        for (const auto& entry : *values)
        {
            m_ShownNames[wxGetTranslation(entry.first)] = entry.first;
            m_Values[entry.first] = entry.second;
        }

    // ClearAll drops the columns as well as the rows, so the single column has to be inserted
    // again.
    m_List->ClearAll();
    m_List->InsertColumn(0, wxEmptyString, wxLIST_FORMAT_LEFT);
    m_List->SetColumnWidth(0, std::max(50, m_List->GetClientSize().GetWidth() - 30));
    std::vector<std::pair<wxString, bool>> rows;
    // Each row carries its shown name and whether it has values, which decides between bold and
    // plain.
    for (const auto& entry : m_Values)
        rows.emplace_back(wxGetTranslation(entry.first), !entry.second.empty());
    // Sorted by shown name, not by key, with a case-sensitive comparison. OnAdd uses the same Cmp
    // to find the place of a new row, so the two must stay alike.
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first.Cmp(b.first) < 0; });
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const long row = m_List->InsertItem(static_cast<long>(i), rows[i].first);
        // Uses the row number returned by the control, which may differ from i as the list has a
        // sorting style.
        m_List->SetItemFont(row, rows[i].second ? m_BoldFont : m_List->GetFont());
    }
    // The refilled list has no selection, so this empties the grid and disables Remove and Clear.
    ShowCategory();
}

wxString CDialogCategories::GetValue(const wxString& category, const wxString& setting,
                                     const wxString& defaultValue) const
{
    // The default applies when the category or the setting is absent. A value stored as an empty
    // text counts as present and is returned as it is.
    const CStringMapMap::const_iterator found = m_Values.find(category);
    if (found == m_Values.end())
        return defaultValue;
    const CStringMap::const_iterator value = found->second.find(setting);
    return value == found->second.end() ? defaultValue : value->second;
}

wxString CDialogCategories::KeyOf(const wxString& shown) const
{
    const CStringMap::const_iterator found = m_ShownNames.find(shown);
    // A name without an entry, such as one just typed into Add, is its own key.
    return found == m_ShownNames.end() ? shown : found->second;
}

wxString CDialogCategories::GetSelectedKey() const
{
    const long row = m_List ? m_List->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) : -1;
    return row < 0 ? wxString() : KeyOf(m_List->GetItemText(row));
}

// The row must exist; it is not checked here. Old selections are cleared first so that exactly
// this row ends up selected.
void CDialogCategories::SelectItem(int row)
{
    for (long i = m_List->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
         i = m_List->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        m_List->SetItemState(i, 0, wxLIST_STATE_SELECTED);
    m_List->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                         wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    // Called directly so that the grid is right whether or not the control reports the state
    // change as an event.
    ShowCategory();
}

void CDialogCategories::OnCategorySelected(wxListEvent&)
{
    ShowCategory();
}

void CDialogCategories::ShowCategory()
{
    // Selection events can arrive while the window is being taken down; HandleClose sets m_Grid to
    // null, and this check then stops them.
    if (!m_List || !m_Grid || !m_RemoveButton || !m_ClearButton)
        return;
    // Deletes the properties of the previous category, so pointers to them must not be kept.
    m_Grid->Clear();
    const long row = m_List->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    const wxString key = row < 0 ? wxString() : KeyOf(m_List->GetItemText(row));
    if (row >= 0)
        for (const CustomCategorySetting* setting : Settings(m_Skin))
        {
            if (!setting)
                continue;
            const wxString value = GetValue(key, setting->name, setting->defaultValue);
            // The label is translated and has blanks for underscores, while the property keeps the
            // raw setting name, by which OnChangeProperty finds the setting.
            wxString label = setting->name;
            label.Replace("_", " ");
            label = wxGetTranslation(label);
            wxPGProperty* property = nullptr;
            if (setting->type == "color")
                property = new wxColourProperty(label, setting->name, CUtil::ParseColor(value));
            else if (setting->type == "integer")
                property = new wxIntProperty(label, setting->name, std::wcstol(value.wc_str(), nullptr, 10));
            else if (setting->type == "image")
            {
                std::vector<wxString> names;
                for (const auto& entry : m_Images)
                    if (entry.second->setting.empty() || entry.second->setting == setting->name)
                        names.push_back(entry.first);
                // The hash map has no useful order, so the names are sorted to give the choices a
                // steady one.
                std::sort(names.begin(), names.end(), [](const wxString& a, const wxString& b) { return a.Cmp(b) < 0; });
                wxPGChoices choices;
                int chosen = wxNOT_FOUND;
                for (size_t i = 0; i < names.size(); ++i)
                {
                    const CategoryImage* image = m_Images[names[i]];
                    wxPGChoiceEntry& entry = choices.Add(names[i], static_cast<int>(i));
                    if (image->picture.IsOk())
                        entry.SetBitmap(image->picture);
                    // Compared by stored value, not by file name, since the value may hold a
                    // folder or the zip prefix.
                    if (image->value == value)
                        chosen = static_cast<int>(i);
                }
                // The blank last choice lets the user unset the picture: OnChangeProperty finds no
                // record for the empty name and stores an empty text.
                choices.Add(wxEmptyString, static_cast<int>(names.size()));
                wxEnumProperty* images = new wxEnumProperty(label, setting->name, choices);
                if (chosen != wxNOT_FOUND)
                    images->SetChoiceSelection(chosen);
                else
                    images->SetValueToUnspecified();
                property = images;
            }
            else if (setting->type == "list")
            {
                const std::vector<ListItem> items = ParseList(setting->values);
                wxArrayString labels;
                int chosen = wxNOT_FOUND;
                for (size_t i = 0; i < items.size(); ++i)
                {
                    labels.Add(wxGetTranslation(items[i].label));
                    // Pairs are matched by value without regard to case: with "Thin:1;Thick:2" the
                    // stored "2" selects index 1.
                    if (items[i].pair && items[i].value.CmpNoCase(value) == 0)
                        chosen = static_cast<int>(i);
                }
                // Runs only when no pair matched. It compares the whole item text exactly, which
                // is how items without a colon are found.
                for (size_t i = 0; i < items.size() && chosen == wxNOT_FOUND; ++i)
                    if (items[i].text == value)
                        chosen = static_cast<int>(i);
                wxEnumProperty* list = new wxEnumProperty(label, setting->name, labels);
                if (chosen != wxNOT_FOUND)
                    list->SetChoiceSelection(chosen);
                else
                    list->SetValueToUnspecified();
                property = list;
            }
            else
                property = new wxStringProperty(label, setting->name, value);
            property->SetHelpString(CUtil::WrapText(wxGetTranslation(setting->description), 80));
            m_Grid->Append(property);
        }
    // A category whose name the file cannot hold as a group keeps no
    // values: its row can be removed but not edited.
    m_Grid->Enable(row < 0 || CCategoryManager::IsStorableCategory(key));
    m_RemoveButton->Enable(row >= 0);
    const CStringMapMap::const_iterator values = m_Values.find(key);
    // Clear is offered only when there is something to clear; an empty entry counts as nothing.
    m_ClearButton->Enable(row >= 0 && values != m_Values.end() && !values->second.empty());
}

void CDialogCategories::OnChangeProperty(wxPropertyGridEvent& event)
{
    const long row = m_List->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    wxPGProperty* property = event.GetProperty();
    if (row < 0 || !property)
        return;
    const wxString name = property->GetName();
    const CustomCategorySetting* setting = nullptr;
    for (const CustomCategorySetting* candidate : Settings(m_Skin))
        if (candidate && candidate->name == name)
        {
            setting = candidate;
            break;
        }
    wxString value;
    // Colours are recognised by the property's class and written in the text form of
    // CUtil::CreateColor, which ShowCategory later reads back with ParseColor.
    if (dynamic_cast<wxColourProperty*>(property))
    {
        wxColour colour;
        colour << property->GetValue();
        value = CUtil::CreateColor(colour);
    }
    else if (setting && setting->type == "image")
    {
        // The choice text is the untranslated file name and therefore the key of m_Images.
        const CCategoryImageMap::const_iterator image = m_Images.find(property->GetValueAsString());
        value = image == m_Images.end() ? wxString() : image->second->value;
    }
    else if (setting && setting->type == "list")
    {
        CCategoryManager* manager = Categories();
        const std::vector<ListItem> items =
            ParseList(manager ? manager->GetSettingValues(m_Skin, name) : setting->values);
        // List labels are translated, so their text cannot be looked up; the index is used
        // instead. It fits only while this list has the same items in the same order as the one
        // ShowCategory parsed. An index outside the list stores an empty value.
        const int index = property->GetChoiceSelection();
        if (index >= 0 && static_cast<size_t>(index) < items.size())
            value = items[index].value;
    }
    else
        value = property->GetValueAsString();
    const wxString shown = m_List->GetItemText(row);
    const CStringMapMap::iterator category = m_Values.find(KeyOf(shown));
    if (category == m_Values.end())
    {
        CLog::WarningArgs(L"Unable to find the category: %s", static_cast<const wchar_t*>(shown.wc_str()));
        return;
    }
    // The value is stored even if it equals the default, so the category now has values: the row
    // turns bold and Clear becomes usable.
    category->second[name] = value;
    m_List->SetItemFont(row, m_BoldFont);
    m_ClearButton->Enable(true);
}

void CDialogCategories::OnAdd(wxCommandEvent&)
{
    // A cancelled prompt returns an empty text as well, and so takes the same path as an empty
    // name.
    const wxString answer = c_TextHook(this, _("Please give a name for the category"),
                                       _("Enter text") + " .:. " + CVantorelle::GetApplicationTitle());
    ICoreServices* services = GetCoreServices();
    const wxString title = _("Unable to create the category!");
    wxString problem;
    if (answer.empty())
        problem = _("You must give a name for the category.");
    else if (answer.Find('/') != wxNOT_FOUND)
        problem = _("It's not allowed to use the '/'-character in the name.");
    else if (!CCategoryManager::IsStorableCategory(answer))
        // The category file would read these names as paths or as its own
        // group of removed categories.
        problem = wxString::Format(_("The name \"%s\" is reserved and can't be used for a category."), answer);
    else
        for (long i = 0; i < m_List->GetItemCount() && problem.empty(); ++i)
            if (m_List->GetItemText(i).CmpNoCase(answer) == 0)
                problem = wxString::Format(_("A category called \"%s\" already exists."), answer);
    if (!problem.empty())
    {
        // Without the services no message appears, but the name is still refused.
        if (services)
            services->ShowError(this, title, problem);
        return;
    }
    // The toolkit's list keeps no order of its own here: the new row goes
    // where the sorted list has it.
    long position = 0;
    // With the rows "Alpha" and "Gamma", "Beta" stops at position 1; a name after all others goes
    // to the end.
    while (position < m_List->GetItemCount() && m_List->GetItemText(position).Cmp(answer) < 0)
        ++position;
    const long row = m_List->InsertItem(position, answer);
    m_List->SetItemFont(row, m_List->GetFont());
    CStringMap own;
    own["CustomCategory"] = "true";
    // The entry must be in place before SelectItem, because ShowCategory reads it to fill the grid
    // and to set the Clear button.
    m_Values[answer] = own;
    // Adding a name again takes back its earlier removal; otherwise it would be handed over as
    // both present and removed.
    m_Removed.erase(answer);
    SelectItem(static_cast<int>(row));
    m_List->EnsureVisible(row);
}

void CDialogCategories::OnRemove(wxCommandEvent&)
{
    const long row = m_List->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row < 0)
        return;
    // The key has to be read before DeleteItem, after which this row number belongs to another
    // category or to none.
    const wxString key = KeyOf(m_List->GetItemText(row));
    m_List->DeleteItem(row);
    m_Values.erase(key);
    // Remembering the key keeps SetCategoryValues from bringing a default category back the next
    // time the dialog opens with this set.
    m_Removed.insert(key);
    if (m_List->GetItemCount() == 0)
        ShowCategory();
    else
        SelectItem(static_cast<int>(std::min<long>(row, m_List->GetItemCount() - 1)));
}

void CDialogCategories::OnClear(wxCommandEvent&)
{
    const long row = m_List->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row < 0)
        return;
    // The category keeps its row and an empty entry, unlike OnRemove, which erases the entry and
    // records the removal.
    m_Values[KeyOf(m_List->GetItemText(row))] = CStringMap();
    m_List->SetItemFont(row, m_List->GetFont());
    ShowCategory();
}

void CDialogCategories::OnOK(wxCommandEvent&)
{
    // The whole map is replaced, so categories erased from the working copy vanish from the
    // caller's map too. Either target may be null and is then left out.
    if (m_ValuesTarget)
        *m_ValuesTarget = m_Values;
    if (m_RemovedTarget)
        *m_RemovedTarget = m_Removed;
    HandleClose();
}

void CDialogCategories::OnCancel(wxCommandEvent&)
{
    // The targets are not touched, so the edits end with the dialog.
    HandleClose();
}

void CDialogCategories::OnClose(wxCloseEvent&)
{
    HandleClose();
}

void CDialogCategories::HandleClose()
{
    // wxWidgets may delay the deletion of a top-level window, so a second close can come in
    // between; it must not save or destroy again.
    if (IsBeingDeleted())
        return;
    // Saved while the window still has its position and size.
    CUtil::SaveWindowPosition("Dialog", "Categories", this);
    if (m_Grid)
    {
        m_Grid->Destroy();
        // The null pointer tells ShowCategory that the grid is gone should a list event still
        // arrive.
        m_Grid = nullptr;
    }
    // The dialog is modeless, so it is destroyed here instead of ending a modal loop.
    Destroy();
}
