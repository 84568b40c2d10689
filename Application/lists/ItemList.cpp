/*
 * Manages a vertical stack of rows: it creates, places, draws and hit-tests them, and can prepare
 * a new set in short timed steps. A build fills three parallel vectors through AddGroupItem, or a
 * RowSet that TakeRows swaps in. Create, CalculateX, CalculateY and Initialize then run in that
 * order, and rows marked as kept skip most of this work unless their width changed. Rows keep
 * rectangles relative to the list and are shifted into window coordinates for one call at a time.
 * ResetGroups sets old rows aside for CreateGroupItem, and Create deletes those nobody took.
 */
#include "ItemList.h"

#include "CalendarManager.h"
#include "Clock.h"
#include "ItemGroupScroll.h"
#include "ItemImage.h"
#include "ItemServices.h"
#include "ItemSettings.h"
#include "Log.h"
#include "Skin.h"

#include <wx/timer.h>

#include <algorithm>
#include <climits>

namespace
{
// Moves a row (and a separator row's image, which is placed in the list's
// coordinates like the rows) by the list's position for the length of one
// call, and puts both back afterwards.
class ShiftedRow
{
public:
    ShiftedRow(CItemGroupItem* row, const wxPoint& offset)
        : m_Row(row), m_Saved(row->GetRect()), m_Separator(row->GetSeparator())
    {
        // A row at (0, 40) in a list at (100, 200) stands at (100, 240) until the destructor runs.
        m_Row->SetRect(wxRect(m_Saved.GetPosition() + offset, m_Saved.GetSize()));
        if (m_Separator)
        {
            m_SavedSeparator = m_Separator->GetRect();
            m_Separator->SetRect(wxRect(m_SavedSeparator.GetPosition() + offset, m_SavedSeparator.GetSize()));
        }
    }
    ~ShiftedRow()
    {
        m_Row->SetRect(m_Saved);
        if (m_Separator)
            m_Separator->SetRect(m_SavedSeparator);
    }
    // A copy would put the saved rectangles back a second time, possibly in the middle of another
    // shift.
    ShiftedRow(const ShiftedRow&) = delete;
    ShiftedRow& operator=(const ShiftedRow&) = delete;

private:
    CItemGroupItem* m_Row;
    wxRect m_Saved;
    // Null for a row without a separator image. The rectangle saved below has a meaning only when
    // this is set.
    CItem* m_Separator;
    wxRect m_SavedSeparator;
};

} // namespace

void CItemList::AppendNumber(wxString& text, long long number)
{
    // The digits are written from the end of the buffer backwards: 307 is stored as 7, then 0,
    // then 3, and appended as one run. A 64-bit number needs at most 19 digits and a sign, so 24
    // places are enough.
    wchar_t digits[24];
    size_t at = sizeof(digits) / sizeof(digits[0]);
    const bool negative = number < 0;
    // Negating as an unsigned number also works for the smallest long long, whose positive
    // counterpart does not fit the signed type.
    unsigned long long rest = negative ? 0ULL - static_cast<unsigned long long>(number) : number;
    // The loop body runs at least once, so that zero gives the text "0".
    do
    {
        digits[--at] = static_cast<wchar_t>(L'0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (negative)
        digits[--at] = L'-';
    text.append(digits + at, sizeof(digits) / sizeof(digits[0]) - at);
}

namespace
{

// The keys and coordinates every row gets, made once.
const wxString c_GuidKey = "#GUID#";
const wxString c_CountKey = "#COUNT#";
const wxString c_TextKey = "#TEXT#";
const wxString c_DateKey = "#DATE#";
const wxString c_IdKey = "#ID#";
const wxString c_Zero = "0";
const wxString c_ZeroRelative = "0r";

// The id the creation of the item and its children leaves as the window's
// "#ID#": each item sets its own, the children after their group.
wxString LastCreatedId(const CItem* item)
{
    // Follows the last child of each group downwards. An empty group or an item that is no group
    // ends the walk, and its id is the one created last.
    while (const CItemGroup* group = dynamic_cast<const CItemGroup*>(item))
    {
        if (group->GetItems().empty())
            break;
        item = group->GetItems().back();
    }
    return item->GetID();
}

const wxString c_SeparatorPrefix = "separator.";

// Compares the records by value and in order, so the same records in another order count as a
// different look. Two empty looks are equal.
bool SameLook(const CAppearanceItemArray& present, const CAppearanceItemArray& look)
{
    bool same = present.size() == look.size();
    for (size_t i = 0; same && i < look.size(); i++)
        same = *present[i] == *look[i];
    return same;
}
} // namespace

// The milliseconds one step may use before it hands control back. StepDeadline adds them to the
// clock.
int CItemList::c_StepMs = 20;
// MayStep allows a build in steps only when the store holds at least this many components.
size_t CItemList::c_StepItems = 2000;

// Runs the list's next step. The list keeps it across builds: a step may
// drop the build it runs for.
class CItemList::StepTimer : public wxTimer
{
public:
    // The timer holds a bare pointer, so it must not fire after the list is gone. The list's
    // destructor stops it first.
    explicit StepTimer(CItemList* list) : m_List(list) {}
    void Notify() override { m_List->ContinueBuild(); }

private:
    CItemList* m_List;
};

CItemList::CItemList(CSkin* skin, IItemWindow* window) : CItem(skin, window)
{
    for (int i = 0; i < 4; i++)
        m_SeparatorPadding.Add(0);
}

// A duplicate gets the settings, the templates and the separator, but no rows, reuse map or step
// build. It has to be built before it shows anything.
CItemList::CItemList(const CItemList* other)
    : CItem(other),
      m_TextHeight(other->m_TextHeight),
      m_FitWidth(other->m_FitWidth),
      m_EmptyText(other->m_EmptyText),
      m_SeparatorPadding(other->m_SeparatorPadding),
      m_IndentStep(other->m_IndentStep)
{
    m_GroupAppearances = other->m_GroupAppearances;
    // Empty slots are copied as null, so that each index still names the same group.
    for (const CItemGroupItem* row : other->m_Templates)
        m_Templates.push_back(row ? static_cast<CItemGroupItem*>(row->Duplicate()) : nullptr);
    if (other->m_Separator)
        m_Separator = static_cast<CItemImage*>(other->m_Separator->Duplicate());
}

CItemList::~CItemList()
{
    if (m_StepTimer)
        m_StepTimer->Stop();
    // Rows waiting for reuse and rows in the list are separate: ResetGroups moves them out of
    // m_Rows, and CreateGroupItem takes them out of the map. That is why both can be deleted here
    // without freeing a row twice.
    ClearExistingGroups();
    for (CItemGroupItem* row : m_Templates)
        delete row;
    for (CItemGroupItem* row : m_Rows)
        delete row;
    delete m_Separator;
}

CItem* CItemList::Duplicate() const
{
    return new CItemList(this);
}

void CItemList::SetGroupCount(size_t count)
{
    // Going from 5 groups to 3 deletes templates 3 and 4. Growing skips this loop, and the resize
    // adds null slots.
    for (size_t i = count; i < m_Templates.size(); i++)
        delete m_Templates[i];
    m_Templates.resize(count, nullptr);
}

CCalendarManager* CItemList::GetStore()
{
    // Null when there are no item services or no store. The callers below test for it.
    IItemServices* services = GetItemServices();
    return services ? services->GetCalendarManager() : nullptr;
}

// ---- what the skin reader sets ----

void CItemList::SetSeparator(CItemImage* image, const wxArrayInt& padding)
{
    Revise();
    if (image)
    {
        // The list takes ownership in either case. The first image set stays, and a later one is
        // deleted here, so the caller must not use it afterwards.
        if (m_Separator)
            delete image;
        else
        {
            m_Separator = image;
            m_Separator->SetWindow(m_Window);
        }
    }
    if (padding.size() == 4)
        m_SeparatorPadding = padding;
}

void CItemList::ReplaceImage(CItemImage*& slot, CItemImage* image)
{
    // Without this test, setting the image already held would delete it and leave the slot
    // pointing at freed memory.
    if (image == slot)
        return;
    delete slot;
    slot = image;
    if (slot)
        slot->SetWindow(m_Window);
}

void CItemList::SetGroupItem(unsigned index, CItemGroupItem* row)
{
    Revise();
    // The row belongs to the list from here on, even when its group does not exist and it is
    // deleted at once. SetGroupCount therefore has to run before the templates are set.
    if (index >= m_Templates.size())
    {
        CLog::WarningArgs(L"The list \"%s\" has no group %u.", m_ID.wc_str(), index);
        delete row;
        return;
    }
    // The template already in the slot may be passed in again and must survive that.
    if (m_Templates[index] != row)
        delete m_Templates[index];
    m_Templates[index] = row;
    if (row)
        row->SetWindow(m_Window);
}

CItemGroupItem* CItemList::GetGroupItem(unsigned index) const
{
    return index < m_Templates.size() ? m_Templates[index] : nullptr;
}

// ---- building ----

void CItemList::ResetGroups()
{
    m_ReuseMap.reserve(m_ReuseMap.size() + m_Rows.size());
    // A row without a key could not be looked up later, so it is deleted rather than kept. The
    // group index is part of the map's key, because rows of two groups may share a UID.
    for (CItemGroupItem* row : m_Rows)
    {
        // The first row of a key is kept for reuse, later ones are deleted.
        if (row->GetKey().empty() ||
            !m_ReuseMap.emplace(ItemGroupReuseKey{&row->GetKey(), row->GetGroupIndex()}, row)
                 .second)
            delete row;
    }
    // The three vectors describe the same rows and have to be emptied together. The rows
    // themselves now belong to the reuse map or are gone.
    m_Rows.clear();
    m_Components.clear();
    m_Occurrences.clear();
}

void CItemList::ClearExistingGroups()
{
    // The map's keys point into the rows being deleted, so nothing may be looked up between this
    // loop and the clear.
    for (CItemGroupMap::iterator it = m_ReuseMap.begin(); it != m_ReuseMap.end(); ++it)
        delete it->second;
    m_ReuseMap.clear();
}

// Gives a row the caller owns, or null when the group has no template. A reused row still has its
// old text and look, which lets FillRow find that nothing changed and skip setting the text again.
CItemGroupItem* CItemList::CreateGroupItem(unsigned index, const wxString& key, bool withAppearance)
{
    CItemGroupItem* templateRow = GetGroupItem(index);
    if (!templateRow)
        return nullptr;

    CItemGroupItem* row = nullptr;
    if (!key.empty())
    {
        CItemGroupMap::iterator found = m_ReuseMap.find(ItemGroupReuseKey{&key, index});
        if (found != m_ReuseMap.end())
        {
            // The entry's key points at the row's own key text, so the entry is erased before
            // anyone changes the row.
            row = found->second;
            m_ReuseMap.erase(found);
        }
    }
    if (!row)
        row = static_cast<CItemGroupItem*>(templateRow->Duplicate());
    row->SetGroupIndex(index);
    // The id is the template's followed by the group's number counted from one: a template "Event"
    // at index 2 gives "Event.3".
    wxString id = templateRow->GetID();
    id += '.';
    AppendNumber(id, static_cast<int>(index) + 1);
    row->SetID(id);
    if (withAppearance)
    {
        const CAppearanceItemArray records = m_GroupAppearances.GetAppearances(static_cast<int>(index));
        row->SetAppearance(CAppearanceContainer::CombineAppearances(&records, nullptr, TARGET_ALL));
    }
    return row;
}

CItemGroupItem* CItemList::CreateGroupSeparator()
{
    if (!m_Separator)
        return nullptr;
    // Each separator row gets an image of its own, because the image is placed and shifted
    // together with its row.
    CItemGroupItem* row = new CItemGroupItem(m_Skin, m_Window, 0);
    row->SetSeparator(static_cast<CItemImage*>(m_Separator->Duplicate()));
    // The row places its image inside itself by this record's padding; the
    // margins hold the same values for whoever reads the record as margins.
    AppearanceItem* record = new AppearanceItem;
    record->padding = m_SeparatorPadding;
    record->margins = m_SeparatorPadding;
    CAppearanceItemArray records;
    records.push_back(record);
    row->SetAppearance(records);
    return row;
}

CItemGroupItem* CItemList::CreateGroupImage(const wxImage& image)
{
    CItemGroupItem* row = new CItemGroupItem(m_Skin, m_Window, 0);
    row->SetImage(image);
    return row;
}

void CItemList::AddGroupItem(CItemGroupItem* row, CalendarComponent* component, const wxDateTime& occurrence)
{
    // Null is accepted, so the result of CreateGroupItem or CreateGroupSeparator can be passed on
    // without a check.
    if (!row)
        return;
    row->SetParent(this);
    row->SetWindow(m_Window);
    // Index i must mean the same row in all three vectors, since GetRowComponent and AddTooltips
    // rely on it. A row without a component still gets a null entry.
    m_Rows.push_back(row);
    m_Components.push_back(component);
    m_Occurrences.push_back(occurrence);
}

// The records passed in belong to this method: they go to the row when the look changed and are
// deleted when it did not. The caller must not use them afterwards.
void CItemList::FillRow(CItemGroupItem* row, CAppearanceItemArray appearance, const wxString& url, bool fullText,
                        const wxString& text)
{
    const bool same = SameLook(row->GetAppearances(), appearance);
    if (same)
        CAppearanceContainer::DeleteItems(appearance);
    else
        row->SetAppearance(appearance);
    FillRowContent(row, same, url, fullText, text);
}

// Here the look stays with the caller, who can use it for many rows. Records are copied only for a
// row that looks different, so unchanged rows cost no allocation.
void CItemList::FillRowCopy(CItemGroupItem* row, const CAppearanceItemArray& look, const wxString& url,
                            bool fullText, const wxString& text)
{
    const bool same = SameLook(row->GetAppearances(), look);
    if (!same)
    {
        CAppearanceItemArray copy;
        copy.reserve(look.size());
        for (const AppearanceItem* item : look)
            copy.push_back(new AppearanceItem(*item));
        row->SetAppearance(copy);
    }
    FillRowContent(row, same, url, fullText, text);
}

void CItemList::FillRowContent(CItemGroupItem* row, bool sameLook, const wxString& url, bool fullText,
                               const wxString& text)
{
    // The width is read before AddLinkButton can change it. A button that appears, goes or changes
    // its width leaves different room for the text, which then has to be set again even if the
    // words are the same.
    const unsigned linkWidth = row->GetLinkButtonWidth();
    row->AddLinkButton(url);
    const bool same =
        sameLook && row->GetLinkButtonWidth() == linkWidth && row->IsFullText() == fullText && row->GetText() == text;
    // Set after the comparison above, which needs the old flag, and before SetText, so that the
    // text meets the new one.
    row->SetFullText(fullText);
    if (!same)
        row->SetText(text);
}

bool CItemList::CanKeepRows(bool reExpand) const
{
    // The rows may stay only if the last layout finished with them: a width from CalculateX, the
    // stacking from CalculateY and the initialization. Rows with items of their own are excluded,
    // because those items read the window's substitutes when they are created.
    return !reExpand && m_RowsWidth >= 0 && m_RowsStacked && m_RowsInitialized && !m_RowsOwnItems;
}

// ---- layout ----

void CItemList::Create(bool reExpand)
{
    CItem::Create(reExpand);

    // The wish to keep the rows holds for one Create. It moves to m_RowsKept, which the following
    // layout calls read, and is cleared so that it does not reach the next build.
    m_RowsKept = m_KeepRows;
    m_KeepRows = false;
    m_RowsXDone = false;
    if (m_RowsKept)
    {
        // As the creation of the same rows would leave them.
        if (m_Window)
            for (const auto& substitute : m_RowSubstitutes)
                m_Window->SetSubstitute(substitute.first, substitute.second);
    }
    else
    {
        // New rows void what the last layout recorded. The value -1 stands for a width not known
        // yet, and CanKeepRows refuses until all steps have run again.
        m_RowsWidth = -1;
        m_RowsStacked = false;
        m_RowsInitialized = false;
        m_FitContent = -1;
        if (m_RowsCreatedAhead && !reExpand)
        {
            // Created in the steps of the build, as CreateRows would.
            if (m_Window)
                for (const auto& substitute : m_RowSubstitutes)
                    m_Window->SetSubstitute(substitute.first, substitute.second);
        }
        else
            CreateRows(reExpand);
    }
    m_RowsCreatedAhead = false;
    ClearExistingGroups();

    // The component pointers of the rows belong to this generation of the store. GetRowComponent
    // compares it before it uses them.
    CCalendarManager* store = GetStore();
    m_Generation = store ? store->GetGeneration() : 0;
}

void CItemList::PlaceRow(CItemGroupItem* row, bool first, int shift) const
{
    // The rows form a chain: the first hangs from the list's top left corner, and each further one
    // from the bottom left corner of the row above, with relative coordinates that end in "r".
    if (first)
    {
        row->SetOrigin1(ALIGN_TOP_LEFT);
        wxString x;
        AppendNumber(x, shift);
        row->SetCoordinate(COORD_X1, shift == 0 ? c_Zero : x, shift == 0 ? c_Zero : x);
        row->SetCoordinate(COORD_Y1, c_Zero, c_Zero);
    }
    else
    {
        row->SetOrigin1(ALIGN_BOTTOM_LEFT);
        wxString x;
        if (shift != 0)
        {
            AppendNumber(x, shift);
            x += 'r';
        }
        row->SetCoordinate(COORD_X1, shift == 0 ? c_ZeroRelative : x, shift == 0 ? c_ZeroRelative : x);
        row->SetCoordinate(COORD_Y1, c_ZeroRelative, c_ZeroRelative);
    }
    row->SetOrigin2(ALIGN_BOTTOM_RIGHT);
    row->SetCoordinate(COORD_X2, first ? c_Zero : c_ZeroRelative, first ? c_Zero : c_ZeroRelative);
    row->SetCoordinate(COORD_Y2, c_Zero, c_Zero);
}

// Does the work of CreateRows in portions and without touching the window. When the deadline
// passes, done stays false and next names the row to go on with. The caller passes both again in
// the next step.
void CItemList::CreateRowsAhead(RowSet& set, size_t& next, long long deadline, bool& done) const
{
    done = false;
    size_t created = 0;
    while (next < set.m_Rows.size())
    {
        if (StepUsedUp(created, 16, deadline))
            return;
        created++;
        const size_t i = next++;
        CItemGroupItem* row = set.m_Rows[i];
        if (row->HasOwnItems())
        {
            // Its items read the window's substitutes when created: the
            // layout creates the rows.
            set.m_Created = false;
            next = set.m_Rows.size();
            done = true;
            return;
        }
        // The shift is measured against the row above, not against the list. Indent levels 0, 1,
        // 1, 0 with a step of 10 give the coordinates "0", "10r", "0r" and "-10r".
        const int previousLevel = i == 0 ? 0 : set.m_Rows[i - 1]->GetIndentLevel();
        PlaceRow(row, i == 0, (row->GetIndentLevel() - previousLevel) * m_IndentStep);
        CreateRowApart(row);
        if (!row->GetItems().empty())
            set.m_WithItems.push_back(i);
        // Rows without a date leave the last valid one standing, just as CreateRows leaves the
        // window's date substitute alone for them.
        if (row->GetDate().IsValid())
            set.m_LastDate = row->GetDate();
    }
    set.m_Created = true;
    // These are the values CreateRows would leave in the window after its last row. The count is
    // that row's index, so three rows give "2". Create sets them when it takes over the finished
    // rows.
    set.m_Substitutes.clear();
    if (m_Window && !set.m_Rows.empty())
    {
        const CItemGroupItem* last = set.m_Rows.back();
        wxString count;
        AppendNumber(count, static_cast<int>(set.m_Rows.size() - 1));
        set.m_Substitutes.emplace_back(c_GuidKey, last->GetKey());
        set.m_Substitutes.emplace_back(c_CountKey, count);
        set.m_Substitutes.emplace_back(c_TextKey, last->GetText());
        if (set.m_LastDate.IsValid())
            set.m_Substitutes.emplace_back(c_DateKey, set.m_LastDate.Format("%Y%m%d"));
        if (last->GetWindow())
            set.m_Substitutes.emplace_back(c_IdKey, LastCreatedId(last));
    }
    done = true;
}

void CItemList::TakeRows(RowSet& set)
{
    // After the swap the set holds the rows shown until now, and they are freed with it.
    SwapRows(set);
    m_RowsCreatedAhead = set.m_Created;
    if (!m_RowsCreatedAhead)
        return;
    std::swap(m_RowSubstitutes, set.m_Substitutes);
    std::swap(m_RowsWithItems, set.m_WithItems);
    // CreateRowsAhead gives up at the first row with items of its own, so a set marked as created
    // has none.
    m_RowsOwnItems = false;
}

void CItemList::CreateRows(bool reExpand)
{
    m_RowSubstitutes.clear();
    m_RowsOwnItems = false;
    m_RowsWithItems.clear();
    // The text of the last date formatted, for the rows of the same day.
    wxDateTime dateShown;
    wxString date;
    int previousLevel = 0;
    for (size_t i = 0; i < m_Rows.size(); i++)
    {
        CItemGroupItem* row = m_Rows[i];
        const int level = row->GetIndentLevel();
        PlaceRow(row, i == 0, (level - previousLevel) * m_IndentStep);
        previousLevel = level;

        if (m_Window)
        {
            // The substitutes must be set before the row's Create, because its items may read them
            // while they are created. A row without a valid date leaves the date of an earlier row
            // in place.
            m_Window->SetSubstitute(c_GuidKey, row->GetKey());
            wxString count;
            AppendNumber(count, static_cast<int>(i));
            m_Window->SetSubstitute(c_CountKey, count);
            m_Window->SetSubstitute(c_TextKey, row->GetText());
            if (row->GetDate().IsValid())
            {
                if (date.empty() || !(row->GetDate() == dateShown))
                {
                    dateShown = row->GetDate();
                    date = dateShown.Format("%Y%m%d");
                }
                m_Window->SetSubstitute(c_DateKey, date);
            }
        }
        row->Create(reExpand);
        row->CalculateWidth();
        row->CalculateHeight();
        if (!row->GetItems().empty())
        {
            m_RowsWithItems.push_back(i);
            m_RowsOwnItems = m_RowsOwnItems || row->HasOwnItems();
        }
    }

    // The final values are remembered because a later Create with kept rows does not come through
    // here and has to set them again.
    if (m_Window && !m_Rows.empty())
    {
        const CItemGroupItem* last = m_Rows.back();
        wxString count;
        AppendNumber(count, static_cast<int>(m_Rows.size() - 1));
        m_RowSubstitutes.emplace_back(c_GuidKey, last->GetKey());
        m_RowSubstitutes.emplace_back(c_CountKey, count);
        m_RowSubstitutes.emplace_back(c_TextKey, last->GetText());
        if (!date.empty())
            m_RowSubstitutes.emplace_back(c_DateKey, date);
        if (last->GetWindow())
            m_RowSubstitutes.emplace_back(c_IdKey, LastCreatedId(last));
    }
}

// Turns back from keeping the rows in the middle of a layout. With m_RowsKept off and the recorded
// results void, the rest of CalculateX, CalculateY and Initialize does its full work. The rows are
// made without the window, so its substitutes stay as Create left them.
void CItemList::RecreateKeptRows()
{
    m_RowsKept = false;
    m_RowsWidth = -1;
    m_RowsStacked = false;
    m_RowsInitialized = false;
    m_FitContent = -1;
    for (CItemGroupItem* row : m_Rows)
    {
        // Fitted again at the new width, as the rows of a new build are.
        row->SetText(row->GetText());
        CreateRowApart(row);
    }
}

void CItemList::RefitRows()
{
    // Setting the same text again makes the row fit it anew. Separators and pictures have no text
    // to fit.
    for (CItemGroupItem* row : m_Rows)
        if (!row->GetSeparator() && !row->GetImage().IsOk())
            row->SetText(row->GetText());
}

void CItemList::LayOutRowsX(int width)
{
    // Each row is placed against the one before it and the first against the list, so the rows
    // have to be visited in order.
    CItem* prior = this;
    for (CItemGroupItem* row : m_Rows)
    {
        row->CalculateX(width, prior);
        prior = row;
    }
}

int CItemList::CalculateX(int windowWidth, CItem* previous)
{
    m_FitResult = 0;
    // A width of -1 means that the window has none yet. A list with a fit width then works out how
    // much it needs from its widest row and passes that on as the window's width.
    if (windowWidth == -1 && m_FitWidth != -1)
    {
        // Kept rows can answer only with a content width measured earlier. Without one they are
        // made again and measured below.
        if (m_RowsKept && m_FitContent < 0)
            RecreateKeptRows();
        int content = 0;
        if (m_RowsKept)
            content = m_FitContent;
        else
        {
            // Fitted at the fit width here, the texts fit again below.
            RefitRows();
            m_FittedWidth = -1;
            for (CItemGroupItem* row : m_Rows)
                content = std::max(content, row->CalculateItemSize(m_FitWidth).x + row->GetHorizontalPadding());
            m_FitContent = content;
        }
        // The list's distances from both edges are added: with 200 of content, X1 given as 10 and
        // X2 as -10, the window needs 220.
        windowWidth = content + static_cast<int>(m_Given[COORD_X1] - m_Given[COORD_X2]);
        m_FitResult = windowWidth;
    }
    const int result = CItem::CalculateX(windowWidth, previous);
    if (IsResolved(FLAG_X1) && IsResolved(FLAG_X2))
    {
        // The first call of a layout that knows both edges decides whether kept rows still fit.
        // Once m_RowsXDone is set, further calls neither make the rows again nor refit their
        // texts.
        const int width = static_cast<int>(m_Value[COORD_X2] - m_Value[COORD_X1]);
        if (m_RowsKept && !m_RowsXDone && width != m_RowsWidth)
            RecreateKeptRows();
        const unsigned skinRevision = m_Skin ? m_Skin->GetLookGeneration() : 0;
        const CConfig* config = GetCoreConfig();
        const bool plain = config && config->m_DisableTextFormatting.Get(wxEmptyString, wxEmptyString);
        if (!m_RowsKept && !m_RowsXDone &&
            (width != m_FittedWidth || skinRevision != m_FittedSkinRevision || plain != m_FittedPlain))
            RefitRows();
        // Kept rows stand as the last layout placed them at this width.
        if (!m_RowsKept)
            LayOutRowsX(width);
        m_FittedWidth = width;
        m_FittedSkinRevision = skinRevision;
        m_FittedPlain = plain;
        // Only the first width of a layout is recorded, because the next layout compares its own
        // first width with it.
        if (!m_RowsXDone)
            m_RowsWidth = width;
        m_RowsXDone = true;
    }
    return std::max(result, m_FitResult);
}

int CItemList::CalculateY(int windowHeight, CItem* previous)
{
    const int result = CItem::CalculateY(windowHeight, previous);
    // The rows cannot be stacked before the list has a top.
    if (!IsResolved(FLAG_Y1))
        return result;

    // Kept rows never placed across in this layout are made as a new
    // build's rows would be.
    if (m_RowsKept && !m_RowsXDone)
        RecreateKeptRows();
    if (m_RowsKept)
        m_TextHeight = m_RowsHeight;
    else
    {
        m_TextHeight = 0;
        CItem* prior = this;
        // The sum grows with each row and is handed to it as the height so far: text areas of 20,
        // 20 and 30 pass on 20, 40 and 70. The last sum is the height of the whole list.
        for (CItemGroupItem* row : m_Rows)
        {
            m_TextHeight += row->GetTextAreaHeight();
            row->CalculateY(m_TextHeight, prior);
            prior = row;
        }
        m_RowsHeight = m_TextHeight;
        m_RowsStacked = true;
    }

    if (!IsResolved(FLAG_Y2))
    {
        // A list without a bottom is exactly as high as its rows.
        m_Value[COORD_Y2] = m_Value[COORD_Y1] + m_TextHeight;
        // The computed bottom counts as resolved and given, and takes over whether the top is
        // relative, so that both edges are treated alike afterwards.
        m_ResolvedFlags |= FLAG_Y2;
        m_GivenFlags |= FLAG_Y2;
        if (m_RelativeFlags & FLAG_Y1)
            m_RelativeFlags |= FLAG_Y2;
        else
            m_RelativeFlags &= ~FLAG_Y2;
        // Each coordinate has two bits in m_AnchorModes. The bottom's pair is cleared with the
        // mask 3 before the top's anchor is written into it.
        const int anchor = AnchorOf(COORD_Y1);
        m_AnchorModes = static_cast<uint8_t>((m_AnchorModes & ~(3 << (2 * COORD_Y2))) | (anchor << (2 * COORD_Y2)));
    }
    // A negative Y2 is a distance from the window's lower edge and is added to the height needed:
    // a bottom at 300 with Y2 given as -10 returns 310.
    return static_cast<int>(m_Value[COORD_Y2] + (m_Given[COORD_Y2] < 0 ? -m_Given[COORD_Y2] : 0));
}

void CItemList::Initialize(const wxSize& windowSize)
{
    CItem::Initialize(windowSize);
    // Kept rows were initialized by the layout that placed them. If they had to be made again,
    // m_RowsKept is off by now and they are initialized below.
    if (m_RowsKept)
        return;
    for (CItemGroupItem* row : m_Rows)
        row->Initialize(windowSize);
    m_RowsInitialized = true;
}

// ---- drawing and input ----

void CItemList::RowsToDraw(const wxBitmap& target, size_t& first, size_t& last) const
{
    first = 0;
    last = m_Rows.size();
    // With this setting on, the whole range is returned and no row is left out by its position.
    if (WindowSetting(m_Window, &CConfig::m_AddSkinRectangles, false))
        return;
    wxRect area(0, 0, target.GetWidth(), target.GetHeight());
    if (CItemGroupScroll* scroll = dynamic_cast<CItemGroupScroll*>(m_Parent))
        if (scroll->GetRect().height != 0)
            area.Intersect(scroll->GetRect());
    // In the list's own coordinates, as the rows are kept.
    area.Offset(-m_Rect.GetPosition());
    // The rows are stacked from top to bottom, so both ends can be found by binary search instead
    // of looking at every row. With rows 20 high and an area from 50 to 109, first becomes 2 and
    // last becomes 6, one past the last row to draw. Rectangles out of order would make the search
    // miss rows.
    const auto below = std::partition_point(m_Rows.begin(), m_Rows.end(), [&area](const CItemGroupItem* row) {
        return row->GetRect().GetBottom() < area.GetTop();
    });
    const auto beyond = std::partition_point(below, m_Rows.end(), [&area](const CItemGroupItem* row) {
        return row->GetRect().GetTop() <= area.GetBottom();
    });
    first = static_cast<size_t>(below - m_Rows.begin());
    last = static_cast<size_t>(beyond - m_Rows.begin());
}

wxRect CItemList::Draw(wxBitmap& target)
{
    wxRect visible;
    if (CItemGroupScroll* scroll = dynamic_cast<CItemGroupScroll*>(m_Parent))
        if (scroll->GetRect().height != 0)
            visible = scroll->GetRect();

    size_t first = 0;
    size_t last = 0;
    RowsToDraw(target, first, last);
    wxRect drawn;
    for (size_t i = first; i < last; i++)
    {
        CItemGroupItem* row = m_Rows[i];
        ShiftedRow shifted(row, m_Rect.GetPosition());
        // RowsToDraw chooses by height alone. This test, made in window coordinates, also drops a
        // row that lies beside the scroll group's area. An empty area means that there is nothing
        // to clip against.
        if (!visible.IsEmpty() && !row->GetRect().Intersects(visible))
            continue;
        // The text comes after the row itself, so that it ends up on top.
        drawn.Union(row->Draw(target));
        drawn.Union(row->DrawItemText(target));
    }
    return drawn;
}

// Offers the event to each visible row and not just to the one under the mouse, so a row the mouse
// has left hears of the move too. The results are combined into one answer for the window.
eEventResult CItemList::ForwardToRows(const wxMouseEvent& event, eEventResult (CItem::*handler)(const wxMouseEvent&))
{
    eEventResult result = EVENT_NONE;
    for (size_t i = 0; i < m_Rows.size(); i++)
    {
        CItemGroupItem* row = m_Rows[i];
        if (!row->IsVisible())
            continue;
        ShiftedRow shifted(row, m_Rect.GetPosition());
        result = CombineEventResult(result, (row->*handler)(event));
    }
    return result;
}

eEventResult CItemList::OnMouseMove(const wxMouseEvent& event)
{
    return ForwardToRows(event, &CItem::OnMouseMove);
}

eEventResult CItemList::OnLeftDown(const wxMouseEvent& event)
{
    return ForwardToRows(event, &CItem::OnLeftDown);
}

eEventResult CItemList::OnLeftUp(const wxMouseEvent& event)
{
    return ForwardToRows(event, &CItem::OnLeftUp);
}

eEventResult CItemList::OnLeftDoubleClick(const wxMouseEvent& event)
{
    return ForwardToRows(event, &CItem::OnLeftDoubleClick);
}

eEventResult CItemList::OnRightDown(const wxMouseEvent& event)
{
    return ForwardToRows(event, &CItem::OnRightDown);
}

eEventResult CItemList::OnRightUp(const wxMouseEvent& event)
{
    return ForwardToRows(event, &CItem::OnRightUp);
}

// ---- what a build reads ----

bool CItemList::CommonBuildInputs::operator==(const CommonBuildInputs& other) const
{
    // A difference in any one of these means that a new build could give other rows.
    return m_Store == other.m_Store && m_Generation == other.m_Generation && m_Revision == other.m_Revision &&
           m_SkinRevision == other.m_SkinRevision && m_Today == other.m_Today &&
           m_Settings == other.m_Settings;
}

void CItemList::RecordBuildInputs(CommonBuildInputs& inputs, const wxString& settings) const
{
    // The store's address is recorded only to be compared. Together with the generation it tells a
    // replaced store from a changed one.
    const CCalendarManager* store = GetStore();
    inputs.m_Store = store;
    inputs.m_Generation = store ? store->GetGeneration() : 0;
    inputs.m_Revision = GetRevision();
    inputs.m_SkinRevision = m_Skin ? m_Skin->GetLookGeneration() : 0;
    // The day belongs to the inputs because relative names such as "today" change at midnight even
    // if the store does not.
    inputs.m_Today = CClock::Today();
    inputs.m_Settings = settings;
}

// ---- builds in steps ----

bool CItemList::MayStep(bool reExpand) const
{
    // Steps need a window that can be asked for a layout once the new rows are ready, a store
    // large enough to be worth it, and shown rows that can stay in place meanwhile.
    const CCalendarManager* store = GetStore();
    return m_Window && m_Window->LaysOutOnRequest() && store && store->m_Components.size() >= c_StepItems &&
           CanKeepRows(reExpand);
}

long long CItemList::StepDeadline(bool stepped)
{
    // A build in one go gets LLONG_MAX, which StepUsedUp takes as no limit. A step that begins at
    // 5000 with the default of 20 ends at 5020.
    return stepped ? CClock::SteadyMillis() + c_StepMs : LLONG_MAX;
}

void CItemList::BeginSteps()
{
    // The store and its generation are noted because an unfinished build may hold pointers into
    // the store. ContinueBuild compares both before each step.
    const CCalendarManager* store = GetStore();
    m_StepBuilding = true;
    m_StepStore = store;
    m_StepGeneration = store ? store->GetGeneration() : 0;
    StartStepTimer();
}

void CItemList::StartStepTimer()
{
    if (!m_StepTimer)
        m_StepTimer.reset(new StepTimer(this));
    // The timer fires once, after a millisecond, so the next step runs from the event loop and the
    // window can handle input and painting in between.
    m_StepTimer->StartOnce(1);
}

void CItemList::DropStepBuild()
{
    if (m_StepTimer)
        m_StepTimer->Stop();
    m_StepBuilding = false;
    ForgetStepBuild();
}

// True says that the build is complete, false asks ContinueBuild for another step. There is
// nothing to do at this level.
bool CItemList::RunSteps(long long)
{
    return true;
}

void CItemList::FreeInSteps()
{
    // Freeing shares the timer with building, and ContinueBuild finishes it before it goes on with
    // a build.
    m_Freeing = true;
    StartStepTimer();
}

bool CItemList::FreeLeftovers(long long)
{
    return true;
}

// Creates and measures a row with no effect on the window, so it can run while other rows are
// still shown. The window is taken from the row and its separator and given back to both at the
// end.
void CItemList::CreateRowApart(CItemGroupItem* row) const
{
    // Without the window, the row's items leave its substitutes alone.
    row->SetWindow(nullptr);
    if (CItem* separator = row->GetSeparator())
        separator->SetWindow(nullptr);
    row->Create(false);
    row->CalculateWidth();
    row->CalculateHeight();
    row->SetWindow(m_Window);
    if (CItem* separator = row->GetSeparator())
        separator->SetWindow(m_Window);
}

bool CItemList::StepUsedUp(size_t done, size_t least, long long deadline)
{
    // A step does a minimum of work whatever the clock says, so a slow machine still gets forward.
    // With a minimum of 16, the clock is not read before the sixteenth row is done.
    return done >= least && deadline != LLONG_MAX && CClock::SteadyMillis() >= deadline;
}

bool CItemList::RowSet::FreeSome(long long deadline)
{
    // The progress and the other vectors are reset only after DeleteSome reports that it is
    // through with the rows.
    if (!DeleteSome(m_Rows, deadline))
        return false;
    Clear();
    return true;
}

// Does one portion of work for the timer. It starts the timer again while something is left, and
// otherwise ends by asking for a layout or by doing nothing.
void CItemList::ContinueBuild()
{
    if (m_Freeing)
    {
        if (!FreeLeftovers(StepDeadline(true)))
        {
            StartStepTimer();
            return;
        }
        m_Freeing = false;
    }
    if (!m_StepBuilding)
        return;
    CCalendarManager* store = GetStore();
    if (m_StepStore != store || (store && store->GetGeneration() != m_StepGeneration))
    {
        // The store changed: the build may point at items it has freed, and
        // the layout begins the build again.
        DropStepBuild();
        if (m_Window)
            m_Window->RequestLayout();
        return;
    }
    // The generation was checked just before, so the step can use the component pointers gathered
    // by earlier steps.
    if (!RunSteps(StepDeadline(true)))
    {
        StartStepTimer();
        return;
    }
    // Complete: the next layout shows the result. A build that ends with
    // the rows shown asks for nothing.
    if (m_StepBuilding && m_Window)
        m_Window->RequestLayout();
}

void CItemList::BuildLooks::Clear()
{
    // The looks own their records, which have to be deleted before the map forgets them.
    for (auto& look : m_Looks)
        CAppearanceContainer::DeleteItems(look.second);
    m_Looks.clear();
}

void CItemList::RowSet::Clear()
{
    // The positions of comparing, fitting and creating go back to the start along with the rows,
    // so that the set can be filled by another build.
    m_Created = false;
    m_NextCompare = 0;
    m_Compared = false;
    m_NextFit = 0;
    m_NextCreate = 0;
    m_WithItems.clear();
    m_Substitutes.clear();
    m_LastDate = wxDateTime();
    for (CItemGroupItem* row : m_Rows)
        delete row;
    m_Rows.clear();
    m_Components.clear();
    m_Occurrences.clear();
}

void CItemList::SwapRows(RowSet& set)
{
    // Only the three row vectors change hands. The set's created flag and substitutes are left for
    // TakeRows to deal with.
    std::swap(m_Rows, set.m_Rows);
    std::swap(m_Components, set.m_Components);
    std::swap(m_Occurrences, set.m_Occurrences);
}

bool CItemList::FitRowsAhead(RowSet& set, size_t& next, long long deadline) const
{
    // The width is unknown before the first layout, and with a fit width it depends on the rows
    // themselves. In both cases the set counts as done and the texts are left to the layout.
    if (m_FittedWidth < 0 || m_FitWidth != -1)
    {
        next = set.m_Rows.size();
        return true;
    }
    size_t fitted = 0;
    while (next < set.m_Rows.size())
    {
        if (StepUsedUp(fitted, 16, deadline))
            return false;
        fitted++;
        set.m_Rows[next++]->FitAhead(m_FittedWidth);
    }
    return true;
}

// The return value tells whether the comparison is over, and same tells what it found. A different
// number of rows or the first changed row ends it at once, while a used-up step returns false and
// m_NextCompare keeps the place.
bool CItemList::CompareRows(RowSet& set, long long deadline, bool& same) const
{
    same = false;
    if (set.m_Rows.size() != m_Rows.size())
        return true;
    size_t compared = 0;
    for (; set.m_NextCompare < m_Rows.size(); set.m_NextCompare++)
    {
        if (StepUsedUp(compared, 64, deadline))
            return false;
        compared++;
        if (!SameRow(m_Rows[set.m_NextCompare], set.m_Rows[set.m_NextCompare]))
            return true;
    }
    same = true;
    return true;
}

// Takes a set through comparing, fitting and creating, each of which can stop at the deadline and
// go on in a later call. If the rows equal those shown, the answer is ROWS_APART_SHOWN and the
// costlier fitting and creating are skipped.
CItemList::RowsApartState CItemList::FinishRowsApart(RowSet& set, long long deadline) const
{
    if (!set.m_Compared)
    {
        bool same = false;
        if (!CompareRows(set, deadline, same))
            return ROWS_APART_WORKING;
        // Noted so that later steps do not compare again after a difference has been found.
        set.m_Compared = true;
        if (same)
            return ROWS_APART_SHOWN;
    }
    if (!FitRowsAhead(set, set.m_NextFit, deadline))
        return ROWS_APART_WORKING;
    bool created = false;
    CreateRowsAhead(set, set.m_NextCreate, deadline, created);
    return created ? ROWS_APART_READY : ROWS_APART_WORKING;
}

bool CItemList::SameRow(const CItemGroupItem* shown, const CItemGroupItem* made)
{
    // Rows with items of their own other than a link button, or with a
    // picture, count as changed; separators compare by their look.
    if (shown->HasOwnItems() || made->HasOwnItems() || shown->GetImage().IsOk() || made->GetImage().IsOk())
        return false;
    // Both rows have to be separators here; a separator against a text row counts as a change.
    if (shown->GetSeparator() || made->GetSeparator())
        return shown->GetSeparator() && made->GetSeparator() &&
               SameLook(shown->GetAppearances(), made->GetAppearances());
    // Everything that shows or identifies the row is compared. The dates themselves are compared
    // only when both are valid.
    if (shown->GetGroupIndex() != made->GetGroupIndex() || shown->GetKey() != made->GetKey() ||
        shown->GetText() != made->GetText() || shown->GetID() != made->GetID() ||
        shown->IsFullText() != made->IsFullText() || shown->GetIndentLevel() != made->GetIndentLevel() ||
        shown->GetLinkButtonWidth() != made->GetLinkButtonWidth() || shown->GetLinkUrl() != made->GetLinkUrl() ||
        shown->GetDate().IsValid() != made->GetDate().IsValid() ||
        (shown->GetDate().IsValid() && !(shown->GetDate() == made->GetDate())) ||
        !(shown->GetData() == made->GetData()) || !SameLook(shown->GetAppearances(), made->GetAppearances()))
        return false;
    return true;
}

// ---- texts of times and days ----

wxString CItemList::FormatSettingsKey()
{
    const CConfig* config = GetCoreConfig();
    if (!config)
        return wxString();
    // Line breaks keep the texts apart, so that "a" and "bc" do not give the same key as "ab" and
    // "c".
    wxString key = config->m_TimeFormat.m_Value + "\n" + config->m_DateFormat.m_Value + "\n" +
                   config->m_AddYearsCategoryList.m_Value + "\n";
    AppendNumber(key, config->m_VisualCategoryMode.m_Value);
    AppendNumber(key, config->m_AddYearsForCategories.m_Value);
    key += config->m_UseTodayAndTomorrow.m_Value ? '1' : '0';
    key += config->m_DisableTextFormatting.Get(wxEmptyString, wxEmptyString) ? '1' : '0';
    return key;
}

std::unordered_map<int, wxString>* CItemList::Texts(FormattedTexts& texts, const wxString& format,
                                                   const wxString& codes)
{
    // The state in m_Coarse is -1 when the format has yet to be examined, 1 when its texts can be
    // kept and 0 when they cannot. A new format empties the map, because its texts were made with
    // the old one.
    if (texts.m_Coarse < 0 || format != texts.m_Format)
    {
        texts.m_Format = format;
        texts.m_Texts.clear();
        texts.m_Coarse = 1;
        // Texts can be kept only if each code of the format depends on nothing beyond the map's
        // key. For times, "%H:%M" passes, but "%H:%M %d" does not, since the same time reads
        // differently on another day. A percent sign at the very end fails as well.
        for (size_t i = 0; i < format.length(); i++)
        {
            if (format[i] != '%')
                continue;
            // The flag "#" may stand between the percent sign and the code, as in "%#H", and is
            // stepped over.
            if (i + 1 < format.length() && format[i + 1] == '#')
                i++;
            if (i + 1 >= format.length() || codes.Find(format[i + 1]) == wxNOT_FOUND)
            {
                texts.m_Coarse = 0;
                break;
            }
            i++;
        }
    }
    return texts.m_Coarse ? &texts.m_Texts : nullptr;
}

wxString CItemList::TimeText(const wxDateTime& time)
{
    // The codes of the time of day; the default format (an empty or
    // "Default" setting) is one of them.
    static const wxString c_TimeCodes = "HIMSpPRTrklXnt%";
    const CConfig* config = GetCoreConfig();
    std::unordered_map<int, wxString>* texts =
        Texts(m_TimeTexts, config ? config->m_TimeFormat.m_Value : wxString(), c_TimeCodes);
    if (!texts || !time.IsValid())
        return CUtil::FormatTime(time);
    const wxDateTime::Tm tm = time.GetTm();
    // The key is the second of the day: 13:05:09 gives (13 * 60 + 5) * 60 + 9 = 47109. Equal times
    // on different days share one text.
    const int second = (tm.hour * 60 + tm.min) * 60 + tm.sec;
    const auto found = texts->find(second);
    if (found != texts->end())
        return found->second;
    return texts->emplace(second, CUtil::FormatTime(time)).first->second;
}

wxString CItemList::DayText(const wxDateTime& date, bool relative)
{
    // The codes of the day; the default format is one of them.
    static const wxString c_DayCodes = "aAbBCdDeFgGhjmnuUVwWxyYt%";
    const CConfig* config = GetCoreConfig();
    // Texts with relative names are kept apart from plain ones, as the same day reads differently
    // in the two.
    FormattedTexts& kept = m_DayTexts[relative ? 1 : 0];
    // Relative names ("today") change with the day.
    const wxDateTime today = CClock::Today();
    if (!kept.m_Today.IsValid() || !(kept.m_Today == today))
    {
        kept.m_Today = today;
        // The value -1 makes Texts empty the map and examine the format again.
        kept.m_Coarse = -1;
    }
    std::unordered_map<int, wxString>* texts =
        Texts(kept, config ? config->m_DateFormat.m_Value : wxString(), c_DayCodes);
    if (!texts || !date.IsValid())
        return CUtil::FormatDate(date, relative);
    const wxDateTime::Tm tm = date.GetTm();
    // Counting each month as 31 days gives every date a number of its own, with some numbers left
    // unused. Months count from 0, so 2 March 2024 gives (2024 * 12 + 2) * 31 + 2 = 752992.
    const int day = (tm.year * 12 + tm.mon) * 31 + tm.mday;
    const auto found = texts->find(day);
    if (found != texts->end())
        return found->second;
    return texts->emplace(day, CUtil::FormatDate(date, relative)).first->second;
}

// ---- rows ----

bool CItemList::RowsHold(const StoreChanges& changes) const
{
    // Null entries are passed over: those rows have no component, or ClearEvents has taken it
    // away.
    for (const CalendarComponent* component : m_Components)
        if (component && changes.Touches(component))
            return true;
    return false;
}

// Rows' components should be read through this method and not straight from the vector, since the
// pointers are good only for the generation they were gathered in. An index past the end or a
// missing store gives null.
CalendarComponent* CItemList::GetRowComponent(size_t row)
{
    if (row >= m_Components.size())
        return nullptr;
    CCalendarManager* store = GetStore();
    if (store && store->GetGeneration() != m_Generation)
    {
        // The store dropped or replaced items since the build: the pointers
        // may be gone. Gather them again by the rows' UIDs.
        for (size_t i = 0; i < m_Components.size() && i < m_Rows.size(); i++)
            if (m_Components[i])
                m_Components[i] = m_Rows[i]->GetKey().empty() ? nullptr : store->GetComponent(m_Rows[i]->GetKey());
        // With the new generation noted, the lookup runs once per change of the store and not on
        // each call.
        m_Generation = store->GetGeneration();
    }
    if (!store)
        return nullptr;
    return m_Components[row];
}

// The component is looked up by the row's UID, so it is current even if the store changed after
// the build. The date is left untouched when no row is hit, and where text areas overlap the last
// row counts.
CalendarComponent* CItemList::HitTest(const wxPoint& point, wxDateTime& date)
{
    CalendarComponent* component = nullptr;
    CCalendarManager* store = GetStore();
    for (CItemGroupItem* row : m_Rows)
    {
        ShiftedRow shifted(row, m_Rect.GetPosition());
        if (!row->GetTextRect().Contains(point))
            continue;
        component = store && !row->GetKey().empty() ? store->GetComponent(row->GetKey()) : nullptr;
        date = row->GetDate();
    }
    return component;
}

CItemGroupItem* CItemList::HitTest(const wxPoint& point)
{
    for (CItemGroupItem* row : m_Rows)
    {
        // The shift ends when the method returns, so the caller gets the row with its rectangle
        // relative to the list again.
        ShiftedRow shifted(row, m_Rect.GetPosition());
        if (row->GetTextRect().Contains(point))
            return row;
    }
    return nullptr;
}

CItemGroupItem* CItemList::FirstIconHitTest(const wxPoint& point)
{
    for (CItemGroupItem* row : m_Rows)
    {
        ShiftedRow shifted(row, m_Rect.GetPosition());
        // The icons are read while the row is shifted, to match the point's window coordinates.
        // Only the first icon counts.
        const std::vector<CItemGroupItem::Icon> icons = row->GetIcons();
        if (!icons.empty() && icons.front().rect.Contains(point))
            return row;
    }
    return nullptr;
}

void CItemList::AddTooltips()
{
    IItemServices* services = GetItemServices();
    if (!services)
        return;
    for (size_t i = 0; i < m_Rows.size(); i++)
    {
        // This call also renews outdated entries, so the pointer that goes into the occurrence
        // below belongs to the present store.
        CalendarComponent* component = GetRowComponent(i);
        if (!component || !services->HasTooltipWindow())
            continue;
        CItemGroupItem* row = m_Rows[i];
        ShiftedRow shifted(row, m_Rect.GetPosition());
        // A row of one occurrence of several shows that occurrence's times.
        const CDayOccurrenceArray occurrence{DayOccurrence{component, m_Occurrences[i], 0}};
        if (TooltipClient* client =
                services->CreateOccurrenceTooltip(occurrence, m_Window, row->GetTextRect(), row->GetDate()))
            m_Tooltips.push_back(client);
    }
}

void CItemList::AddStandardTooltip()
{
    // A row adds the tooltips of its items, and has none of its own.
    for (size_t i : m_RowsWithItems)
    {
        // The indices rise, so the first one past the end means that the rest are too. This
        // happens when the list has fewer rows than at their creation.
        if (i >= m_Rows.size())
            break;
        CItemGroupItem* row = m_Rows[i];
        ShiftedRow shifted(row, m_Rect.GetPosition());
        row->AddStandardTooltip();
    }
}

void CItemList::SetWindow(IItemWindow* window)
{
    // Rows, templates and separator each hold the window themselves and all have to be told. Rows
    // waiting for reuse get theirs from AddGroupItem.
    Revise();
    CItem::SetWindow(window);
    for (CItemGroupItem* row : m_Rows)
        row->SetWindow(window);
    for (CItemGroupItem* row : m_Templates)
        if (row)
            row->SetWindow(window);
    if (m_Separator)
        m_Separator->SetWindow(window);
}

CItem* CItemList::FindID(const wxString& id)
{
    // An id with a number after its last dot is meant for a row: "Time.3" asks the row at index 3,
    // the fourth, for "Time". A number in range settles the answer, even if that is null. Any
    // other id can only be the list's own.
    const int dot = id.Find('.', true);
    if (dot != wxNOT_FOUND)
    {
        const long n = CUtil::ToLong(id.Mid(dot + 1), -1);
        if (n >= 0 && n < static_cast<long>(m_Rows.size()))
        {
            CItem* found = m_Rows[n]->FindID(id.Left(dot));
            if (found)
                Revise();
            return found;
        }
    }
    return id == m_ID ? this : nullptr;
}

void CItemList::ClearEvents(const wxString& calendarName)
{
    Revise();
    // Entries become null rather than being removed, so that they stay
    // aligned with the rows until the next build.
    for (size_t i = m_Components.size(); i-- > 0;)
    {
        // Clearing everything needs only the entries and does not follow the pointers. For one
        // calendar the component itself has to be read, so the pointer is renewed first if the
        // store has changed.
        CalendarComponent* component = calendarName.empty() ? m_Components[i] : GetRowComponent(i);
        if (!component)
            continue;
        if (calendarName.empty() || OnlyInCalendar(component, calendarName))
            m_Components[i] = nullptr;
    }
    m_LastClearTime = CClock::Now();
}

bool CItemList::OnlyInCalendar(const CalendarComponent* component, const wxString& calendarName)
{
    // An item that is also in another calendar does not count. One without calendars does, because
    // the loop then finds nothing against it.
    for (const CCalendarHandler* calendar : component->m_Calendars)
        if (!calendar || calendar->m_Name != calendarName)
            return false;
    return true;
}

wxString CItemList::CalendarNames(const CalendarComponent* component)
{
    wxString names;
    for (const CCalendarHandler* calendar : component->m_Calendars)
    {
        if (!calendar)
            continue;
        // Null calendars are skipped before this, so the comma stands only between names: "Home,
        // Work".
        if (!names.empty())
            names += ", ";
        names += calendar->m_Name;
    }
    return names;
}

void CItemList::LogRows(const wxString& className, const wxString& kind, size_t entries) const
{
    // Tested first, so that the rows are not walked when debug messages are off.
    if (!(CLog::c_Mask & LOG_DEBUG))
        return;
    CLog::DebugArgs(L"%s::Create(%s)", className.wc_str(), m_ID.wc_str());
    for (const CItemGroupItem* row : m_Rows)
    {
        if (!row->GetKey().empty())
            CLog::DebugArgs(L"    ID: %s (%s)", row->GetKey().wc_str(), row->GetText().Left(16).wc_str());
        else if (!row->GetText().empty())
            CLog::DebugArgs(L"  %s", row->GetText().wc_str());
    }
    CLog::DebugArgs(L"Created %s list with %i items in the array", kind.wc_str(), static_cast<int>(entries));
}

// ---- properties ----

int CItemList::FindGroup(const ListGroupPrefix* prefixes, size_t count, const wxString& name, wxString& rest)
{
    // The first match wins, so a longer prefix has to stand in the table before a shorter one it
    // begins with. For the prefix "event." the name "Event.Font" leaves "Font" in rest. Without a
    // match rest stays as it was.
    for (size_t i = 0; i < count; i++)
    {
        const wxString prefix(prefixes[i].prefix);
        if (name.Left(prefix.length()).CmpNoCase(prefix) == 0)
        {
            rest = name.Mid(prefix.length());
            return prefixes[i].group;
        }
    }
    return -1;
}

void CItemList::Set(const wxString& name, const wxString& value)
{
    Revise();
    // The padding belongs to the list itself, and other names with this prefix go to the image
    // without the prefix. If there is no image, the base class gets the full name.
    if (name.Left(c_SeparatorPrefix.length()).CmpNoCase(c_SeparatorPrefix) == 0)
    {
        const wxString rest = name.Mid(c_SeparatorPrefix.length());
        if (rest.CmpNoCase("padding") == 0)
        {
            m_SeparatorPadding = CUtil::ParseInts(value, ',');
            return;
        }
        if (m_Separator)
        {
            m_Separator->Set(rest, value);
            return;
        }
    }
    CItem::Set(name, value);
}

wxString CItemList::Get(const wxString& name)
{
    // Follows the same order as Set, so a name is read from where it was written.
    if (name.Left(c_SeparatorPrefix.length()).CmpNoCase(c_SeparatorPrefix) == 0)
    {
        const wxString rest = name.Mid(c_SeparatorPrefix.length());
        if (rest.CmpNoCase("padding") == 0)
            return CUtil::CreateInts(m_SeparatorPadding);
        if (m_Separator)
            return m_Separator->Get(rest);
    }
    return CItem::Get(name);
}
