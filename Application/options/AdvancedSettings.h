#pragma once

#include "Config.h"

#include <wx/string.h>

#include <vector>

class wxPGChoices;
class wxPGProperty;
class wxPropertyGrid;

// The Advanced page's grid over the settings model: ten categories with one
// row per setting. A row of a per-window setting edits its current default
// (what every window without its own value uses), a row of a global value
// the value itself. Values go in and out unchanged: nothing is converted or
// clamped.
//
// The rows live in the grid; this object remembers which row edits which
// setting, so it must not outlive the grid it filled (or must be filled
// again). The settings model's m_GridList holds the "Skin language"
// choices. Main thread only.
class CAdvancedSettings
{
public:
    explicit CAdvancedSettings(CConfig& config);

    // Appends the categories and rows to an empty grid. The model is not
    // changed: an empty format shows as "Default" in the grid only.
    void FillAdvancedSettings(wxPropertyGrid* grid);
    // Writes every row of the grid that the last fill made back into the
    // model (memory only; the caller saves). The map is not consulted.
    void ParseAdvancedSettings(wxPropertyGrid* grid, CStringMap& categories);

    // The format a format row's text stands for: "Default" (English or
    // translated) removed, the example after the format cut off, trailing
    // white space removed.
    static wxString TrimFormatString(wxString text);
    // Shows the rows whose name or displayed value contains the text (any
    // case) and hides the others; an empty text shows every row. Category
    // rows stay as they are.
    static void FilterAdvancedSettings(wxPropertyGrid* grid, wxString text);

    // The row that edits the setting, null when the last fill made none.
    wxPGProperty* GetProperty(const CConfigBase& setting) const;
    // The number of rows (not counting categories) the last fill made.
    size_t GetRowCount() const { return m_Rows.size(); }

private:
    enum eKind
    {
        KIND_WINDOW_BOOL,
        KIND_WINDOW_INT,
        KIND_WINDOW_TEXT,
        KIND_WINDOW_FORMAT,
        KIND_GLOBAL_BOOL,
        KIND_GLOBAL_INT,
        KIND_GLOBAL_TEXT,
        KIND_GLOBAL_FORMAT,
        KIND_SKIN_LANGUAGE,
        KIND_TODO_TEMPLATE,
        KIND_EVENT_TEMPLATE,
        KIND_PASSWORD,
        KIND_CUSTOMIZE,
    };
    struct Row
    {
        eKind kind;
        CConfigBase* setting;
        wxPGProperty* property;
        // For integer and choice rows: the stored value and the value the
        // row showed after the grid took it (a flags row drops bits it has no
        // choice for, a choice row may not offer the stored value or name).
        // A row the user left as shown gives back what was stored.
        long stored = 0;
        long shown = 0;
    };

    static eKind KindOf(const CConfigSetting<bool>&) { return KIND_WINDOW_BOOL; }
    static eKind KindOf(const CConfigSetting<int>&) { return KIND_WINDOW_INT; }
    static eKind KindOf(const CConfigSetting<wxString>&) { return KIND_WINDOW_TEXT; }
    static eKind KindOf(const CConfigValue<bool>&) { return KIND_GLOBAL_BOOL; }
    static eKind KindOf(const CConfigValue<int>&) { return KIND_GLOBAL_INT; }
    static eKind KindOf(const CConfigValue<wxString>&) { return KIND_GLOBAL_TEXT; }

    void Append(wxPropertyGrid* grid, wxPGProperty* property, eKind kind, CConfigBase* setting);
    // The rows of one kind, for a per-window setting (its current default)
    // or a global value alike.
    template <typename S>
    void AddBool(wxPropertyGrid* grid, const wxString& label, S& setting);
    template <typename S>
    void AddInt(wxPropertyGrid* grid, const wxString& label, S& setting);
    template <typename S>
    void AddChoice(wxPropertyGrid* grid, const wxString& label, S& setting, wxPGChoices choices);
    template <typename S>
    void AddFlags(wxPropertyGrid* grid, const wxString& label, S& setting, wxPGChoices choices);
    template <typename S>
    void AddFormat(wxPropertyGrid* grid, const wxString& label, S& setting, wxPGChoices choices);
    // Appends an integer row made from the setting's stored value.
    template <typename S>
    void AppendInteger(wxPropertyGrid* grid, wxPGProperty* property, S& setting);
    void AddText(wxPropertyGrid* grid, const wxString& label, CConfigValue<wxString>& value);
    void AddTemplate(wxPropertyGrid* grid, const wxString& label, CConfigValue<wxString>& value, bool isTodo);
    void AddCustomize(wxPropertyGrid* grid, const wxString& label, const wxString& name,
                      CConfigValue<wxString>& value);
    void FillSkinLanguages();

    CConfig& m_Config;
    std::vector<Row> m_Rows;
    // The proxy password as the grid showed it, and the encoding choice at
    // that time: an unchanged password keeps its stored form.
    wxString m_ShownPassword;
    bool m_ShownCustomEncoding = false;
};
