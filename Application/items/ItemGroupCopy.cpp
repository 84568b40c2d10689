#include "ItemGroupCopy.h"

#include "Log.h"
#include "MathParser.h"

#include <algorithm>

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
    if (count > c_MaxCount)
    {
        CLog::WarningArgs(L"The copy group \"%s\" asks for %i copies in %S; %i are made.",
                          static_cast<const wchar_t*>(m_ID.wc_str()), count, name, c_MaxCount);
        return c_MaxCount;
    }
    return count;
}

void CItemGroupCopy::Create(bool reExpand)
{
    m_XCount = EvaluateCount(m_XCountText, "xcount");
    m_YCount = EvaluateCount(m_YCountText, "ycount");

    DeleteAllItems();

    static const char* const stamped[] = {"x1", "y1", "x2", "y2", "showmonth"};
    for (int row = 0; row < m_YCount; row++)
    {
        if (m_Window)
            m_Window->SetSubstitute("YCOUNT", wxString::Format("%i", row));
        for (int column = 0; column < m_XCount; column++)
        {
            if (m_Window)
                m_Window->SetSubstitute("XCOUNT", wxString::Format("%i", column));
            for (CItem* item : m_Templates)
            {
                CItem* copy = item->Duplicate();
                copy->SetID(wxString::Format("%s.%i.%i", item->GetID(), column + 1, row + 1));
                for (const char* property : stamped)
                {
                    wxString value = copy->Get(property);
                    if (value.empty())
                        continue;
                    if (m_Window)
                        m_Window->ReplaceSubstitutes(value);
                    copy->Set(property, value);
                }
                CItemGroup::AddItem(copy);
            }
        }
    }

    CItemGroup::Create(reExpand);
}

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
