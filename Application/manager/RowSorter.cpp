#include "RowSorter.h"

#include "ComponentListBox.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace
{
// A chain of parents longer than this is taken for a cycle (the manager
// never links one, but rows can come from anywhere).
const int c_MaxTreeSteps = 4096;

// Rows handled between two looks at the budget.
const size_t c_Chunk = 256;

wxString FirstOf(const wxArrayString& list)
{
    return list.IsEmpty() ? wxString() : list[0];
}

// The keys 1, 2, 11 and 12 (and any other outside 3 to 10) sort by a date.
bool SortsByDate(int key)
{
    return key < 3 || key > 10;
}

int64_t DateKey(const wxDateTime& date)
{
    return date.IsValid() ? date.GetValue().GetValue() : INT64_MAX;
}

// The order of two rows whose keys are equal: for dates the summaries,
// then the UIDs ignoring case, then as they stand, then the order the rows
// came in, so that no two rows compare equal.
int Ties(const ListBoxComponent* a, const ListBoxComponent* b, bool dates)
{
    if (dates)
    {
        const int result = a->summary.CmpNoCase(b->summary);
        if (result != 0)
            return result;
    }
    int result = a->guid.CmpNoCase(b->guid);
    if (result == 0)
        result = a->guid.Cmp(b->guid);
    if (result == 0 && a != b)
        result = a->sortOrder < b->sortOrder ? -1 : a->sortOrder > b->sortOrder ? 1 : 0;
    return result;
}
} // namespace

bool CRowSorter::SortsByRest(int column)
{
    const int key = column < 0 ? -column : column;
    return key >= 4 && key <= 12 && key != 8;
}

void CRowSorter::MakeKey(ListBoxComponent* row, int key)
{
    // Texts are compared in lower case, as CmpNoCase compares them.
    if (SortsByRest(key))
        row->Complete();
    switch (key)
    {
    case 2:
        row->sortDate = DateKey(row->end);
        break;
    case 3:
        row->sortText = row->summary.Lower();
        break;
    case 4:
        row->sortText = row->location.Lower();
        break;
    case 5:
        row->sortText = FirstOf(row->calendars).Lower();
        break;
    case 6:
        row->sortText = FirstOf(row->categories).Lower();
        break;
    case 7:
        row->sortText = row->url.Lower();
        break;
    case 8:
        row->sortText = CComponentListBox::GetRecurrenceText(row).Lower();
        break;
    case 9:
        row->sortText = wxString::Format("%i", row->priority);
        break;
    case 10:
        row->sortText = CComponentListBox::GetStatusText(row, false).Lower();
        break;
    case 11:
        row->sortDate = DateKey(row->created);
        break;
    case 12:
        row->sortDate = DateKey(row->modified);
        break;
    default:
        row->sortDate = DateKey(row->start.IsValid() ? row->start : row->end);
        break;
    }
}

int CRowSorter::Compare(const ListBoxComponent* a, const ListBoxComponent* b, int column)
{
    // Tree order: a row goes right after its parent, and the rows of one
    // parent are sorted among themselves.
    for (int steps = 0; a != b && a->parent != b->parent; steps++)
    {
        if (a == b->parent)
            return -1;
        if (a->parent == b)
            return 1;
        const ListBoxComponent* up = a->depth > b->depth ? a->parent : b->parent;
        // A chain that ends where its depth says it goes on, or goes round,
        // is compared as it stands.
        if (!up || steps > c_MaxTreeSteps)
            break;
        (a->depth > b->depth ? a : b) = up;
    }
    const int key = column < 0 ? -column : column;
    const bool reversed = column < 0;
    const ListBoxComponent* x = reversed ? b : a;
    const ListBoxComponent* y = reversed ? a : b;
    const bool dates = SortsByDate(key);
    int result = 0;
    if (dates)
        result = x->sortDate == y->sortDate ? 0 : x->sortDate < y->sortDate ? -1 : 1;
    else
        result = x->sortText.Cmp(y->sortText);
    return result != 0 ? result : Ties(a, b, dates);
}

CRowSorter::CRowSorter(CListBoxComponentArray& rows, int column, size_t run)
    : m_Rows(rows), m_Column(column), m_RunSize(std::max<size_t>(run, 1))
{
    const int key = column < 0 ? -column : column;
    m_Dates = SortsByDate(key);
}

bool CRowSorter::Less(const Entry& a, const Entry& b) const
{
    // Rows without parents by a date: the dates side by side, which a long
    // list reads much faster than the rows themselves.
    if (!m_Linked && m_Dates)
    {
        if (a.m_Date != b.m_Date)
            return m_Column < 0 ? b.m_Date < a.m_Date : a.m_Date < b.m_Date;
        return Ties(a.m_Row, b.m_Row, true) < 0;
    }
    return Compare(a.m_Row, b.m_Row, m_Column) < 0;
}

bool CRowSorter::Step(CStepBudget& budget)
{
    const size_t count = m_Rows.size();
    const int key = m_Column < 0 ? -m_Column : m_Column;
    while (m_Phase != DONE)
    {
        if (budget.Over())
            return false;
        switch (m_Phase)
        {
        case KEYS:
        {
            if (m_Next == 0)
                m_Entries.reserve(count);
            const size_t end = std::min(count, m_Next + budget.Chunk(c_Chunk));
            for (size_t i = m_Next; i < end; i++)
            {
                ListBoxComponent* row = m_Rows[i];
                MakeKey(row, key);
                row->sortOrder = i;
                m_Linked = m_Linked || row->parent;
                m_Entries.push_back({row->sortDate, row});
            }
            budget.Spend(end - m_Next);
            m_Next = end;
            if (m_Next == count)
            {
                m_Phase = RUNS;
                m_Next = 0;
            }
            break;
        }
        case RUNS:
        {
            const size_t end = std::min(count, m_Next + m_RunSize);
            std::sort(m_Entries.begin() + static_cast<long>(m_Next), m_Entries.begin() + static_cast<long>(end),
                      [this](const Entry& a, const Entry& b) { return Less(a, b); });
            budget.Spend(end - m_Next);
            m_Next = end;
            if (m_Next == count)
            {
                m_Phase = MERGE;
                m_Width = m_RunSize;
                m_Low = m_Left = m_Out = 0;
                m_Right = std::min(count, m_Width);
                m_Buffer.resize(count);
            }
            break;
        }
        case MERGE:
            if (m_Width >= count)
            {
                m_Phase = WRITE;
                m_Next = 0;
                m_Buffer.clear();
                m_Buffer.shrink_to_fit();
                break;
            }
            MergeSome(budget);
            break;
        case WRITE:
            // At once, however long the list: the rows never hold a part of
            // the order beside a part of another (which would list a row
            // twice), and copying pointers takes a fraction of a step.
            for (size_t i = 0; i < count; i++)
                m_Rows[i] = m_Entries[i].m_Row;
            budget.Spend(count);
            m_Phase = DONE;
            m_Entries.clear();
            m_Entries.shrink_to_fit();
            break;
        case DONE:
            break;
        }
    }
    return true;
}

bool CRowSorter::MergeSome(CStepBudget& budget)
{
    // One chunk of the merge of the runs [m_Low, middle) and [middle, high)
    // into the buffer; a pass over all pairs doubles the runs' width.
    const size_t count = m_Entries.size();
    const size_t middle = std::min(count, m_Low + m_Width);
    const size_t high = std::min(count, m_Low + 2 * m_Width);
    const size_t chunk = budget.Chunk(c_Chunk * 4);
    size_t done = 0;
    for (; done < chunk && m_Out < high; done++)
    {
        if (m_Left < middle && (m_Right >= high || !Less(m_Entries[m_Right], m_Entries[m_Left])))
            m_Buffer[m_Out++] = m_Entries[m_Left++];
        else
            m_Buffer[m_Out++] = m_Entries[m_Right++];
    }
    budget.Spend(std::max<size_t>(done, 1));
    if (m_Out < high)
        return false;
    m_Low = high;
    if (m_Low >= count)
    {
        m_Entries.swap(m_Buffer);
        m_Width *= 2;
        m_Low = 0;
    }
    m_Left = m_Out = m_Low;
    m_Right = std::min(count, m_Low + m_Width);
    return true;
}

void CRowSorter::Sort(CListBoxComponentArray& rows, int column)
{
    CRowSorter sorter(rows, column);
    CStepBudget whole;
    sorter.Step(whole);
}
