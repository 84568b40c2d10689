// What one day cell of the month calendar shows: its appearance records are
// chosen and queued per cell, then drawn layer by layer over all cells, so
// that the icons of one day and layer flow side by side.

#include "ItemCalendar.h"

#include "CalendarManager.h"
#include "Clock.h"
#include "ElementBitmap.h"
#include "ElementTextable.h"
#include "ItemGeometry.h"
#include "ItemScheduleEvent.h"
#include "ItemTime.h"
#include "Log.h"
#include "Skin.h"

#include <algorithm>

namespace
{
// Compares year, month and day one by one, so a time of day in the date does not matter.
bool IsToday(const wxDateTime& date)
{
    const wxDateTime today = CClock::Today();
    return date.GetYear() == today.GetYear() && date.GetMonth() == today.GetMonth() &&
           date.GetDay() == today.GetDay();
}

// False for an empty array as well as for one of zeros; DrawDay then leaves the cell margins of
// the records alone.
bool AnyNonZero(const wxArrayInt& values)
{
    for (int value : values)
        if (value != 0)
            return true;
    return false;
}

// A over B for the target; both inputs are deleted.
CAppearanceItemArray CombineAndDelete(CAppearanceItemArray& a, CAppearanceItemArray& b, int target)
{
    // The result is built before the inputs are deleted, and it holds records of its own. That
    // lets a caller pass a list and assign the result back to the same variable, as DrawDay does
    // with its running lists.
    CAppearanceItemArray result = CAppearanceContainer::CombineAppearances(&a, &b, target);
    CAppearanceContainer::DeleteItems(a);
    CAppearanceContainer::DeleteItems(b);
    return result;
}
} // namespace

// Draws one record and returns the area it covered, or an empty rectangle when nothing could be
// drawn. textRect is the place worked out by the flow, cellRect the whole cell less its margins.
wxRect CItemCalendar::DrawItem(const wxString& text, int frame, wxBitmap& target, AppearanceItem* appearance,
                               const wxRect& textRect, const wxRect& cellRect)
{
    if (!appearance || !m_Skin)
        return wxRect();
    CElement* element = m_Skin->GetElement(appearance->element);
    if (!element)
    {
        CLog::MessageArgs(L"CItemCalendar::DrawItem(): Unable to find the element \"%s\"",
                          appearance->element.wc_str());
        return wxRect();
    }
    // Text elements are tried first; only what does not draw text goes on to the bitmap branch.
    if (IElementTextable* textable = dynamic_cast<IElementTextable*>(element))
        return textable->DrawText(m_Skin, text, target, textRect, appearance, LINK_NONE, false);
    if (CElementBitmap* bitmapElement = dynamic_cast<CElementBitmap*>(element))
    {
        // A bitmap element without the wanted frame falls back to frame 0, so an element with a
        // single picture works for every day.
        wxBitmap* bitmap = bitmapElement->GetBitmap(bitmapElement->HasBitmap(frame) ? frame : 0);
        if (!bitmap || !bitmap->IsOk())
            return wxRect();
        // A scaled bitmap is fitted to the cell and ignores textRect, so its place in the flow has
        // no effect on it.
        if (appearance->scaling != SCALING_NONE)
            return CItem::DrawBitmap(bitmap, appearance->align, appearance->scaling, appearance->margins, target,
                                     cellRect, 0);
        return CItem::DrawBitmap(target, *bitmap, appearance->align, textRect, bitmap->GetSize(), false);
    }
    CLog::MessageArgs(L"CItemCalendar::DrawItem(): Unsupported element \"%s\"", appearance->element.wc_str());
    return wxRect();
}

wxRect CItemCalendar::DrawItems(const wxString& text, int frame, wxBitmap& target, const CAppearanceItemArray& list,
                                const wxRect& rect)
{
    // Combining with no second list gives a list of this function's own, which is why it has to be
    // deleted after drawing while the caller's list stays untouched.
    CAppearanceItemArray combined = CAppearanceContainer::CombineAppearances(&list, nullptr, TARGET_ALL);
    wxRect drawn;
    for (AppearanceItem* appearance : combined)
        JoinRect(drawn, DrawItem(text, frame, target, appearance, rect, rect));
    CAppearanceContainer::DeleteItems(combined);
    return drawn;
}

// Fills looks so that looks[i] belongs to components[i]. The pointers lead into m_DayCategories,
// which keeps the records: they must not be deleted through looks, nor used after
// ForgetDayCategories(). The caller has to make sure that m_Skin is set.
void CItemCalendar::DayCategories(const CComponentArray& components, const wxString& windowId,
                                  std::vector<const CAppearanceItemArray*>& looks)
{
    looks.assign(components.size(), nullptr);
    // Indexes of the components without a cached look. They are gathered first so that the loop
    // below knows which items come next and can ask for them early.
    std::vector<size_t> fresh;
    for (size_t i = 0; i < components.size(); i++)
    {
        auto found = m_DayCategories.find(components[i]);
        if (found != m_DayCategories.end())
            looks[i] = &found->second;
        else
            fresh.push_back(i);
    }
    // A look reads the item's categories from its property list, which is
    // mostly not in the cache: the lists of some items ahead are asked for
    // while one is read.
    const size_t ahead = 4;
    for (size_t n = 0; n < fresh.size(); n++)
    {
        // With six new items, reading number 0 asks for number 4 and reading number 1 for number
        // 5; from number 2 on there is nothing left to ask for.
        if (n + ahead < fresh.size())
            CCalendarManager::PrefetchItem(components[fresh[n + ahead]]->m_Component);
        const CalendarComponent* component = components[fresh[n]];
        // Searched again because a component that stands twice in the list was marked as new both
        // times. Without this its look would be created a second time before emplace finds the key
        // taken.
        auto found = m_DayCategories.find(component);
        if (found == m_DayCategories.end())
            found = m_DayCategories
                        .emplace(component, m_Skin->GetCategoryAppearances().CreateCategoryAppearance(
                                                component, TARGET_CALENDAR_DAYS, windowId))
                        .first;
        looks[fresh[n]] = &found->second;
    }
}

// Without a skin the count is 0, so PrepareLooks() can compare it without checking for a skin
// first.
unsigned long long CItemCalendar::CategoriesChangeCount() const
{
    return m_Skin ? m_Skin->GetCategoryAppearances().GetChangeCount() : 0;
}

// Fills the cache of category looks ahead of drawing, in steps: each call goes on at day
// m_LooksNextDay of the grid and stops near the given time. m_LooksReady is set once the last day
// is done, or at once when no categories are to be shown.
void CItemCalendar::PrepareLooks(std::chrono::steady_clock::time_point until)
{
    // Categories read again meanwhile: the days so far start again.
    if (m_LooksCategories != CategoriesChangeCount())
    {
        // The cached looks were made from the old categories, so they go, and the day counter
        // returns to the first drawn day.
        ForgetDayCategories();
        m_LooksNextDay = 0;
        m_LooksCategories = CategoriesChangeCount();
    }
    if (m_IgnoreCategories || !m_Skin)
    {
        m_LooksRunning = false;
        m_LooksReady = true;
        return;
    }
    const wxString windowId = WindowId();
    const int days = GridRows() * 7;
    wxDateTime day = GetFirstDrawnDate();
    CUtil::AddDays(day, m_LooksNextDay);
    std::vector<const CAppearanceItemArray*> looks;
    // A step ends before a day as long as the longest day so far would take
    // it past the time.
    auto longest = std::chrono::steady_clock::duration::zero();
    auto now = std::chrono::steady_clock::now();
    // The test stands at the end so that a call handles at least one day even if its time is
    // already over; otherwise the preparation might never finish. With 10 ms left and a longest
    // day of 12 ms the loop stops, with 15 ms left it takes another day.
    do
    {
        const CComponentArray components = GetComponentsForDay(day);
        if (!components.empty())
            DayCategories(components, windowId, looks);
        CUtil::AddDays(day, 1);
        m_LooksNextDay++;
        const auto before = now;
        now = std::chrono::steady_clock::now();
        longest = std::max(longest, now - before);
    } while (m_LooksNextDay < days && now < until && until - now > longest);
    if (m_LooksNextDay >= days)
    {
        m_LooksRunning = false;
        m_LooksReady = true;
    }
}

// The map holds plain pointers, so clearing it alone would leak the records. Its entries are found
// by component pointer: one that outlived its component could be matched to another item at the
// same address.
void CItemCalendar::ForgetDayCategories()
{
    for (auto& entry : m_DayCategories)
        CAppearanceContainer::DeleteItems(entry.second);
    m_DayCategories.clear();
}

// Prepares one cell. The template items are drawn right away, while the appearance records are
// only queued in m_Drawables; DrawAllDays() has to follow to draw them, and they end up above the
// template items.
void CItemCalendar::DrawDay(const wxDateTime& date, const wxDateTime& displayDate, wxBitmap& target,
                            const wxRect& cell)
{
    const int day = date.GetDay();
    const wxString text = wxString::Format("%i", day);

    // Months alternate between the in-month and the outside groups, so the
    // cells two months away count as in the month.
    const bool inMonth = (static_cast<int>(date.GetMonth()) % 2) == (static_cast<int>(displayDate.GetMonth()) % 2);
    const bool weekend = CUtil::IsWeekend(date);
    int baseGroup;
    // The weekend groups are used only if they have records; otherwise a weekend looks like any
    // other day of its side, in or outside the month.
    if (inMonth)
        baseGroup = weekend && m_Appearances.HasAppearance(CALENDAR_WEEKENDS) ? CALENDAR_WEEKENDS : CALENDAR_DAYS;
    else
        baseGroup =
            weekend && m_Appearances.HasAppearance(CALENDAR_EXWEEKENDS) ? CALENDAR_EXWEEKENDS : CALENDAR_EXDAYS;
    const CAppearanceItemArray base = m_Appearances.GetAppearances(baseGroup);

    const bool today = IsToday(date);
    int eventGroup;
    // The group for outside days goes before the one for today: if it has records, today's cell
    // outside the month uses it as well.
    if (!inMonth && m_Appearances.HasAppearance(CALENDAR_EXEVENTS))
        eventGroup = CALENDAR_EXEVENTS;
    else
        eventGroup = today && m_Appearances.HasAppearance(CALENDAR_TODAYEVENTS) ? CALENDAR_TODAYEVENTS
                                                                                : CALENDAR_EVENTS;
    const CAppearanceItemArray events = m_Appearances.GetAppearances(eventGroup);
    if (m_Separate)
    {
        // No event record may be dropped or replaced by the priority rule.
        for (AppearanceItem* appearance : events)
            appearance->showalways = 1;
    }

    const CAppearanceItemArray todayList =
        today ? m_Appearances.GetAppearances(CALENDAR_TODAY) : CAppearanceItemArray();
    // Today's cell takes its template items from the today group alone, whereas its records are
    // those of the base group and the today group together.
    const int templateGroup = today ? CALENDAR_TODAY : baseGroup;
    CAppearanceItemArray cellList = CAppearanceContainer::CombineAppearances(&base, &todayList, TARGET_ALL);

    const CComponentArray components = GetComponentsForDay(date);
    if (!components.empty())
    {
        CAppearanceItemArray accumulated;
        // Stays true only if each item of the day has category records and all of these ask to
        // leave out the default event look.
        bool everyIgnoresDefault = true;
        const wxString windowId = WindowId();
        const bool withCategories = !m_IgnoreCategories && m_Skin;
        std::vector<const CAppearanceItemArray*> looks;
        if (withCategories)
            DayCategories(components, windowId, looks);
        for (size_t i = 0; i < components.size(); i++)
        {
            CalendarComponent* component = components[i];
            if (CLog::c_Mask & LOG_DEBUG)
                CLog::DebugArgs(L"    Day: %i ID: %s (%s)", day, CUtil::GetGUID(component->m_Component).wc_str(),
                                CUtil::GetBriefText(component->m_Component, false, true).Left(16).wc_str());
            // A copy: the records are combined and deleted below.
            CAppearanceItemArray categories;
            if (withCategories)
                for (const AppearanceItem* item : *looks[i])
                    categories.push_back(new AppearanceItem(*item));
            // An item without category records needs the default look, and so does one with a
            // single record that does not suppress it.
            bool needsDefault = categories.empty();
            for (AppearanceItem* appearance : categories)
                if (appearance->ignoredefault == 0)
                    needsDefault = true;
            if (needsDefault)
                everyIgnoresDefault = false;
            // In separate mode the event records are added for each item that needs them;
            // otherwise they are added once for the whole day after the loop.
            if (m_Separate && needsDefault)
            {
                CAppearanceItemArray withEvents =
                    CAppearanceContainer::CombineAppearances(&categories, &events, TARGET_ALL);
                CAppearanceContainer::DeleteItems(categories);
                categories = withEvents;
            }
            // The later component comes first: on equal priority its record
            // wins on the layer.
            accumulated = CombineAndDelete(categories, accumulated, TARGET_CALENDAR_DAYS);
        }
        // One item that needs the default look is enough to bring in the event records. Of two
        // items, one with a suppressing category and one with no category, the second has them
        // added.
        if (!m_Separate && !(!accumulated.empty() && everyIgnoresDefault))
        {
            CAppearanceItemArray withEvents =
                CAppearanceContainer::CombineAppearances(&accumulated, &events, TARGET_ALL);
            CAppearanceContainer::DeleteItems(accumulated);
            accumulated = withEvents;
        }
        // Done before the merge with cellList, so the margins apply to what the events brought in
        // and the day's own records keep theirs.
        if (AnyNonZero(m_EventsMargins))
        {
            for (AppearanceItem* appearance : accumulated)
                appearance->cellmargins = m_EventsMargins;
        }
        cellList = CombineAndDelete(cellList, accumulated, TARGET_ALL);
    }

    // The same template items serve every cell of their group, so date, size and position are set
    // anew for each day. The position is worked out relative to the cell and then moved to the
    // cell's place on the target.
    if (CItemArray* templates = GetItems(static_cast<eCalendarItems>(templateGroup)))
    {
        for (CItem* item : *templates)
        {
            if (CItemTime* clock = dynamic_cast<CItemTime*>(item))
                clock->SetDate(date);
            item->Create(false);
            item->CalculateWidth();
            item->CalculateHeight();
            item->CalculateX(cell.width, nullptr);
            item->CalculateY(cell.height, nullptr);
            item->Initialize(cell.GetSize());
            item->Translate(cell.GetPosition());
            item->Draw(target);
        }
    }

    // The key joins day and layer. The day of the year is at most 366 and so stays below the
    // layer, which starts at bit 16: day 60 on layer 2 gives 60 + 131072 = 131132.
    const int flowDay = date.GetDayOfYear();
    // The records now belong to the queued entries, which is why cellList is not deleted here.
    for (AppearanceItem* appearance : cellList)
        m_Drawables.push_back(new DrawableCalendarItem(text, day, appearance, cell, flowDay + (appearance->layer << 16)));
}

// Lower layers come first and are thus painted under higher ones; within a layer a higher priority
// is painted later.
int CItemCalendar::SortByLayer(DrawableCalendarItem** a, DrawableCalendarItem** b)
{
    const AppearanceItem* first = (*a)->m_Appearance;
    const AppearanceItem* second = (*b)->m_Appearance;
    if (first->layer != second->layer)
        return first->layer - second->layer;
    return first->priority - second->priority;
}

// Works on the whole queue in order: sort, drop entries by the combine setting, place the rest in
// the flow, draw, and empty the queue. Returns the area covered by the queued records; the event
// boxes drawn at the end are not part of it.
wxRect CItemCalendar::DrawAllDays(wxBitmap& target, bool sample)
{
    // The sort must be stable: entries equal in layer and priority keep the order in which they
    // were queued, which decides who comes first in the flow and who is kept when combining.
    std::stable_sort(m_Drawables.begin(), m_Drawables.end(),
                     [](DrawableCalendarItem* a, DrawableCalendarItem* b) { return SortByLayer(&a, &b) < 0; });

    // Removes the record but leaves the entry in place, so the indexes of the running loops stay
    // valid. The later loops skip entries without a record.
    auto drop = [](DrawableCalendarItem* entry)
    {
        delete entry->m_Appearance;
        entry->m_Appearance = nullptr;
    };
    const int combine = sample ? 0 : WindowInt(&CConfig::m_CombineCalendarIcons, 0);
    if (combine == 1)
    {
        // Setting 1 shows each element once per day and layer. The first in sort order stays,
        // which is the one with the lowest priority.
        for (size_t i = 0; i < m_Drawables.size(); i++)
        {
            const AppearanceItem* kept = m_Drawables[i]->m_Appearance;
            if (!kept)
                continue;
            for (size_t j = i + 1; j < m_Drawables.size(); j++)
            {
                DrawableCalendarItem* other = m_Drawables[j];
                if (other->m_Appearance && other->m_FlowKey == m_Drawables[i]->m_FlowKey &&
                    other->m_Appearance->layer == kept->layer && other->m_Appearance->element == kept->element)
                    drop(other);
            }
        }
    }
    else if (combine == 2)
    {
        // Setting 2 leaves one entry per day and layer, the one with the highest priority. With
        // priorities 1, 3, 3 the first entry drops nothing, and the second drops both the 1 and
        // the other 3.
        for (size_t i = 0; i < m_Drawables.size(); i++)
        {
            const AppearanceItem* kept = m_Drawables[i]->m_Appearance;
            if (!kept)
                continue;
            if (CLog::c_Mask & LOG_DEBUG)
                CLog::DebugArgs(L"Priority: %s %i", kept->element.wc_str(), kept->priority);
            for (size_t j = 0; j < m_Drawables.size(); j++)
            {
                DrawableCalendarItem* other = m_Drawables[j];
                if (j == i || !other->m_Appearance || other->m_FlowKey != m_Drawables[i]->m_FlowKey ||
                    other->m_Appearance->layer != kept->layer || other->m_Appearance->priority > kept->priority)
                    continue;
                if (CLog::c_Mask & LOG_DEBUG)
                    CLog::DebugArgs(L"Priority: %s %i <> %s %i", kept->element.wc_str(), kept->priority,
                                    other->m_Appearance->element.wc_str(), other->m_Appearance->priority);
                drop(other);
            }
        }
    }
    else if (combine == 3)
    {
        // Setting 3 drops the records marked to show always, but only on layers above 0.
        for (DrawableCalendarItem* entry : m_Drawables)
            if (entry->m_Appearance && entry->m_Appearance->layer > 0 && entry->m_Appearance->showalways)
                drop(entry);
    }

    // Flow: the entries of one day and layer are placed side by side, a new
    // row when less than 80 % of an entry would fit.
    CCalendarIconRectMap blocks;
    // For each flow key, last holds x, y, width and height of the entry placed most recently,
    // while blocks holds in its fields 2 and 3 the width and height of the group so far.
    CCalendarIconRectMap last;
    for (DrawableCalendarItem* entry : m_Drawables)
    {
        AppearanceItem* appearance = entry->m_Appearance;
        if (!appearance)
            continue;
        const wxArrayInt& margins = appearance->cellmargins;
        const int availableWidth = entry->m_Cell.width - (margins.size() >= 4 ? margins[2] : 0);
        const int availableHeight = entry->m_Cell.height - (margins.size() >= 4 ? margins[3] : 0);
        const wxSize size = GetElementSize(m_Skin, appearance, entry->m_Text);
        const int w = size.GetWidth();
        const int h = size.GetHeight();
        int x = 0;
        int y = 0;
        std::array<int, 4> block{{0, 0, w, h}};
        CCalendarIconRectMap::iterator previous = last.find(entry->m_FlowKey);
        if (previous != last.end())
        {
            const std::array<int, 4>& l = previous->second;
            block = blocks[entry->m_FlowKey];
            // Neighbours overlap by one pixel. With entries 20 wide, no offset and 60 available,
            // the second needs 19 + 16 = 35 and goes to x 19, the third needs 38 + 16 = 54 and
            // goes to x 38. The fourth would need 57 + 16 = 73 and starts a new row.
            if (ValueAt(appearance->offset, 0) + (l[0] + l[2] - 1) + 0.8 * w <= availableWidth)
            {
                x = l[0] + l[2] - 1;
                y = l[1];
                block[2] += w;
            }
            else
            {
                x = 0;
                y = block[3] - 1;
                block[3] += h;
            }
        }
        // An entry moves the flow on only if its upper half fits into the height. Otherwise blocks
        // and last stay as they were, and the next entry is measured against the same predecessor.
        if (h / 2 + y + ValueAt(appearance->offset, 1) < availableHeight)
        {
            entry->m_FlowX = x;
            entry->m_FlowY = y;
            blocks[entry->m_FlowKey] = block;
            last[entry->m_FlowKey] = std::array<int, 4>{{x, y, w, h}};
        }
    }

    // Drawing needs a loop of its own: a group is aligned by its full size, which is known only
    // after its last entry has been placed.
    wxRect drawn;
    for (DrawableCalendarItem* entry : m_Drawables)
    {
        AppearanceItem* appearance = entry->m_Appearance;
        if (!appearance)
            continue;
        wxRect cell = entry->m_Cell;
        const wxArrayInt& margins = appearance->cellmargins;
        if (margins.size() >= 4)
        {
            // Fields 2 and 3 are the total taken off width and height, not the right and bottom
            // margin. Margins of 5, 5, 10, 10 leave 5 pixels free on each side.
            cell.x += margins[0];
            cell.y += margins[1];
            cell.width -= margins[2];
            cell.height -= margins[3];
        }
        CCalendarIconRectMap::const_iterator block = blocks.find(entry->m_FlowKey);
        const wxSize blockSize =
            block != blocks.end() ? wxSize(block->second[2], block->second[3]) : wxSize(0, 0);
        // The group is aligned as one block; each entry then adds its own offset and its place in
        // the flow to the common corner.
        const wxPoint corner = CItem::AlignCoords(appearance->align, cell, blockSize);
        const wxRect textRect(corner.x + ValueAt(appearance->offset, 0) + entry->m_FlowX,
                              corner.y + ValueAt(appearance->offset, 1) + entry->m_FlowY, blockSize.GetWidth(),
                              blockSize.GetHeight());
        JoinRect(drawn, DrawItem(entry->m_Text, entry->m_Frame, target, appearance, textRect, cell));
    }
    for (DrawableCalendarItem* entry : m_Drawables)
        delete entry;
    m_Drawables.clear();

    // Drawn last, so that the boxes lie above the icons and texts of all days.
    for (CItem* box : m_EventBoxes)
        box->Draw(target);
    return drawn;
}

// Draws a single cell with the look of one category. It uses the same queue as the month, so the
// queue has to be empty beforehand, or the waiting entries would be drawn onto the sample too.
void CItemCalendar::DrawSampleDay(wxBitmap* target, int dayNumber, const wxSize& size, const wxString& category)
{
    if (!target || !m_Skin)
        return;
    const wxString text = wxString::Format("%i", dayNumber);
    const CAppearanceItemArray days = m_Appearances.GetAppearances(CALENDAR_DAYS);
    const CAppearanceItemArray events = m_Appearances.GetAppearances(CALENDAR_EVENTS);
    CAppearanceContainer& registry = m_Skin->GetCategoryAppearances();
    CAppearanceItemArray all = registry.FindCategory(category);
    const CAppearanceItemArray categories =
        CAppearanceContainer::FilterForWindow(all, WindowId(), TARGET_CALENDAR_DAYS);

    CAppearanceItemArray list;
    // The first category record decides: if it suppresses the default look, the event records are
    // left out, otherwise the category is merged onto days and events.
    if (!categories.empty() && categories[0]->ignoredefault == 1)
        list = CAppearanceContainer::CombineAppearances(&days, &categories, TARGET_CALENDAR_DAYS);
    else
    {
        list = CAppearanceContainer::CombineAppearances(&days, &events, TARGET_CALENDAR_DAYS);
        if (!categories.empty())
        {
            CAppearanceItemArray withCategory =
                CAppearanceContainer::CombineAppearances(&list, &categories, TARGET_CALENDAR_DAYS);
            CAppearanceContainer::DeleteItems(list);
            list = withCategory;
        }
    }
    for (AppearanceItem* appearance : list)
    {
        // The sample ignores the offsets set in the skin. The records in list come from combining,
        // so the change does not reach those of m_Appearances.
        appearance->offset.clear();
        appearance->offset.Add(0);
        appearance->offset.Add(0);
        // The key is the day number without the layer, so all records of the sample flow as one
        // group.
        m_Drawables.push_back(
            new DrawableCalendarItem(text, dayNumber, appearance, wxRect(wxPoint(0, 0), size), dayNumber));
    }
    // As a sample, the setting for combining icons is not applied.
    DrawAllDays(*target, true);
}
