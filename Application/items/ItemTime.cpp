/*
 * Works out which moment a clock item shows, moves it into the chosen zone and draws it as text,
 * as a numbered bitmap frame or as a turned hand. Draw takes the time from GetShownTime and its
 * text from FormatTime; the kind of element and m_Remainder then decide the form. SetTimeZone and
 * Create prepare the zone and month values that GetShownTime reads. The moved time is a wall-clock
 * reading rather than the real instant, so it must not be moved a second time.
 */
#include "ItemTime.h"

#include "Clock.h"
#include "Config.h"
#include "CoreServices.h"
#include "DateFormat.h"
#include "ElementBitmap.h"
#include "ElementBitmapFont.h"
#include "ElementTextable.h"
#include "ImageTools.h"
#include "Log.h"
#include "Skin.h"

#include <wx/regex.h>
#include <wx/translation.h>

#include <ctime>

namespace
{
// The named zones and their standard offsets from UTC in minutes.
struct NamedZone
{
    // Compared with the whole text, ignoring case.
    const char* m_Name;
    int m_Minutes;
};

// Each offset is fixed: CEST is simply CET's 60 plus 60, and nothing here knows when summer time
// applies. A_CST (570, or 9 h 30 min) is an entry apart from CST (-360).
const NamedZone c_Zones[] = {
    {"WET", 0},        {"WEST", 60},      {"CET", 60},      {"CEST", 120},     {"EET", 120},
    {"EEST", 180},     {"MSK", 180},      {"MSD", 240},     {"AST", -240},     {"ADT", -180},
    {"EST", -300},     {"EDT", -240},     {"CST", -360},    {"CDT", -300},     {"MST", -420},
    {"MDT", -360},     {"PST", -480},     {"PDT", -420},    {"HST", -600},     {"AKST", -540},
    {"AKDT", -480},    {"A_WST", 480},    {"A_CST", 570},   {"A_EST", 600},    {"A_ESST", 660},
    {"UTC", 0},        {"GMT", 0},
};

// The zone of a name of the table: LOCAL, the names above, or a whole
// hour from "-12" to "+12" ("0" without a sign).
bool FindNamedZone(const wxString& text, bool& local, long& seconds)
{
    if (text.CmpNoCase("LOCAL") == 0)
    {
        // The seconds stay untouched for the local zone, so the caller must look at local first.
        local = true;
        return true;
    }
    for (const NamedZone& zone : c_Zones)
        if (text.CmpNoCase(zone.m_Name) == 0)
        {
            local = false;
            seconds = zone.m_Minutes * 60L;
            return true;
        }
    for (int hours = -12; hours <= 12; hours++)
    {
        // The comparison is exact: "+5", "-5" and "0" match, while "5" and "+05" do not.
        const wxString name = hours > 0 ? wxString::Format("+%i", hours) : wxString::Format("%i", hours);
        if (text == name)
        {
            local = false;
            seconds = hours * 3600L;
            return true;
        }
    }
    return false;
}

// A missing or unsuitable element is told once, not on every tick.
void ReportElement(wxString& reported, const wxString& id, const wchar_t* message)
{
    // An empty id matches the initial empty value, so an item without an element logs nothing at
    // first.
    if (reported == id)
        return;
    reported = id;
    CLog::MessageArgs(message, static_cast<const wchar_t*>(id.wc_str()));
}
} // namespace

CItemTime::CItemTime(CSkin* skin, IItemWindow* window) : CItem(skin, window), m_TimeZone(wxDateTime::Local)
{
    // One second in milliseconds, which suits the default format "%X"; SetFormat may slow it down
    // or turn it off.
    m_UpdateRate = 1000;
}

CItemTime::CItemTime(const CItemTime* other)
    : CItem(other),
      m_Appearance(other->m_Appearance),
      m_TimeZone(other->m_TimeZone),
      m_LocalZone(other->m_LocalZone),
      m_TimeZoneText(other->m_TimeZoneText),
      m_Format(other->m_Format),
      m_Remainder(other->m_Remainder),
      m_CX(other->m_CX),
      m_CY(other->m_CY),
      m_DST(other->m_DST),
      m_FixedDate(other->m_FixedDate),
      m_Antialias(other->m_Antialias),
      m_ShowMonth(other->m_ShowMonth),
      m_MonthValue(other->m_MonthValue),
      m_MonthIsAbsolute(other->m_MonthIsAbsolute)
{
}

CItem* CItemTime::Duplicate() const
{
    return new CItemTime(this);
}

void CItemTime::SetFormat(const wxString& format)
{
    m_Format = format;
    // Text without a "%" never changes with time, so -1 asks for no updates.
    if (format.Find('%') == wxNOT_FOUND)
        m_UpdateRate = -1;
    else
    {
        bool changing = false;
        // The search is case-sensitive, so "%m" does not count as "%M". "%H:%M" leaves the rate as
        // it is, while "%d.%m" sets it to 60000. The "%#" forms are listed because the text is
        // searched before they are rewritten below.
        for (const char* code : {"%c", "%#c", "%S", "%#S", "%M", "%#M", "%X", "%#X"})
            if (format.Find(code) != wxNOT_FOUND)
                changing = true;
        if (!changing)
            m_UpdateRate = 60000;
    }
    m_Format.Replace("%#", "%");
}

void CItemTime::SetTimeZone(const wxString& zone, bool dst)
{
    bool local = false;
    long seconds = 0;
    // The translated word is tried first, then the fixed names, and the offset pattern last. An
    // empty or unknown zone changes no zone, but the dst flag is stored in each case.
    if (zone == wxGetTranslation("Local"))
    {
        m_LocalZone = true;
        m_TimeZone = wxDateTime::TimeZone(wxDateTime::Local);
    }
    else if (FindNamedZone(zone, local, seconds))
    {
        m_LocalZone = local;
        m_TimeZone = local ? wxDateTime::TimeZone(wxDateTime::Local) : wxDateTime::TimeZone(seconds);
    }
    else if (!zone.empty())
    {
        // Compiled once and kept for later calls. The pattern is not anchored, so an offset inside
        // a longer text is found too; the sign is optional and its absence means east of UTC.
        static const wxRegEx offset("([+\\-])?([0-9]?[0-9]):([0-9][0-9])", wxRE_ADVANCED | wxRE_ICASE);
        if (offset.IsValid() && offset.Matches(zone))
        {
            long hours = 0;
            long minutes = 0;
            offset.GetMatch(zone, 2).ToLong(&hours);
            offset.GetMatch(zone, 3).ToLong(&minutes);
            // "-03:30" gives 3 * 3600 + 30 * 60 = 12600, then -12600. The sign is applied to the
            // sum so that the minutes follow it too.
            long total = hours * 3600 + minutes * 60;
            if (offset.GetMatch(zone, 1) == "-")
                total = -total;
            m_LocalZone = false;
            m_TimeZone = wxDateTime::TimeZone(total);
            m_TimeZoneText = zone;
        }
        else
            CLog::WarningArgs(L"Unknown timezone: %s", static_cast<const wchar_t*>(zone.wc_str()));
    }
    m_DST = dst;
}

void CItemTime::Create(bool reExpand)
{
    CItem::Create(reExpand);
    // Splits the showmonth text into the value and the absolute flag that GetShownTime passes to
    // GetDisplayDate.
    CUtil::ParseShowMonth(m_ShowMonth, m_MonthValue, m_MonthIsAbsolute);

    if (m_Skin && !m_Appearance.element.empty() && m_Skin->CheckElement(m_Appearance.element))
    {
        CElement* element = m_Skin->GetElement(m_Appearance.element);
        // Bitmap fonts are left out because Draw treats them as text. A width or height given by
        // the skin is kept; only an empty one becomes 0.
        if (dynamic_cast<CElementBitmap*>(element) && !dynamic_cast<CElementBitmapFont*>(element))
        {
            // A hand or a frame strip is placed at a point by its alignment.
            if (m_Working[COORD_W].empty())
            {
                SetLayoutValue(COORD_W, 0);
                SetGiven(FLAG_W);
            }
            if (m_Working[COORD_H].empty())
            {
                SetLayoutValue(COORD_H, 0);
                SetGiven(FLAG_H);
            }
        }
    }
}

bool CItemTime::RedrawOnMonthChange()
{
    return !m_ShowMonth.empty();
}

wxDateTime CItemTime::GetShownTime() const
{
    wxDateTime t;
    // A fixed date wins over showmonth, which wins over the clock. The schedule's day offset
    // applies to the clock alone, while the zone shift below applies to whichever time was chosen.
    if (m_FixedDate.IsValid())
        t = m_FixedDate;
    else if (!m_ShowMonth.empty())
        t = GetDisplayDate(m_MonthValue, m_MonthIsAbsolute);
    else
    {
        t = CClock::Now();
        const int offset = m_Window ? m_Window->GetScheduleDateOffset() : 0;
        if (offset != 0)
            CUtil::AddDays(t, offset);
    }
    if (!m_LocalZone && t.IsValid())
    {
        // The zone's offset less the local standard offset of that moment;
        // without dst, a daylight-saving hour of the local clock is taken
        // back too. (The toolkit keeps the local offset it read first, so
        // it is read here from the C library for each time.)
        const time_t ticks = t.GetTicks();
        struct tm local;
        if (localtime_r(&ticks, &local))
        {
            const bool summer = local.tm_isdst > 0;
            // tm_gmtoff includes summer time, so one hour is taken off to get the standard offset.
            // Example: local offset 7200 in summer gives 3600; for CST (-21600) the difference is
            // -25200, so 14:00 shows as 07:00. Without dst it is -28800 and shows as 06:00.
            const long standard = local.tm_gmtoff - (summer ? 3600 : 0);
            long difference = m_TimeZone.GetOffset() - standard;
            if (!m_DST && summer)
                difference -= 3600;
            t += wxTimeSpan::Seconds(difference);
        }
    }
    return t;
}

wxString CItemTime::FormatTime(const wxDateTime& t) const
{
    wxString format = m_Format;
    // The week codes are replaced by digits before CDateFormat sees the format, so it never
    // applies a week rule of its own.
    if (format.Find("%W") != wxNOT_FOUND || format.Find("%#W") != wxNOT_FOUND)
    {
        // The program's week number: Monday-first weeks of the day that
        // starts t's week, moved by the window's week delta.
        const CConfig* config = GetCoreConfig();
        // Weekdays count from Sunday = 0, so the fallback 1 is Monday.
        const int firstWeekday = config ? config->m_FirstWeekday.Get(wxEmptyString, wxEmptyString) : 1;
        int delta = 0;
        if (config && m_Window)
            delta = config->m_WeekNumberDelta.Get(m_Window->GetSkinName(), m_Window->GetWindowID());
        wxDateTime start = t;
        if (start.IsValid())
        {
            const int weekday = start.GetWeekDay();
            // Steps back 1 to 6 days to the week's first day. With Monday (1) first, Wednesday (3)
            // gives 5 - 7 = -2 and Sunday (0) gives 1 - 7 = -6. The test is needed because the
            // formula would give -7 on the first day itself.
            if (weekday != firstWeekday)
                CUtil::AddDays(start, ((firstWeekday - weekday + 7) % 7) - 7);
            CUtil::AddDays(start, delta * 7);
            const wxString week = wxString::Format("%i", start.GetWeekOfYear(wxDateTime::Monday_First));
            format.Replace("%#W", week);
            format.Replace("%W", week);
        }
    }
    if (!t.IsValid())
    {
        CLog::ErrorArgs(L"wxDateTime::Format() crashed. Format: %s", static_cast<const wchar_t*>(m_Format.wc_str()));
        return wxString();
    }
    return CDateFormat::Format(t, format);
}

double CItemTime::GetHandAngle(const wxDateTime& t) const
{
    // A period of 0 means no hand, and it would divide by zero below.
    if (m_Remainder == 0)
        return 0;
    const long seconds = t.GetHour() * 3600L + t.GetMinute() * 60L + t.GetSecond();
    // The period is in seconds. With 60, second 15 gives a quarter turn, about 1.57; with 43200,
    // 15:00 is 54000 % 43200 = 10800, also a quarter turn.
    return (seconds % m_Remainder) * 6.2831853 / m_Remainder;
}

wxRect CItemTime::Draw(wxBitmap& target)
{
    const wxDateTime t = GetShownTime();
    wxString text = FormatTime(t);
    // The number is read before translation, so a translated text cannot change which bitmap frame
    // is picked.
    const long number = ToNumber(text, 0);
    if (const wxTranslations* translations = wxTranslations::Get())
        if (const wxString* translated = translations->GetTranslatedString(text))
            text = *translated;

    const wxString& id = m_Appearance.element;
    if (!m_Skin || id.empty() || !m_Skin->CheckElement(id))
    {
        ReportElement(m_ReportedElement, id, L"CItemTime::Draw(): Unable to find the element \"%s\"");
        return wxRect();
    }
    CElement* element = m_Skin->GetElement(id);
    // Text is tested before bitmaps so that a bitmap font draws characters instead of a frame.
    if (IElementTextable* textable = dynamic_cast<IElementTextable*>(element))
    {
        m_ReportedElement.clear();
        if (dynamic_cast<CElementBitmapFont*>(element) && m_Format.Find("%p") != wxNOT_FOUND)
        {
            // Bitmap fonts hold Latin glyphs only: AM and PM whatever the
            // locale.
            wxString format = m_Format;
            // Noon counts as PM, since hours 12 to 23 are above 11.
            format.Replace("%p", t.IsValid() && t.GetHour() > 11 ? "PM" : "AM");
            text = CDateFormat::Format(t, format);
        }
        return textable->DrawText(m_Skin, text, target, m_Rect, &m_Appearance, LINK_NONE, false);
    }
    if (CElementBitmap* bitmapElement = dynamic_cast<CElementBitmap*>(element))
    {
        m_ReportedElement.clear();
        // With "%H" at 13:00 the text "13" picks frame 13. A number without a frame, or a text
        // that is no number, falls back to frame 0.
        const int frame = static_cast<int>(number);
        wxBitmap* bitmap =
            bitmapElement->HasBitmap(frame) ? bitmapElement->GetBitmap(frame) : bitmapElement->GetBitmap(0);
        if (!bitmap || !bitmap->IsOk())
            return wxRect();
        // m_Remainder starts at 60, so a bitmap is drawn as a hand unless the skin sets remainder
        // to 0.
        if (m_Remainder != 0)
        {
            // Aligning a size of 0 by 0 yields a single point of the rectangle, where the hand is
            // placed whatever the bitmap's size.
            const wxPoint at = AlignCoords(m_Appearance.align, m_Rect, wxSize(0, 0));
            return CImageTools::RotateBlit(GetHandAngle(t), *bitmap, wxPoint(m_CX, m_CY), target, at,
                                           m_Antialias ? CImageTools::MODE_SMOOTH : CImageTools::MODE_NEAREST);
        }
        return DrawBitmap(target, *bitmap, m_Appearance.align, m_Rect, bitmap->GetSize(), false);
    }
    ReportElement(m_ReportedElement, id, L"CItemTime::Draw(): Unsupported element \"%s\"");
    return wxRect();
}

void CItemTime::Set(const wxString& name, const wxString& value)
{
    // This stores the format as given; the update rate and the "%#" rewriting belong to SetFormat.
    if (name.CmpNoCase("format") == 0)
        m_Format = value;
    else if (name.CmpNoCase("dst") == 0)
        m_DST = ToNumber(value, 0) != 0;
    else if (name.CmpNoCase("timezone") == 0)
        SetTimeZone(value, m_DST);
    else if (name.CmpNoCase("remainder") == 0)
        m_Remainder = static_cast<int>(ToNumber(value, 0));
    else if (name.CmpNoCase("cx") == 0)
        m_CX = static_cast<int>(ToNumber(value, 0));
    else if (name.CmpNoCase("cy") == 0)
        m_CY = static_cast<int>(ToNumber(value, 0));
    else if (name.CmpNoCase("antialias") == 0)
        m_Antialias = ToNumber(value, 0) != 0;
    else if (name.CmpNoCase("showmonth") == 0)
        m_ShowMonth = value;
    else if (!SetAppearanceProperty(m_Appearance, name, value))
        CItem::Set(name, value);
}

wxString CItemTime::Get(const wxString& name)
{
    if (name.CmpNoCase("format") == 0)
        return m_Format;
    if (name.CmpNoCase("dst") == 0)
        return wxString::Format("%i", m_DST ? 1 : 0);
    if (name.CmpNoCase("timezone") == 0)
        return m_TimeZoneText;
    if (name.CmpNoCase("remainder") == 0)
        return wxString::Format("%i", m_Remainder);
    if (name.CmpNoCase("cx") == 0)
        return wxString::Format("%i", m_CX);
    if (name.CmpNoCase("cy") == 0)
        return wxString::Format("%i", m_CY);
    if (name.CmpNoCase("antialias") == 0)
        return wxString::Format("%i", m_Antialias ? 1 : 0);
    if (name.CmpNoCase("showmonth") == 0)
        return m_ShowMonth;
    wxString value;
    if (GetAppearanceProperty(m_Appearance, name, value))
        return value;
    return CItem::Get(name);
}
