#pragma once

#include "ConfigBase.h"

#include <wx/string.h>

#include <forward_list>

// A setting that can differ per skin window: a default that applies
// everywhere and overrides keyed by (section, name). For a skin window the
// section is the skin's name and the name the window's id; dialogs, file
// pickers and the message box use the sections "Dialog", "Path" and
// "DoNotShowDialog". T is int, bool or wxString.
//
// In the settings file the current default lives in "DefaultSettings" and
// each override in OverriddenSettings/<section>/<name>, under the key.
template <typename T>
class CConfigSetting : public CConfigBase
{
public:
    CConfigSetting() = default;
    CConfigSetting(const CConfigSetting&) = delete;
    CConfigSetting& operator=(const CConfigSetting&) = delete;
    ~CConfigSetting() = default;

    // Sets the key and both defaults; drops every override.
    void Init(const wxString& key, const T& value);

    // The value for (section, name): the override for exactly that pair,
    // else an override with an empty section and that name, else the
    // current default. An empty name gives the current default.
    T Get(const wxString& section, const wxString& name) const;
    // With an empty name sets the current default; otherwise adds or
    // updates the override for (section, name). Memory only.
    void Set(const wxString& section, const wxString& name, const T& value);
    // True when an override for exactly (section, name) exists.
    bool HasValue(const wxString& section, const wxString& name) const;
    // Removes the override for exactly (section, name) from memory and its
    // entry from the settings file (not flushed).
    void Clear(const wxString& section, const wxString& name);

    void Read() override {}
    void Read(const wxString& section, const wxString& name) override;
    void Write() override;

    const wxString& GetKey() const { return m_Key; }
    const T& GetBuiltInDefault() const { return m_BuiltInDefault; }

private:
    struct Override
    {
        T m_Value;
        wxString m_Section;
        wxString m_Name;
    };

    wxString m_Key;
    T m_BuiltInDefault{};
    T m_Default{};
    // Newest first.
    std::forward_list<Override> m_Overrides;
};
