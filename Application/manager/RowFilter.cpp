/*
 * Turns the filter text into a query once and then tests rows against it. The constructor takes
 * the keyed terms out of the lower-cased text one by one, and what is left becomes a summary term
 * or, when no key was given, a text looked for in every field. Shows completes a row and hands it
 * to Query::Passes, which runs Test for the fields asked about and stops as soon as the answer is
 * known. Step does the same over a list in chunks, with the caller keeping the position between
 * calls. The query also keeps the lower-cased status, priority, recurrence and class words it has
 * met, so many rows share one lookup.
 */
#include "RowFilter.h"

#include "Clock.h"
#include "ComponentListBox.h"
#include "Log.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace
{
// Each value is a single bit, used in the masks and, through BitNumber, as an index into
// Query::byBit. A new field needs the next power of two, a larger byBit, an entry in c_Keys and
// c_EvaluationOrder, and a case in Query::Test, as its default reads the summary.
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

// The order the fields of a row are tested in.
const int c_EvaluationOrder[] = {BIT_CATEGORY, BIT_CALENDAR,   BIT_STATUS,     BIT_CLASS,
                                 BIT_PRIORITY, BIT_ALARM,      BIT_RECURRENCE, BIT_URL,
                                 BIT_ATTACHMENT, BIT_LOCATION, BIT_DESCRIPTION, BIT_SUMMARY};

// Rows tested between two looks at the budget.
const size_t c_Chunk = 64;

// Two quote characters typed as a value, as in location:"", ask for rows where that field is
// empty.
const wxString c_EmptyMark = "\"\"";

// A value of the filter as the test of a row reads it: what it asks of a
// field that is lower case already, found out once.
struct Needle
{
    // A default needle has an empty text, which In finds in any string.
    Needle() = default;
    explicit Needle(const wxString& value) : text(value), emptyMark(value == c_EmptyMark), empty(value.empty()) {}
    bool In(const wxString& folded) const
    {
        if (emptyMark)
            return folded.empty();
        return empty || folded.find(text) != wxString::npos;
    }
    // One matching element is enough. The empty mark asks for a list without elements, so it is
    // settled before the loop; an empty needle matches any single string but finds nothing in an
    // empty list.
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

// The lower-cased words of the value texts, made once per filter text.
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
        return Word(m_Status, row->status, [&] { return CComponentListBox::GetStatusText(row, true); });
    }
    const wxString& Priority(const ListBoxComponent* row)
    {
        // Priorities that share a word share a key: 0 stays 0, 5 stays 5, 6 and above become 6,
        // and the rest become 1. Priorities 2 and 4 thus use one entry, made from whichever row
        // comes first.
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
    // The first row with a key supplies the word for every later row with that key, so the text
    // must depend on the key alone. The reference points into the vector and may dangle once
    // another word is added, so use it at once.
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

// The alarm words as the user types them, translated once per filter text.
struct AlarmWords
{
    wxString all = _("all");
    wxString active = _("active");
    wxString dismissed = _("dismissed");
    wxString snoozed = _("snoozed");
};

// The value must equal one of the words as a whole, unlike the other fields, where a part is
// enough. A value that is none of them gives false, which a negated term turns into true for every
// row.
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
        // After a dismissal the row is active again only if some alarm is later than it: with
        // alarms at 9:00 and 12:00 and a dismissal at 10:00, the second one counts. Null and
        // invalid times are passed over.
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

// What the text asks: the keys given (mask), those negated (inverse) and
// the value of each by bit number.
struct CRowFilter::Query
{
    int mask = 0;
    int inverse = 0;
    // Indexed by bit number, 0 for the category to 11 for the attachment.
    Needle byBit[12];
    CWords words;
    AlarmWords alarmWords;
    // Snoozed means snoozed past the time the filter text was read.
    wxDateTime now = CClock::Now();

    bool Test(const ListBoxComponent* row, const ListBoxComponent::Folded& folded, int bit)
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
    }

    bool Passes(const ListBoxComponent* row)
    {
        const ListBoxComponent::Folded& folded = row->GetFolded();
        // A mask of -1 stands for plain words without keys: one matching field is enough, and the
        // inverse mask is not looked at.
        if (mask == -1)
        {
            for (int bit : c_EvaluationOrder)
                if (Test(row, folded, bit))
                    return true;
            return false;
        }
        bool passed = false;
        for (int bit : c_EvaluationOrder)
        {
            if (!(mask & bit))
                continue;
            // A negated term passes exactly when its test fails, so the two flags are compared for
            // being different.
            const bool result = Test(row, folded, bit) != ((inverse & bit) != 0);
            if (result)
            {
                passed = true;
                continue;
            }
            // A failed category, calendar or alarm rejects the row at once. Any other failed key
            // rejects it only while no earlier key has passed, so c_EvaluationOrder affects the
            // result and not just the speed: with status and location given, a row whose status
            // passes is kept even if its location fails.
            if (bit == BIT_CATEGORY || bit == BIT_CALENDAR || bit == BIT_ALARM || !passed)
                return false;
        }
        return true;
    }
};

CRowFilter::CRowFilter(const wxString& text) : m_Text(text.Lower()), m_Query(new Query)
{
    Query& query = *m_Query;
    wxString rest = m_Text;
    std::map<int, wxString> values;
    for (const auto& key : c_Keys)
        values[key.bit] = CComponentListBox::CheckForFilter(key.pattern, rest, key.bit, query.mask, query.inverse);
    // A keyed value ends at the first blank, so words of several parts are typed with underscores:
    // status:in_process is looked for as "in process". Plain words set below keep their
    // underscores.
    values[BIT_STATUS].Replace("_", " ");
    values[BIT_PRIORITY].Replace("_", " ");
    const wxString untrimmed = rest;
    rest.Trim(true).Trim(false);
    if (query.mask != 0)
    {
        // Words beside the keys are looked for in the summary, so "category:work report" asks for
        // both. If a summary key was given, its value stands and the other words are left out of
        // the test.
        if (!rest.empty() && !(query.mask & BIT_SUMMARY))
        {
            query.mask |= BIT_SUMMARY;
            values[BIT_SUMMARY] = rest;
        }
    }
    else
    {
        query.mask = -1;
        // Every field gets the same text, with the blanks around it kept as typed.
        for (auto& value : values)
            value.second = untrimmed;
    }
    CLog::Debug("Filtering: Orig: " + m_Text + " Category: " + values[BIT_CATEGORY] + " Trimmed: " + rest);
    CLog::Debug(wxString::Format("Filter Mask: %i Inverse Filter Mask: %i", query.mask, query.inverse));
    for (const auto& value : values)
        query.byBit[BitNumber(value.first)] = Needle(value.second);
}

// Defined here because unique_ptr can delete a Query only where its type is complete.
CRowFilter::~CRowFilter() = default;

bool CRowFilter::Shows(ListBoxComponent* row)
{
    if (m_Text.empty())
        return true;
    // Completing comes before Passes, which reads fields that are filled only then. An empty text
    // returns earlier and spares the row that work.
    row->Complete();
    return m_Query->Passes(row);
}

bool CRowFilter::Step(const CListBoxComponentArray& rows, size_t& next, CListBoxComponentArray& shown,
                      CStepBudget& budget)
{
    if (m_Text.empty())
    {
        // Every row, without reading any.
        shown.insert(shown.end(), rows.begin() + static_cast<long>(std::min(next, rows.size())), rows.end());
        next = rows.size();
        return true;
    }
    while (next < rows.size())
    {
        if (budget.Over())
            return false;
        const size_t begin = next;
        const size_t end = std::min(rows.size(), next + budget.Chunk(c_Chunk));
        for (; next < end; next++)
            if (Shows(rows[next]))
                shown.push_back(rows[next]);
        // The rows tested are counted, not those shown, so a filter that matches little still
        // stops in time.
        budget.Spend(end - begin);
    }
    return true;
}
