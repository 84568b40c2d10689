/*
 * Keeps lists of appearance settings under names: a name maps to an index, the index picks a list,
 * and the container owns the lists and their items. Methods that take a name look up the index and
 * pass on to those that take an index. An index stays good until Clear, even when its list is
 * emptied. Changes raise m_Changes, and a new name or a Clear also calls ForgetMatches. Set and
 * Get turn the fields of a single item from and to text.
 */
#include "Appearance.h"

#include "Log.h"

#include <cstdlib>

namespace
{
// The leading decimal integer of the value, 0 when there is none.
int ToInteger(const wxString& value)
{
    return static_cast<int>(std::strtol(value.utf8_str(), nullptr, 10));
}

wxArrayInt Zeros(size_t count)
{
    return wxArrayInt(count, 0);
}

const wchar_t* c_NotSingle =
    L"Unable to set the appearance value since the array contains more than 1 items.";
} // namespace

// Padding and margins start as four zeros and offset as two, while cellmargins is not set here. A
// new item is visible and has target -1.
AppearanceItem::AppearanceItem()
    : target(-1), layer(0), priority(0), visible(1), showalways(0), ignoredefault(0), align(ALIGN_TOP_LEFT),
      color("0, 0, 0, 255"), linkcolor("200, 200, 255, 255"), effect(EFFECT_NORMAL),
      effectcolor("0, 0, 0, 255"), effectblur(0), effectoffset(0, 0), padding(Zeros(4)), offset(Zeros(2)),
      indent(0), scaling(SCALING_NONE), margins(Zeros(4))
{
}

namespace
{
// Lengths count too: an empty array differs from one of zeros.
bool SameInts(const wxArrayInt& a, const wxArrayInt& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (a[i] != b[i])
            return false;
    return true;
}
} // namespace

// Colours are compared as text, so "0,0,0,255" and "0, 0, 0, 255" differ. A new field must be
// added here, or items that differ only in it would count as equal.
bool AppearanceItem::operator==(const AppearanceItem& other) const
{
    return target == other.target && window == other.window && layer == other.layer &&
           priority == other.priority && visible == other.visible && showalways == other.showalways &&
           ignoredefault == other.ignoredefault && align == other.align && element == other.element &&
           color == other.color && linkcolor == other.linkcolor && effect == other.effect &&
           effectcolor == other.effectcolor && effectblur == other.effectblur &&
           effectoffset == other.effectoffset && SameInts(padding, other.padding) &&
           SameInts(offset, other.offset) && indent == other.indent && scaling == other.scaling &&
           SameInts(margins, other.margins) && SameInts(cellmargins, other.cellmargins);
}

CAppearanceContainer::CAppearanceContainer() = default;

CAppearanceContainer::~CAppearanceContainer()
{
    Clear();
}

// Ends all indexes and item pointers given out before: the next new name gets index 0 again. The
// change counter goes on rising instead of starting over.
void CAppearanceContainer::Clear()
{
    m_Changes++;
    for (CAppearanceItemArray* list : m_Lists)
    {
        DeleteItems(*list);
        delete list;
    }
    m_Lists.clear();
    m_Names.clear();
    ForgetMatches();
}

CAppearanceContainer& CAppearanceContainer::operator=(const CAppearanceContainer& other)
{
    // Without this, Clear would delete the very items that are to be copied.
    if (this == &other)
        return *this;
    // Assigning into a container that holds lists replaces them whole.
    Clear();
    m_Names = other.m_Names;
    // Each item is duplicated, so that no two containers delete the same one. The lists keep their
    // positions, which the copied name indexes rely on.
    for (const CAppearanceItemArray* list : other.m_Lists)
    {
        CAppearanceItemArray* copy = new CAppearanceItemArray;
        for (const AppearanceItem* item : *list)
            copy->push_back(new AppearanceItem(*item));
        m_Lists.push_back(copy);
    }
    return *this;
}

// Empties the list but keeps the list object, so its place in m_Lists stays filled.
void CAppearanceContainer::DeleteItems(CAppearanceItemArray& list)
{
    for (AppearanceItem* item : list)
        delete item;
    list.clear();
}

int CAppearanceContainer::GetStringIndex(const wxString& name, bool create)
{
    CAppearanceIndexMap::const_iterator it = m_Names.find(name);
    if (it != m_Names.end())
        return it->second;
    if (!create)
        return -1;
    // With three names stored the next one gets 3. This stays unique only as long as names are not
    // erased one by one. No list is made yet, so m_Lists may be shorter than the names, and an
    // index needs a range check before use.
    const int index = static_cast<int>(m_Names.size());
    m_Names[name] = index;
    m_Changes++;
    ForgetMatches();
    return index;
}

// Takes ownership of the item in every case: with a negative index it is deleted at once, so the
// caller must not use it afterwards.
void CAppearanceContainer::AddAppearanceItem(int index, AppearanceItem* item)
{
    if (index < 0)
    {
        delete item;
        return;
    }
    m_Changes++;
    // Fills the gap with empty lists: with two lists and index 4, three are added.
    while (static_cast<int>(m_Lists.size()) <= index)
        m_Lists.push_back(new CAppearanceItemArray);
    m_Lists[index]->push_back(item);
}

void CAppearanceContainer::AddAppearanceItem(const wxString& name, AppearanceItem* item)
{
    AddAppearanceItem(GetStringIndex(name, true), item);
}

// The pointers themselves are taken over, not copies of the items. The caller must neither delete
// them nor give them to a second container.
void CAppearanceContainer::AddAppearanceItems(int index, const CAppearanceItemArray& items)
{
    for (AppearanceItem* item : items)
        AddAppearanceItem(index, item);
    // An empty list still makes its index exist.
    if (items.empty() && index >= 0)
        while (static_cast<int>(m_Lists.size()) <= index)
            m_Lists.push_back(new CAppearanceItemArray);
}

void CAppearanceContainer::AddAppearanceItems(const wxString& name, const CAppearanceItemArray& items)
{
    AddAppearanceItems(GetStringIndex(name, true), items);
}

void CAppearanceContainer::OverwriteAppearanceItems(const wxString& name, const CAppearanceItemArray& items)
{
    const int index = GetStringIndex(name, true);
    // The old items are deleted before the new ones go in, so the array must not hold items of
    // this same list, such as those returned by GetAppearances.
    RemoveAppearanceItems(index);
    AddAppearanceItems(index, items);
}

// The name and the empty list remain. The change counter rises even when the index is out of
// range.
void CAppearanceContainer::RemoveAppearanceItems(int index)
{
    if (index >= 0 && index < static_cast<int>(m_Lists.size()))
        DeleteItems(*m_Lists[index]);
    m_Changes++;
}

// Only visible items count: a list of hidden ones gives false, as an empty one does.
bool CAppearanceContainer::HasAppearance(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_Lists.size()))
        return false;
    for (const AppearanceItem* item : *m_Lists[index])
        if (item->visible)
            return true;
    return false;
}

bool CAppearanceContainer::HasAppearance(const wxString& name) const
{
    // Looks the name up directly, so that asking for an unknown name does not create it.
    CAppearanceIndexMap::const_iterator it = m_Names.find(name);
    return it != m_Names.end() && HasAppearance(it->second);
}

// The array is the caller's, but its items still belong to the container: they must not be
// deleted, and they end when their list is emptied.
CAppearanceItemArray CAppearanceContainer::GetAppearances(int index) const
{
    CAppearanceItemArray result;
    if (index < 0 || index >= static_cast<int>(m_Lists.size()))
        return result;
    for (AppearanceItem* item : *m_Lists[index])
        if (item->visible)
            result.push_back(item);
    return result;
}

CAppearanceItemArray CAppearanceContainer::GetAppearances(const wxString& name) const
{
    CAppearanceIndexMap::const_iterator it = m_Names.find(name);
    return it == m_Names.end() ? CAppearanceItemArray() : GetAppearances(it->second);
}

// Works only on a list of exactly one item, since the key does not say which item is meant. Keys
// match without regard to case, and an unknown one changes nothing in the item, though the counter
// has risen by then. Fields with several numbers take what ParseInts returns, so their length is
// not fixed here.
void CAppearanceContainer::Set(int index, const wxString& key, const wxString& value)
{
    if (index < 0 || index >= static_cast<int>(m_Lists.size()))
        return;
    m_Changes++;
    if (m_Lists[index]->size() != 1)
    {
        CLog::Debug(c_NotSingle);
        return;
    }
    AppearanceItem& item = *m_Lists[index]->front();
    if (key.CmpNoCase("target") == 0)
        item.target = ToInteger(value);
    else if (key.CmpNoCase("priority") == 0)
        item.priority = ToInteger(value);
    else if (key.CmpNoCase("visible") == 0)
        item.visible = ToInteger(value);
    else if (key.CmpNoCase("showalways") == 0)
        item.showalways = ToInteger(value);
    else if (key.CmpNoCase("ignoredefault") == 0)
        item.ignoredefault = ToInteger(value);
    else if (key.CmpNoCase("element") == 0)
        item.element = value;
    else if (key.CmpNoCase("align") == 0)
        item.align = CUtil::ParseAlign(value);
    else if (key.CmpNoCase("color") == 0)
        item.color = value;
    else if (key.CmpNoCase("linkcolor") == 0)
        item.linkcolor = value;
    else if (key.CmpNoCase("padding") == 0)
        item.padding = CUtil::ParseInts(value, ',');
    else if (key.CmpNoCase("layer") == 0)
        item.layer = ToInteger(value);
    else if (key.CmpNoCase("effect") == 0)
        item.effect = CUtil::ParseEffect(value);
    else if (key.CmpNoCase("effectcolor") == 0)
        item.effectcolor = value;
    else if (key.CmpNoCase("effectblur") == 0)
        item.effectblur = ToInteger(value);
    else if (key.CmpNoCase("effectoffset") == 0)
    {
        const wxArrayInt values = CUtil::ParseInts(value, ',');
        // A missing number becomes 0 and does not keep its old value: a single 5 gives 5,0.
        item.effectoffset.x = values.size() > 0 ? values[0] : 0;
        item.effectoffset.y = values.size() > 1 ? values[1] : 0;
    }
    else if (key.CmpNoCase("offset") == 0)
        item.offset = CUtil::ParseInts(value, ',');
    else if (key.CmpNoCase("indent") == 0)
        item.indent = ToInteger(value);
    else if (key.CmpNoCase("scaling") == 0)
        item.scaling = CUtil::ParseScaling(value);
    else if (key.CmpNoCase("margins") == 0)
        item.margins = CUtil::ParseInts(value, ',');
}

// The counterpart of Set, with the same keys. An index out of range, a list without exactly one
// item and an unknown key all give an empty string, which an unset text field can give as well. A
// field added to Set needs its line here too.
wxString CAppearanceContainer::Get(int index, const wxString& key) const
{
    if (index < 0 || index >= static_cast<int>(m_Lists.size()))
        return wxEmptyString;
    if (m_Lists[index]->size() != 1)
    {
        CLog::Debug(c_NotSingle);
        return wxEmptyString;
    }
    const AppearanceItem& item = *m_Lists[index]->front();
    const auto number = [](int value) { return wxString::Format("%i", value); };
    if (key.CmpNoCase("target") == 0)
        return number(item.target);
    if (key.CmpNoCase("priority") == 0)
        return number(item.priority);
    if (key.CmpNoCase("visible") == 0)
        return number(item.visible);
    if (key.CmpNoCase("showalways") == 0)
        return number(item.showalways);
    if (key.CmpNoCase("ignoredefault") == 0)
        return number(item.ignoredefault);
    if (key.CmpNoCase("element") == 0)
        return item.element;
    if (key.CmpNoCase("align") == 0)
        return CUtil::CreateAlign(item.align);
    if (key.CmpNoCase("color") == 0)
        return item.color;
    if (key.CmpNoCase("linkcolor") == 0)
        return item.linkcolor;
    if (key.CmpNoCase("padding") == 0)
        return CUtil::CreateInts(item.padding);
    if (key.CmpNoCase("layer") == 0)
        return number(item.layer);
    if (key.CmpNoCase("effect") == 0)
        return CUtil::CreateEffect(item.effect);
    if (key.CmpNoCase("effectcolor") == 0)
        return item.effectcolor;
    if (key.CmpNoCase("effectblur") == 0)
        return number(item.effectblur);
    // The comma form that Set splits again: x 3 and y -2 read "3,-2".
    if (key.CmpNoCase("effectoffset") == 0)
        return wxString::Format("%i,%i", item.effectoffset.x, item.effectoffset.y);
    if (key.CmpNoCase("offset") == 0)
        return CUtil::CreateInts(item.offset);
    if (key.CmpNoCase("indent") == 0)
        return number(item.indent);
    if (key.CmpNoCase("scaling") == 0)
        return CUtil::CreateScaling(item.scaling);
    if (key.CmpNoCase("margins") == 0)
        return CUtil::CreateInts(item.margins);
    return wxEmptyString;
}

// Names come in the map's own order, which need not be that of their indexes. Names whose list is
// empty or not made yet are included.
wxArrayString CAppearanceContainer::GetAllCategoryNames() const
{
    wxArrayString names;
    for (CAppearanceIndexMap::const_iterator it = m_Names.begin(); it != m_Names.end(); ++it)
        names.Add(it->first);
    return names;
}
