/*
 * Turns an event or task into a laid-out box and handles the mouse on it. A template item is
 * duplicated by MakeBox, which lays the copy out, gives it its appearance records and component,
 * and ends with CreateText. That composes the text and breaks it into fitted lines and links,
 * which Draw paints and the mouse handlers search. CreateText, Draw and link lookup share the
 * rectangle, margins and records, so changing one of these after the text is built calls for
 * building it again.
 */
#include "ItemScheduleEvent.h"

#include "CalendarComponent.h"
#include "CalendarManager.h"
#include "CommandIds.h"
#include "ContextMenu.h"
#include "ElementBitmap.h"
#include "ElementBitmapFont.h"
#include "ElementTextable.h"
#include "ItemGeometry.h"
#include "ItemServices.h"
#include "ItemSettings.h"
#include "Log.h"
#include "Skin.h"
#include "TimeConverter.h"

#include <wx/intl.h>

#include <algorithm>

namespace
{
// A bitmap element that is not a bitmap font: the icons in front of the text.
CElementBitmap* IconElement(CSkin* skin, const AppearanceItem* appearance)
{
    if (!skin || appearance->element.empty() || !skin->CheckElement(appearance->element))
        return nullptr;
    CElement* element = skin->GetElement(appearance->element);
    // Has to come before the cast below, because a bitmap font that is also a bitmap element would
    // otherwise be counted and drawn as an icon.
    if (dynamic_cast<CElementBitmapFont*>(element))
        return nullptr;
    return dynamic_cast<CElementBitmap*>(element);
}

wxBitmap* FirstFrame(CElementBitmap* element)
{
    // Frame 1 is preferred and frame 0 is the fallback; a bitmap that is not valid is reported as
    // null, so callers need one test.
    wxBitmap* bitmap = element->GetBitmap(element->HasBitmap(1) ? 1 : 0);
    return bitmap && bitmap->IsOk() ? bitmap : nullptr;
}
} // namespace

CItemScheduleEvent::CItemScheduleEvent(CSkin* skin, IItemWindow* window) : CItemImage(skin, window)
{
    for (int i = 0; i < 4; i++)
        m_TextMargins.Add(0);
}

CItemScheduleEvent::CItemScheduleEvent(const CItemScheduleEvent* other)
    : CItemImage(other), m_Component(other->m_Component), m_TextMargins(other->m_TextMargins)
{
    // Records and links are cloned because the destructor deletes them; sharing the pointers would
    // free them twice. The links must be copied before the fitted text, since CopyChain is handed
    // both the old and the new array.
    for (const AppearanceItem* appearance : other->m_Appearances)
        m_Appearances.push_back(new AppearanceItem(*appearance));
    for (const LinkItem* link : other->m_Links)
        m_Links.push_back(new LinkItem(*link));
    if (other->m_FittedText)
        m_FittedText = FittedText::CopyChain(other->m_FittedText, other->m_Links, m_Links);
}

CItemScheduleEvent::~CItemScheduleEvent()
{
    DeleteFittedText(m_FittedText, m_Links);
    CAppearanceContainer::DeleteItems(m_Appearances);
}

// The unused bool only sets this overload apart from the plain copy. It adds the image size, which
// spares the new box a call to Create.
CItemScheduleEvent::CItemScheduleEvent(const CItemScheduleEvent* created, bool) : CItemScheduleEvent(created)
{
    m_ImageWidth = created->m_ImageWidth;
    m_ImageHeight = created->m_ImageHeight;
}

CItem* CItemScheduleEvent::Duplicate() const
{
    return new CItemScheduleEvent(this);
}

// A '#' marks a substitute such as #ID#, whose value can differ between boxes, so a shared layout
// would be wrong for them. Null then makes MakeBox run Create for each box instead.
CItemScheduleEvent* CItemScheduleEvent::PrepareBox() const
{
    for (const wxString& coordinate : m_Working)
        if (coordinate.Find('#') != wxNOT_FOUND)
            return nullptr;
    CItemScheduleEvent* prepared = static_cast<CItemScheduleEvent*>(Duplicate());
    prepared->Create(false);
    return prepared;
}

CItemScheduleEvent* CItemScheduleEvent::MakeBox(CalendarComponent* component, const wxRect& rect,
                                                const wxDateTime& date, const CAppearanceItemArray& own,
                                                const wxArrayInt& textMargins,
                                                const CItemScheduleEvent* prepared) const
{
    CItemScheduleEvent* box;
    if (prepared)
    {
        // What Create would have worked out, and the substitute it leaves.
        box = new CItemScheduleEvent(prepared, true);
        static const wxString idKey = "#ID#";
        // The coordinates were copied, not worked out again, but the window must still end up with
        // this box's ID as the substitute, as on the other path.
        if (m_Window)
            m_Window->SetSubstitute(idKey, box->GetID());
    }
    else
    {
        box = static_cast<CItemScheduleEvent*>(Duplicate());
        box->Create(false);
    }
    // The layout treats the rectangle's size as the whole space, starting at 0,0, and Translate
    // moves the result afterwards. For a rectangle at 50,120 of 200 by 18, coordinates are
    // resolved within 200 by 18 and then shifted by 50,120. The text is fitted to m_Rect, so this
    // must come before CreateText.
    box->CalculateWidth();
    box->CalculateHeight();
    box->CalculateX(rect.width, nullptr);
    box->CalculateY(rect.height, nullptr);
    box->Initialize(rect.GetSize());
    if (component && component->m_Component && (CLog::c_Mask & LOG_DEBUG))
        CLog::DebugArgs(L"Event: %s (%i,%i,%i,%i)",
                        CUtil::GetBriefText(component->m_Component, false, false).wc_str(), rect.x, rect.y,
                        rect.width, rect.height);
    box->Translate(rect.GetPosition());

    const wxString windowId = m_Window ? m_Window->GetWindowID() : wxString();
    CAppearanceItemArray categories;
    CAppearanceItemArray backgrounds;
    if (m_Skin && component)
    {
        CAppearanceContainer& registry = m_Skin->GetCategoryAppearances();
        // Two separate lists are made: the first adds to the text and icon records, the second, in
        // spite of its target's name, is used here to choose the background. Both belong to this
        // method and are deleted once used.
        categories = registry.CreateCategoryAppearance(component, TARGET_EVENT_BOXES, windowId);
        backgrounds = registry.CreateCategoryAppearance(component, TARGET_EVENT_BOX_ICONS, windowId);
    }
    // The box takes ownership of the combined records and deletes them later, so they have to be
    // separate from the caller's own list and from the category list freed on the next line.
    box->SetAppearances(CAppearanceContainer::CombineAppearances(&own, &categories, TARGET_ALL));
    CAppearanceContainer::DeleteItems(categories);
    const AppearanceItem* background = nullptr;
    // The comparison is strict, so the first of several equal priorities wins: with 2, 5, 5 the
    // second record is chosen. Its element name must be handed to the box before the list is
    // deleted.
    for (const AppearanceItem* candidate : backgrounds)
        if (!background || candidate->priority > background->priority)
            background = candidate;
    if (background && !background->element.empty())
        box->SetElement(background->element);
    CAppearanceContainer::DeleteItems(backgrounds);

    box->SetTextMargins(textMargins);
    box->SetComponent(component);
    box->SetDate(date);
    // Comes last because it reads the margins, records and component set above; without a
    // component it builds no text. The occurrence is not set here and stays invalid until
    // SetOccurrence is called.
    box->CreateText(date);
    return box;
}

void CItemScheduleEvent::SetTextMargins(const wxArrayInt& margins)
{
    // Rebuilt to exactly four entries whatever was passed: 3,2 becomes 3,2,0,0, and values past
    // the fourth are dropped.
    m_TextMargins.clear();
    for (size_t i = 0; i < 4; i++)
        m_TextMargins.Add(ValueAt(margins, i));
}

void CItemScheduleEvent::SetAppearances(const CAppearanceItemArray& appearances)
{
    // The old records are freed before the new array is taken, so the argument must not contain
    // records this box already holds.
    CAppearanceContainer::DeleteItems(m_Appearances);
    m_Appearances = appearances;
}

AppearanceItem* CItemScheduleEvent::FindTextAppearance()
{
    if (!m_Skin)
        return nullptr;
    // Searched from the back, so a later record overrides an earlier one. Fitting, drawing and
    // link lookup all ask here and thus agree on the font, indent and alignment.
    for (CAppearanceItemArray::reverse_iterator it = m_Appearances.rbegin(); it != m_Appearances.rend(); ++it)
    {
        const wxString& name = (*it)->element;
        if (name.empty() || !m_Skin->CheckElement(name))
            continue;
        if (dynamic_cast<IElementTextable*>(m_Skin->GetElement(name)))
            return *it;
    }
    return nullptr;
}

void CItemScheduleEvent::CreateText(const wxDateTime& date)
{
    // The text is put together in a fixed order: times, brief text, years, location in round
    // brackets, calendar names in square ones. An all-day item gets no times, and an end equal to
    // the start is left out.
    if (!m_Component || !WindowSetting(m_Window, &CConfig::m_ScheduleShowDescriptions, true))
        return;
    icalcomponent* comp = m_Component->m_Component;
    m_Text.clear();
    if (WindowSetting(m_Window, &CConfig::m_ScheduleShowStartTime, false))
    {
        // The item's own times: a recurring item shows its series' time of day.
        wxDateTime start, end;
        bool allDay = false;
        if (CTimeConverter::GetStartAndEndTimes(m_Component, start, end, allDay, false) && start.IsValid() &&
            !allDay)
        {
            m_Text += CUtil::FormatTime(start);
            if (WindowSetting(m_Window, &CConfig::m_ScheduleShowEndTime, false) && end.IsValid() && end != start)
                m_Text += " - " + CUtil::FormatTime(end);
            m_Text += " ";
        }
    }
    m_Text += CUtil::GetBriefText(comp, false, false);
    if (!m_Text.empty() && GeneralSetting(&CConfig::m_AddYears, false))
        m_Text += CUtil::GetYearsFromStart(m_Component, date);
    // Runs before the location and calendar names are added, so keywords inside those are shown as
    // written.
    CUtil::ReplaceKeywords(m_Text, date);
    if (WindowSetting(m_Window, &CConfig::m_ScheduleShowLocation, false))
    {
        const wxString location = CUtil::ConvertString(comp ? icalcomponent_get_location(comp) : nullptr);
        if (!location.empty())
            m_Text += " (" + location + ")";
    }
    if (WindowSetting(m_Window, &CConfig::m_ScheduleShowCalendar, false))
    {
        wxString names;
        for (const CCalendarHandler* calendar : m_Component->m_Calendars)
        {
            if (!calendar)
                continue;
            if (!names.empty())
                names += ", ";
            names += calendar->m_Name;
        }
        m_Text += " [" + names + "]";
    }

    int iconWidth = 0;
    int iconHeight = 0;
    // Icons stand side by side, so their widths add up while the tallest sets the height: 12 by 10
    // and 16 by 16 need 28 by 16.
    for (AppearanceItem* appearance : m_Appearances)
    {
        if (!IconElement(m_Skin, appearance))
            continue;
        const wxSize size = GetElementSize(m_Skin, appearance, m_Text);
        iconWidth += size.GetWidth();
        iconHeight = std::max(iconHeight, size.GetHeight());
    }
    AppearanceItem* record = FindTextAppearance();
    if (!record || m_Text.empty())
        return;
    IElementTextable* element = dynamic_cast<IElementTextable*>(m_Skin->GetElement(record->element));
    if (!element)
        return;
    // Frees the previous lines and links before fitting fills the same members again; otherwise a
    // second call would leak them or mix them with the new ones.
    DeleteFittedText(m_FittedText, m_Links);
    // The height of one sample letter stands for a line. The element's own height and finally 1
    // are the fallbacks, because the line count below divides by this value.
    int lineHeight = element->CalculateTextSize("X", record).GetHeight();
    if (lineHeight <= 0)
        lineHeight = element->GetHeight();
    if (lineHeight <= 0)
        lineHeight = 1;
    const int left = ValueAt(m_TextMargins, 0);
    const int top = ValueAt(m_TextMargins, 1);
    const int right = ValueAt(m_TextMargins, 2);
    const int bottom = ValueAt(m_TextMargins, 3);
    // A box 100 wide with side margins of 2 and side paddings of 3 leaves 90 for text.
    const int available = m_Rect.width - (left + right + ValueAt(record->padding, 0) + ValueAt(record->padding, 2));
    int lines;
    int indent;
    // Take a box 40 high, top and bottom margins of 1, lines of 12 and icons of 28 by 16. With 90
    // available the icons share the first line: 38 / 12 gives 3 lines and an indent of 28. With
    // only 20 available they get a row of their own: 22 / 12 gives 1 line and no indent.
    if (available < iconWidth)
    {
        lines = (m_Rect.height - iconHeight - top - bottom) / lineHeight;
        indent = 0;
    }
    else
    {
        lines = (m_Rect.height - top - bottom) / lineHeight;
        indent = iconWidth;
    }
    // At least one line is asked for, so a box lower than its font still gets text.
    FitMultilineString(m_Text, std::max(1, lines), element, available, indent, record->indent, &m_FittedText,
                       m_Links);
}

wxRect CItemScheduleEvent::TextArea() const
{
    return InsetRect(m_Rect, m_TextMargins);
}

wxRect CItemScheduleEvent::Draw(wxBitmap& target)
{
    // The image goes first so that icons and text lie on top of it. Its rectangle is also the
    // answer whenever there is no text to draw.
    const wxRect background = CItemImage::Draw(target);
    if (!WindowSetting(m_Window, &CConfig::m_ScheduleShowDescriptions, true))
        return background;
    AppearanceItem* record = FindTextAppearance();
    if (!record || !m_FittedText)
        return background;
    const wxRect area = TextArea();
    // A negative indent does not pull the icons out over the left margin, but it still counts as
    // negative in the width used.
    int x = m_Rect.x + ValueAt(m_TextMargins, 0) + std::max(0, record->indent);
    int used = record->indent;
    int iconHeight = 0;
    for (AppearanceItem* appearance : m_Appearances)
    {
        CElementBitmap* icon = IconElement(m_Skin, appearance);
        wxBitmap* frame = icon ? FirstFrame(icon) : nullptr;
        if (!frame)
            continue;
        wxPoint at(x, area.y);
        // The offset shifts this icon alone; the next one is placed from the frame widths as if
        // there were no offset.
        if (appearance->offset.size() >= 2)
            at += wxPoint(appearance->offset[0], appearance->offset[1]);
        DrawBitmap(target, *frame, ALIGN_TOP_LEFT, wxRect(at, area.GetSize()), frame->GetSize(), false);
        x += frame->GetWidth();
        used += frame->GetWidth();
        iconHeight = std::max(iconHeight, frame->GetHeight());
    }
    IElementTextable* element = dynamic_cast<IElementTextable*>(m_Skin->GetElement(record->element));
    if (!element)
    {
        CLog::MessageArgs(L"CItemScheduleEvent::Draw(): Unable to find the text element \"%s\"",
                          record->element.wc_str());
        return background;
    }
    wxRect textArea = area;
    // When indent and icons are wider than the text area, the text starts below the tallest icon.
    // An area of 30 with an indent of 4 and icons of 28 uses 32, so the text moves down.
    if (area.width < used)
        textArea.y += iconHeight;
    return DrawMultilineText(m_Skin, m_FittedText, target, element, textArea, record, false);
}

wxPoint CItemScheduleEvent::TextOrigin()
{
    // The text is drawn at the text area, below the icons when they took a
    // line of their own.
    const wxRect area = TextArea();
    wxPoint origin = area.GetPosition();
    AppearanceItem* record = FindTextAppearance();
    int used = record ? record->indent : 0;
    int iconHeight = 0;
    // Repeats the width test made in Draw. The two must change together, or links would react at a
    // different height from where they are drawn.
    for (AppearanceItem* appearance : m_Appearances)
    {
        CElementBitmap* icon = IconElement(m_Skin, appearance);
        wxBitmap* frame = icon ? FirstFrame(icon) : nullptr;
        if (!frame)
            continue;
        used += frame->GetWidth();
        iconHeight = std::max(iconHeight, frame->GetHeight());
    }
    if (area.width < used)
        origin.y += iconHeight;
    return origin;
}

LinkItem* CItemScheduleEvent::LinkAt(const wxPoint& point)
{
    AppearanceItem* record = FindTextAppearance();
    // The text area is checked first because the searched rectangle keeps its full size when it is
    // moved below the icons, and so can reach past the bottom of the area.
    if (!m_FittedText || !record || !TextArea().Contains(point))
        return nullptr;
    return CItem::LinkAt(point, m_FittedText, wxRect(TextOrigin(), TextArea().GetSize()), record->align);
}

eEventResult CItemScheduleEvent::OnMouseMove(const wxMouseEvent& event)
{
    const wxPoint point = event.GetPosition();
    // A null link alone cannot tell plain text from a point outside the text, so that is passed on
    // separately.
    return HoverLink(LinkAt(point), TextArea().Contains(point), m_Links);
}

eEventResult CItemScheduleEvent::OnLeftDown(const wxMouseEvent& event)
{
    return PressLink(LinkAt(event.GetPosition()));
}

eEventResult CItemScheduleEvent::OnLeftUp(const wxMouseEvent& event)
{
    return ReleaseLink(LinkAt(event.GetPosition()));
}

eEventResult CItemScheduleEvent::OnLeftDoubleClick(const wxMouseEvent&)
{
    if (!m_Component || !m_Component->m_Component)
        return EVENT_NONE;
    IItemServices* services = GetItemServices();
    if (services)
    {
        const wxString uid = CUtil::GetGUID(m_Component->m_Component);
        // Whatever is not a task opens the event dialog, the same split the context menu makes.
        if (icalcomponent_isa(m_Component->m_Component) == ICAL_VTODO_COMPONENT)
            services->OpenTodoDialog(uid, static_cast<eTodoListSorting>(0), nullptr, wxString(), wxString());
        else
            services->OpenEventDialog(uid, nullptr, false, wxString(), nullptr);
    }
    return EVENT_HANDLED_2;
}

CContextMenu* CItemScheduleEvent::GetContextMenu(const wxPoint&, wxString& text)
{
    CContextMenu* menu = new CContextMenu;
    IItemServices* services = GetItemServices();
    if (m_Component && services)
    {
        if (ItemMenuContext* context = services->GetMenuContext())
        {
            // Replaces the GUIDs left by an earlier menu, so that the menu context names this
            // box's item alone. The box's date is passed along for the commands that need a day.
            context->m_MenuGUIDs.Clear();
            context->m_MenuGUIDs.Add(CUtil::GetGUID(m_Component->m_Component));
        }
        services->SetMenuDate(m_Date);
    }
    icalcomponent* comp = m_Component ? m_Component->m_Component : nullptr;
    // The null test comes first, so IsMovable is not asked about a box without an item.
    const bool movable = comp && CCalendarManager::IsMovable(comp);
    if (comp && icalcomponent_isa(comp) == ICAL_VTODO_COMPONENT)
    {
        CContextMenu::AppendMenuItem(menu, ID_NEW_TODO, _("New task"), "add.png", wxString(), false, nullptr);
        CContextMenu::AppendMenuItem(menu, ID_EDIT_TODO, _("Edit task"), "pencil.png", wxString(), false,
                                     nullptr);
        if (movable)
            CContextMenu::AppendMenuItem(menu, ID_MOVE_TO_NEXT_DAY, _("Move to next day"), "move.png",
                                         wxString(), false, nullptr);
        CContextMenu::AppendMenuItem(menu, ID_DELETE_TODO, _("Delete task"), "delete.png", wxString(), false,
                                     nullptr);
    }
    else
    {
        CContextMenu::AppendMenuItem(menu, ID_NEW_EVENT, _("New event"), "add.png", wxString(), false, nullptr);
        CContextMenu::AppendMenuItem(menu, ID_EDIT_EVENT, _("Edit event"), "pencil.png", wxString(), false,
                                     nullptr);
        if (movable)
            CContextMenu::AppendMenuItem(menu, ID_MOVE_TO_NEXT_DAY, _("Move to next day"), "move.png",
                                         wxString(), false, nullptr);
        CContextMenu::AppendMenuItem(menu, ID_DELETE_EVENT, _("Delete event"), "delete.png", wxString(), false,
                                     nullptr);
        // A box without an item also takes the event branch; it keeps "New event" but has nothing
        // to edit or delete. Enable finds entries by ID, so they must have been appended already.
        if (!comp)
        {
            menu->Enable(ID_EDIT_EVENT, false);
            menu->Enable(ID_DELETE_EVENT, false);
        }
    }
    text = _("Schedule");
    return menu;
}

void CItemScheduleEvent::AddTooltips()
{
    IItemServices* services = GetItemServices();
    // Uses the box's current rectangle, date and occurrence, so these have to be final before
    // tooltips are added. A null answer is not stored.
    if (!m_Component || !services || !services->HasTooltipWindow())
        return;
    // The occurrence the box stands for, with its own times.
    TooltipClient* record = services->CreateOccurrenceTooltip(
        CDayOccurrenceArray{DayOccurrence{m_Component, m_Occurrence, 0}}, m_Window, m_Rect, m_Date);
    if (record)
        m_Tooltips.push_back(record);
}
