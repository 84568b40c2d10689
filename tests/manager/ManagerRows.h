#pragma once

// Rows of the manager list made by hand, the way the manager fills them.
#include "ComponentListBox.h"

#include <libical/ical.h>

#include <clocale>
#include <memory>
#include <string>
#include <vector>

inline wxDateTime At(int year, int month, int day, int hour = 0, int minute = 0)
{
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1), year,
                      static_cast<wxDateTime::wxDateTime_t>(hour), static_cast<wxDateTime::wxDateTime_t>(minute));
}

// Sets the locale of character classes (case) for the life of the object,
// where the system has it.
class ScopedCharacterLocale
{
public:
    explicit ScopedCharacterLocale(const char* name) : m_Old(setlocale(LC_CTYPE, nullptr))
    {
        setlocale(LC_CTYPE, name);
    }
    ~ScopedCharacterLocale() { setlocale(LC_CTYPE, m_Old.c_str()); }

private:
    std::string m_Old;
};

// Owns the rows it makes.
class RowSet
{
public:
    ListBoxComponent* Add(const std::string& uid, const std::string& summary)
    {
        m_Rows.emplace_back(new ListBoxComponent);
        ListBoxComponent* row = m_Rows.back().get();
        row->guid = wxString::FromUTF8(uid.c_str());
        row->summary = wxString::FromUTF8(summary.c_str());
        row->recurrence = ICAL_NO_RECURRENCE;
        return row;
    }
    CListBoxComponentArray All() const
    {
        CListBoxComponentArray all;
        for (const auto& row : m_Rows)
            all.push_back(row.get());
        return all;
    }
    static std::vector<std::string> Uids(const CListBoxComponentArray& rows)
    {
        std::vector<std::string> uids;
        for (const ListBoxComponent* row : rows)
            uids.push_back(std::string(row->guid.utf8_str()));
        return uids;
    }

private:
    std::vector<std::unique_ptr<ListBoxComponent>> m_Rows;
};
