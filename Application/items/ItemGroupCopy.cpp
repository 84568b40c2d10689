/*
 * Stamps its templates into a grid of child items on every Create. The counts are evaluated first,
 * then old children go, then each cell's duplicates are made with their substitutes filled in, and
 * last the base class builds the new children. Copy groups nested among those children run their
 * own Create inside that last step and draw on the same item budget, reached through c_Budget.
 * Warnings collect in the budget and are logged once the outermost Create has finished building.
 */
#include "ItemGroupCopy.h"

#include "Log.h"
#include "MathParser.h"

#include <algorithm>

namespace
{
// What the copy groups being built may still make: the outermost copy group
// opens it, the ones inside it (built as its copies are) draw from it too.
struct CopyBudget
{
    long long left = CItemGroupCopy::c_MaxTotal;
    // The warnings for the outermost group to give: the first count cut
    // (the copy groups inside are built once per copy, each would tell),
    // and the total cut.
    wxArrayString warnings;
    bool countCut = false;
};

// Null while no copy group is being built. Otherwise it points at a local variable of the
// outermost Create, which must reset it before returning.
CopyBudget* c_Budget = nullptr;

// The item and everything under it (children, and a copy group's
// templates): what one copy of it costs.
long long Weight(CItem* item)
{
    long long weight = 1;
    if (CItemGroupCopy* copies = dynamic_cast<CItemGroupCopy*>(item))
        for (CItem* child : copies->GetTemplates())
            weight += Weight(child);
    // A nested copy group passes both casts, so its templates and the children it holds are both
    // counted. With three plain templates and no children it weighs 4.
    if (CItemGroup* group = dynamic_cast<CItemGroup*>(item))
        for (CItem* child : group->GetItems())
            weight += Weight(child);
    return weight;
}
} // namespace

CItemGroupCopy::CItemGroupCopy(CSkin* skin, IItemWindow* window) : CItemGroup(skin, window) {}

CItemGroupCopy::CItemGroupCopy(const CItemGroupCopy* other)
    : CItemGroup(other),
      m_XCount(other->m_XCount),
      m_YCount(other->m_YCount),
      m_XCountText(other->m_XCountText),
      m_YCountText(other->m_YCountText)
{
    for (CItem* item : other->m_Templates)
    {
        CItem* copy = item->Duplicate();
        copy->SetParent(this);
        m_Templates.push_back(copy);
    }
}

CItemGroupCopy::~CItemGroupCopy()
{
    CItemArray templates;
    // Emptying the member first means a RemoveItem that reaches the group during the deletes finds
    // nothing and cannot disturb the loop.
    templates.swap(m_Templates);
    for (CItem* item : templates)
        delete item;
}

CItem* CItemGroupCopy::Duplicate() const
{
    return new CItemGroupCopy(this);
}

void CItemGroupCopy::AddItem(CItem* item)
{
    if (!item)
        return;
    m_Templates.push_back(item);
    item->SetParent(this);
}

// Detaches a template without deleting it, so the caller owns it afterwards. A stamped copy is not
// found here and is left alone.
void CItemGroupCopy::RemoveItem(CItem* item)
{
    auto found = std::find(m_Templates.begin(), m_Templates.end(), item);
    if (found == m_Templates.end())
        return;
    m_Templates.erase(found);
    item->SetParent(nullptr);
}

void CItemGroupCopy::SetWindow(IItemWindow* window)
{
    // The templates stamp the next copies, so they follow the group's window
    // too.
    CItemGroup::SetWindow(window);
    for (CItem* item : m_Templates)
        item->SetWindow(window);
}

int CItemGroupCopy::EvaluateCount(const wxString& text, const char* name)
{
    const int count = CMathParser::Evaluate(Recalculate(text));
    // Only the upper end is clamped: 1500 becomes 1000, while zero or a negative count passes
    // through and the grid loops make no cell.
    if (count <= c_MaxCount)
        return count;
    if (c_Budget && !c_Budget->countCut)
    {
        c_Budget->countCut = true;
        c_Budget->warnings.Add(wxString::Format("The copy group \"%s\" asks for %i copies in %s; %i are made.", m_ID,
                                                count, name, c_MaxCount));
    }
    return c_MaxCount;
}

void CItemGroupCopy::Create(bool reExpand)
{
    // The outermost copy group being built sets the budget of all.
    CopyBudget own;
    const bool outermost = c_Budget == nullptr;
    if (outermost)
        c_Budget = &own;

    m_XCount = EvaluateCount(m_XCountText, "xcount");
    m_YCount = EvaluateCount(m_YCountText, "ycount");

    DeleteAllItems();

    long long cellWeight = 0;
    for (CItem* item : m_Templates)
        cellWeight += Weight(item);
    static const char* const stamped[] = {"x1", "y1", "x2", "y2", "showmonth"};
    bool cut = false;
    for (int row = 0; row < m_YCount && !cut; row++)
    {
        if (m_Window)
            m_Window->SetSubstitute("YCOUNT", wxString::Format("%i", row));
        for (int column = 0; column < m_XCount; column++)
        {
            // Testing before subtracting keeps the budget from going negative, and a cell is made
            // whole or not at all. Two plain templates weigh 2, so a full budget of 10000 lasts
            // for 5000 cells.
            if (c_Budget->left < cellWeight)
            {
                cut = true;
                break;
            }
            c_Budget->left -= cellWeight;
            if (m_Window)
                m_Window->SetSubstitute("XCOUNT", wxString::Format("%i", column));
            for (CItem* item : m_Templates)
            {
                CItem* copy = item->Duplicate();
                // The ID counts from 1, column first: template "day" in column 2, row 0 becomes
                // "day.3.1".
                copy->SetID(wxString::Format("%s.%i.%i", item->GetID(), column + 1, row + 1));
                for (const char* property : stamped)
                {
                    wxString value = copy->Get(property);
                    if (value.empty())
                        continue;
                    // The texts are resolved now because the copies are built after the loops,
                    // when XCOUNT and YCOUNT hold the last cell's numbers.
                    if (m_Window)
                        m_Window->ReplaceSubstitutes(value);
                    copy->Set(property, value);
                }
                // The base version is named because this class's own AddItem would append to
                // m_Templates, the list being walked.
                CItemGroup::AddItem(copy);
            }
        }
    }
    if (cut)
    {
        const wxString warning =
            wxString::Format("The copy group \"%s\" and the copy groups in it ask for more than %i items; the copies "
                             "beyond are not made.",
                             m_ID, c_MaxTotal);
        // Nested groups stamped from one template can produce the same text, so it is noted once.
        if (c_Budget->warnings.Index(warning) == wxNOT_FOUND)
            c_Budget->warnings.Add(warning);
    }

    CItemGroup::Create(reExpand);

    if (!outermost)
        return;
    c_Budget = nullptr;
    for (const wxString& warning : own.warnings)
    {
        if (m_Warned.Index(warning) != wxNOT_FOUND)
            continue;
        m_Warned.Add(warning);
        CLog::Warning(warning);
    }
}

// Stores the count as text; the number that Get returns changes at the next Create.
void CItemGroupCopy::Set(const wxString& name, const wxString& value)
{
    if (name.CmpNoCase("xcount") == 0)
        m_XCountText = value;
    else if (name.CmpNoCase("ycount") == 0)
        m_YCountText = value;
    else
        CItem::Set(name, value);
}

wxString CItemGroupCopy::Get(const wxString& name)
{
    if (name.CmpNoCase("xcount") == 0)
        return wxString::Format("%i", m_XCount);
    if (name.CmpNoCase("ycount") == 0)
        return wxString::Format("%i", m_YCount);
    return CItem::Get(name);
}
