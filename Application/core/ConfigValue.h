#pragma once

#include "ConfigBase.h"

#include <wx/string.h>

// A setting with one value for the whole program, stored in the
// "GlobalSettings" group under its key. T is int, bool or wxString. The
// model and its callers use the value directly.
template <typename T>
class CConfigValue : public CConfigBase
{
public:
    CConfigValue() = default;
    CConfigValue(const CConfigValue&) = delete;
    CConfigValue& operator=(const CConfigValue&) = delete;
    ~CConfigValue() = default;

    void Init(const wxString& key, const T& value)
    {
        m_Key = key;
        m_Value = value;
    }

    // Reads the key from the current group; a missing entry keeps the value.
    void Read() override;
    void Read(const wxString&, const wxString&) override {}
    // Writes the value under the key into the current group.
    void Write() override;

    T m_Value{};
    wxString m_Key;
};

// Each value type reads and writes through its own typed entry form
// (integers in decimal, booleans as 1 and 0).
template <>
void CConfigValue<int>::Read();
template <>
void CConfigValue<bool>::Read();
template <>
void CConfigValue<wxString>::Read();
template <>
void CConfigValue<int>::Write();
template <>
void CConfigValue<bool>::Write();
template <>
void CConfigValue<wxString>::Write();
