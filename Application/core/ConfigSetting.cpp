/*
 * Keeps a setting as a default value plus overrides addressed by section and name, and carries
 * them between memory and the configuration. Init comes first, because it supplies the key that
 * the other steps use. Read takes values from whatever group the caller has entered, while Write
 * and Clear find their groups themselves, starting from the root. Changes made with Set stay in
 * memory until Write; Clear also removes the stored entry. Overloaded helpers hide the differences
 * between the value types.
 */
#include "Util.h"
#include "ConfigSetting.h"

#include <wx/config.h>

namespace
{
void ReadEntry(wxConfigBase* config, const wxString& key, int* value, int fallback)
{
    long number = fallback;
    config->Read(key, &number, static_cast<long>(fallback));
    *value = static_cast<int>(number);
}

void ReadEntry(wxConfigBase* config, const wxString& key, bool* value, bool fallback)
{
    config->Read(key, value, fallback);
}

void ReadEntry(wxConfigBase* config, const wxString& key, wxString* value, const wxString& fallback)
{
    config->Read(key, value, fallback);
}

void WriteEntry(wxConfigBase* config, const wxString& key, int value)
{
    config->Write(key, static_cast<long>(value));
}

void WriteEntry(wxConfigBase* config, const wxString& key, bool value)
{
    config->Write(key, value);
}

void WriteEntry(wxConfigBase* config, const wxString& key, const wxString& value)
{
    config->Write(key, value);
}
} // namespace

// Drops all overrides. The built-in default is kept apart from the current one, so that Read can
// fall back to it after the current default has changed.
template <typename T>
void CConfigSetting<T>::Init(const wxString& key, const T& value)
{
    m_Key = key;
    m_BuiltInDefault = value;
    m_Default = value;
    m_Overrides.clear();
}

// An exact match wins, then an override with an empty section, then the default. With 5 for
// section "" and 7 for section "A" under the same name, "A" gets 7 and "B" gets 5.
template <typename T>
T CConfigSetting<T>::Get(const wxString& section, const wxString& name) const
{
    if (name.empty())
        return m_Default;
    const T* result = &m_Default;
    for (const Override& node : m_Overrides)
    {
        if (node.m_Name != name)
            continue;
        if (node.m_Section == section)
            return node.m_Value;
        // Only remembered, because an exact match may still follow in the list.
        if (node.m_Section.empty())
            result = &node.m_Value;
    }
    return *result;
}

// Replaces an existing override, so a section and name pair occurs at most once; Clear relies on
// this when it stops at the first match.
template <typename T>
void CConfigSetting<T>::Set(const wxString& section, const wxString& name, const T& value)
{
    if (name.empty())
    {
        m_Default = value;
        return;
    }
    for (Override& node : m_Overrides)
    {
        if (node.m_Section == section && node.m_Name == name)
        {
            node.m_Value = value;
            return;
        }
    }
    m_Overrides.push_front(Override{value, section, name});
}

// Looks for the exact pair only, without the fallbacks of Get.
template <typename T>
bool CConfigSetting<T>::HasValue(const wxString& section, const wxString& name) const
{
    for (const Override& node : m_Overrides)
        if (node.m_Section == section && node.m_Name == name)
            return true;
    return false;
}

template <typename T>
void CConfigSetting<T>::Clear(const wxString& section, const wxString& name)
{
    if (name.empty())
        return;
    // A singly linked list can only erase after a given element, so the predecessor is carried
    // along.
    auto before = m_Overrides.before_begin();
    for (auto it = m_Overrides.begin(); it != m_Overrides.end(); before = it, ++it)
    {
        if (it->m_Section != section || it->m_Name != name)
            continue;
        wxConfigBase* config = wxConfigBase::Get(false);
        const wxString sectionGroup = CUtil::EncodeForIni(section);
        const wxString nameGroup = CUtil::EncodeForIni(name);
        // Entering a group creates it, so an override that was never
        // written is not looked for in the file.
        if (config && IsUsableGroupName(sectionGroup) && IsUsableGroupName(nameGroup) &&
            config->HasGroup("OverriddenSettings/" + sectionGroup + "/" + nameGroup))
        {
            config->SetPath("OverriddenSettings");
            config->SetPath(sectionGroup);
            config->SetPath(nameGroup);
            // Deleting the last entry also deletes the group and moves the
            // current path up, so go back to the root by name.
            config->DeleteEntry(m_Key, true);
            config->SetPath("/");
        }
        m_Overrides.erase_after(before);
        return;
    }
}

// An empty section means that the caller has entered the group of defaults; otherwise the current
// group must be that of the override.
template <typename T>
void CConfigSetting<T>::Read(const wxString& section, const wxString& name)
{
    wxConfigBase* config = wxConfigBase::Get(false);
    if (!config)
        return;
    if (section.empty())
    {
        ReadEntry(config, m_Key, &m_Default, m_BuiltInDefault);
        return;
    }
    // Without this test a missing entry would become an override with the built-in default and
    // hide the setting's own default.
    if (!config->HasEntry(m_Key))
        return;
    T value = m_BuiltInDefault;
    ReadEntry(config, m_Key, &value, m_BuiltInDefault);
    Set(section, name, value);
}

template <typename T>
void CConfigSetting<T>::Write()
{
    wxConfigBase* config = wxConfigBase::Get(false);
    if (!config)
        return;
    config->SetPath("DefaultSettings");
    WriteEntry(config, m_Key, m_Default);
    config->SetPath("..");

    config->SetPath("OverriddenSettings");
    for (const Override& node : m_Overrides)
    {
        // An override for every skin (empty section) has no group it could
        // be read back from; it lives in memory only.
        const wxString sectionGroup = CUtil::EncodeForIni(node.m_Section);
        const wxString nameGroup = CUtil::EncodeForIni(node.m_Name);
        if (!IsUsableGroupName(sectionGroup) || !IsUsableGroupName(nameGroup))
            continue;
        config->SetPath(sectionGroup);
        config->SetPath(nameGroup);
        WriteEntry(config, m_Key, node.m_Value);
        // Encoded names hold no "/", so each was one level, and two steps lead back.
        config->SetPath("..");
        config->SetPath("..");
    }
    config->SetPath("..");
}

// The template's members are defined in this source file, so each value type in use must be
// instantiated here.
template class CConfigSetting<int>;
template class CConfigSetting<bool>;
template class CConfigSetting<wxString>;
