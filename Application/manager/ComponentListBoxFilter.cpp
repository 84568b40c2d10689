// The manager list's filter language: keyed terms (category:work,
// status:!completed, location:"") and plain words, evaluated over every row.
#include "ComponentListBox.h"

#include "Clock.h"
#include "Log.h"

#include <wx/regex.h>

#include <libical/ical.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace
{
enum eFilterBit
{
    BIT_CATEGORY = 1,
    BIT_CALENDAR = 2,
    BIT_SUMMARY = 4,
    BIT_LOCATION = 8,
    BIT_URL = 16,
    BIT_STATUS = 32,
    BIT_PRIORITY = 64,
    BIT_RECURRENCE = 128,
    BIT_DESCRIPTION = 256,
    BIT_ALARM = 512,
    BIT_CLASS = 1024,
    BIT_ATTACHMENT = 2048,
};

// The keys in the order they are taken out of the text.
const struct
{
    const char* pattern;
    int bit;
} c_Keys[] = {
    {"category:(\\S+)", BIT_CATEGORY},     {"calendar:(\\S+)", BIT_CALENDAR},
    {"location:(\\S+)", BIT_LOCATION},     {"description:(\\S+)", BIT_DESCRIPTION},
    {"summary:(\\S+)", BIT_SUMMARY},       {"url:(\\S+)", BIT_URL},
    {"attachment:(\\S+)", BIT_ATTACHMENT}, {"status:(\\S+)", BIT_STATUS},
    {"priority:(\\S+)", BIT_PRIORITY},     {"recurrence:(\\S+)", BIT_RECURRENCE},
    {"alarm:(\\S+)", BIT_ALARM},           {"class:(\\S+)", BIT_CLASS},
};
const size_t c_KeyCount = sizeof(c_Keys) / sizeof(c_Keys[0]);

// The order the fields of a row are tested in.
const int c_EvaluationOrder[] = {BIT_CATEGORY, BIT_CALENDAR,   BIT_STATUS,     BIT_CLASS,
                                 BIT_PRIORITY, BIT_ALARM,      BIT_RECURRENCE, BIT_URL,
                                 BIT_ATTACHMENT, BIT_LOCATION, BIT_DESCRIPTION, BIT_SUMMARY};

// The key patterns, each compiled once for the process (on the main
// thread): the filter runs on every keystroke. Text the user types is
// never compiled; it is only searched for as it stands.
int g_Compilations = 0;
wxRegEx& Compiled(const wxString& pattern)
{
    static std::map<wxString, std::unique_ptr<wxRegEx>> compiled;
    std::unique_ptr<wxRegEx>& entry = compiled[pattern];
    if (!entry)
    {
        entry.reset(new wxRegEx(pattern, wxRE_ADVANCED | wxRE_ICASE));
        g_Compilations++;
    }
    return *entry;
}

const wxString c_EmptyMark = "\"\"";

// The text tests on fields that are lower case already.
bool Matches(const wxString& folded, const wxString& value)
{
    if (value == c_EmptyMark)
        return folded.empty();
    return value.empty() || folded.find(value) != wxString::npos;
}

// A value of the filter as the loop over the rows tests it (Matches, with
// what it asks of the value found out once).
struct Needle
{
    Needle() = default;
    explicit Needle(const wxString& value) : text(value), emptyMark(value == c_EmptyMark), empty(value.empty()) {}
    bool In(const wxString& folded) const
    {
        if (emptyMark)
            return folded.empty();
        return empty || folded.find(text) != wxString::npos;
    }
    bool In(const wxArrayString& folded) const
    {
        if (emptyMark)
            return folded.empty();
        for (const wxString& each : folded)
            if (In(each))
                return true;
        return false;
    }

    wxString text;
    bool emptyMark = false;
    bool empty = true;
};

// The number of the one bit set.
int BitNumber(int bit)
{
    int number = 0;
    while (bit > 1)
    {
        bit >>= 1;
        number++;
    }
    return number;
}

// The lower-cased words of the value texts, made once per filter run.
class CWords
{
public:
    CWords()
    {
        for (Words* words : {&m_Status, &m_Priority, &m_Recurrence, &m_Class})
            words->reserve(16);
    }
    const wxString& Status(const ListBoxComponent* row)
    {
        return Word(m_Status, row->status,
                    [&] { return CComponentListBox::GetStatusText(row, true); });
    }
    const wxString& Priority(const ListBoxComponent* row)
    {
        const int kind = row->priority == 0 ? 0 : row->priority == 5 ? 5 : row->priority > 5 ? 6 : 1;
        return Word(m_Priority, kind, [&] { return CComponentListBox::GetPriorityText(row, true); });
    }
    const wxString& Recurrence(const ListBoxComponent* row)
    {
        return Word(m_Recurrence, row->recurrence, [&] { return CComponentListBox::GetRecurrenceText(row); });
    }
    const wxString& Class(const ListBoxComponent* row)
    {
        return Word(m_Class, row->classification, [&] { return CComponentListBox::GetClassText(row, true); });
    }

private:
    // A handful of keys each: looked up one after another.
    typedef std::vector<std::pair<int, wxString>> Words;
    template <typename Make>
    static const wxString& Word(Words& words, int key, Make make)
    {
        for (const auto& word : words)
            if (word.first == key)
                return word.second;
        words.emplace_back(key, make().Lower());
        return words.back().second;
    }
    Words m_Status, m_Priority, m_Recurrence, m_Class;
};

// The alarm words as the user types them, translated once per filter run.
struct AlarmWords
{
    wxString all = _("all");
    wxString active = _("active");
    wxString dismissed = _("dismissed");
    wxString snoozed = _("snoozed");
};

bool AlarmState(const ListBoxComponent* row, const wxString& value, const wxDateTime& now, const AlarmWords& words)
{
    if (value == words.all)
        return !row->alarmTexts.IsEmpty();
    if (value == words.active)
    {
        if (row->alarmTimes.empty())
            return false;
        if (!row->dismissTime.IsValid())
            return true;
        for (const auto& time : row->alarmTimes)
            if (time && time->IsValid() && *time > row->dismissTime)
                return true;
        return false;
    }
    if (value == words.dismissed)
        return row->dismissTime.IsValid();
    if (value == words.snoozed)
        return row->snoozeTime.IsValid() && row->snoozeTime > now;
    return false;
}
} // namespace

wxString CComponentListBox::CheckForFilter(const wxString& pattern, wxString& text, int bit, int& mask, int& inverse)
{
    wxRegEx& expression = Compiled(pattern);
    if (!expression.IsValid() || !expression.Matches(text))
        return text;
    wxString value = expression.GetMatch(text, 1);
    expression.ReplaceAll(&text, wxString());
    if (value.StartsWith("!"))
    {
        inverse |= bit;
        value.Remove(0, 1);
    }
    mask |= bit;
    return value;
}

bool CComponentListBox::CheckFilter(const wxString& field, const wxString& value)
{
    return Matches(field.Lower(), value);
}

bool CComponentListBox::CheckFilter(const wxArrayString& fields, const wxString& value)
{
    if (value == c_EmptyMark)
        return fields.IsEmpty();
    for (const wxString& field : fields)
        if (CheckFilter(field, value))
            return true;
    return false;
}

int CComponentListBox::CountPatternCompilations()
{
    return g_Compilations;
}

void CComponentListBox::SetFilter(wxString text)
{
    filterText = text.Lower();
    FilterRows(allRows, filterText, shownRows);
    SetItemCount(shownRows.size());
    RefreshAll();
}

void CComponentListBox::FilterRows(const CListBoxComponentArray& all, const wxString& text,
                                   CListBoxComponentArray& shown)
{
    const wxString lowered = text.Lower();
    shown.clear();
    int mask = 0;
    int inverse = 0;
    wxString rest = lowered;
    std::map<int, wxString> values;
    for (size_t k = 0; k < c_KeyCount; k++)
        values[c_Keys[k].bit] = CheckForFilter(c_Keys[k].pattern, rest, c_Keys[k].bit, mask, inverse);
    values[BIT_STATUS].Replace("_", " ");
    values[BIT_PRIORITY].Replace("_", " ");
    const wxString untrimmed = rest;
    rest.Trim(true).Trim(false);
    if (mask != 0)
    {
        if (!rest.empty() && !(mask & BIT_SUMMARY))
        {
            mask |= BIT_SUMMARY;
            values[BIT_SUMMARY] = rest;
        }
    }
    else
    {
        mask = -1;
        for (auto& value : values)
            value.second = untrimmed;
    }
    CLog::Debug("Filtering: Orig: " + lowered + " Category: " + values[BIT_CATEGORY] + " Trimmed: " + rest);
    CLog::Debug(wxString::Format("Filter Mask: %i Inverse Filter Mask: %i", mask, inverse));

    const wxDateTime now = CClock::Now();
    CWords words;
    const AlarmWords alarmWords;
    // The values by bit number, for the loop over the rows.
    Needle byBit[12];
    for (const auto& value : values)
        for (int bit = 0; bit < 12; bit++)
            if (value.first == (1 << bit))
                byBit[bit] = Needle(value.second);
    const auto test = [&](const ListBoxComponent* row, const ListBoxComponent::Folded& folded, int bit) -> bool
    {
        const Needle& value = byBit[BitNumber(bit)];
        switch (bit)
        {
        case BIT_CATEGORY:
            return value.In(folded.categories);
        case BIT_CALENDAR:
            return value.In(folded.calendars);
        case BIT_STATUS:
            return value.In(words.Status(row));
        case BIT_CLASS:
            return value.In(words.Class(row));
        case BIT_PRIORITY:
            return value.In(words.Priority(row));
        case BIT_ALARM:
            return AlarmState(row, value.text, now, alarmWords);
        case BIT_RECURRENCE:
            return value.In(words.Recurrence(row));
        case BIT_URL:
            return value.In(folded.url);
        case BIT_ATTACHMENT:
            return value.In(folded.attachment);
        case BIT_LOCATION:
            return value.In(folded.location);
        case BIT_DESCRIPTION:
            return value.In(folded.description);
        default:
            return value.In(folded.summary);
        }
    };
    const auto passes = [&](const ListBoxComponent* row) -> bool
    {
        const ListBoxComponent::Folded& folded = row->GetFolded();
        if (mask == -1)
        {
            for (int bit : c_EvaluationOrder)
                if (test(row, folded, bit))
                    return true;
            return false;
        }
        bool passed = false;
        for (int bit : c_EvaluationOrder)
        {
            if (!(mask & bit))
                continue;
            const bool result = test(row, folded, bit) != ((inverse & bit) != 0);
            if (result)
            {
                passed = true;
                continue;
            }
            if (bit == BIT_CATEGORY || bit == BIT_CALENDAR || bit == BIT_ALARM || !passed)
                return false;
        }
        return true;
    };

    shown.reserve(all.size());
    if (lowered.empty())
    {
        shown = all;
        return;
    }
    for (ListBoxComponent* row : all)
    {
        row->Complete();
        if (passes(row))
            shown.push_back(row);
    }
}
