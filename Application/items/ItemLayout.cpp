// Item layout: coordinate expressions evaluated in passes that the window
// drives (Create, CalculateWidth/Height, CalculateX/Y more than once,
// Initialize). A coordinate becomes final as soon as what it depends on is
// known: the window's size for centre and end anchors, the previous item's
// box for relative ("r") coordinates.

#include "Item.h"

#include "ElementBitmap.h"
#include "ElementTextable.h"
#include "ItemServices.h"
#include "Log.h"
#include "MathParser.h"
#include "Skin.h"
#include "Clock.h"

namespace
{
// Indexed by COORD_ value, so the order has to match that of m_Value, m_Given and m_Working.
const int c_Flags[6] = {CItem::FLAG_X1, CItem::FLAG_Y1, CItem::FLAG_X2,
                        CItem::FLAG_Y2, CItem::FLAG_W,  CItem::FLAG_H};
} // namespace

// The place of the set bit within its hex digit decides, whichever digit that is: 0 for start, 1
// for centre, 2 for end. The value 0x20 matches 0x222 and gives 1.
int CItem::HorizontalAnchor(eAlign align)
{
    int anchor = 0;
    if (align & 0x111)
        anchor = 0;
    if (align & 0x222)
        anchor = 1;
    if (align & 0x444)
        anchor = 2;
    return anchor;
}

// Here the digit itself decides: 0x20 lies in the middle digit and gives 1, 0x400 in the highest
// and gives 2.
int CItem::VerticalAnchor(eAlign align)
{
    int anchor = 0;
    if (align & 0x7)
        anchor = 0;
    if (align & 0x70)
        anchor = 1;
    if (align & 0x700)
        anchor = 2;
    return anchor;
}

int CItem::AnchorOf(int index) const
{
    // x1, y1, x2, y2 sit in bit pairs 0, 1, 2, 3 of the anchor modes.
    return (m_AnchorModes >> (2 * index)) & 3;
}

// m_Given keeps the coordinate as evaluated, while m_Value moves to its final place during the
// passes; both start out equal.
void CItem::SetLayoutValue(int index, long long value)
{
    m_Value[index] = value;
    m_Given[index] = value;
}

int CItem::EvaluateCoordinate(wxString text)
{
    // Substitutes are written between two "#" characters: a text without
    // one has none.
    if (m_Window && text.find('#') != wxString::npos)
        m_Window->ReplaceSubstitutes(text);
    if (text.empty())
        return 0;
    if (text.Last() == 'r')
        text.RemoveLast();
    // A plain whole number of up to nine digits, as most coordinates are,
    // is what the parser would make of it.
    const wchar_t* chars = text.wc_str();
    // Nine digits stay below the int limit, so value cannot overflow. The text -12 is answered
    // here, while 10+5 stops the loop at the plus sign and goes to the parser.
    const size_t length = text.length();
    const size_t sign = length > 0 && chars[0] == L'-' ? 1 : 0;
    if (length > sign && length - sign <= 9)
    {
        int value = 0;
        size_t i = sign;
        for (; i < length && chars[i] >= L'0' && chars[i] <= L'9'; i++)
            value = value * 10 + static_cast<int>(chars[i] - L'0');
        if (i == length)
            return sign ? -value : value;
    }
    return CMathParser::Evaluate(text);
}

wxString CItem::Recalculate(const wxString& text)
{
    wxString result = text;
    if (m_Window)
        m_Window->ReplaceSubstitutes(result);
    // Variables are replaced in the text that the substitutes left, so a variable that comes out
    // of a substitute is still expanded.
    if (m_Skin)
        result = m_Skin->ReplaceVariables(result, m_Window ? m_Window->GetWindowID() : wxString());
    return result;
}

void CItem::CopyToRaw()
{
    // Copies the four corners; w and h keep their raw texts.
    for (int i = COORD_X1; i <= COORD_Y2; i++)
        m_Raw[i] = m_Working[i];
}

void CItem::Create(bool reExpand)
{
    // Without reExpand the working texts stay as they are, and changes made to them survive.
    if (reExpand)
        for (int i = 0; i < 6; i++)
            m_Working[i] = Recalculate(m_Raw[i]);

    // Flags left from an earlier layout would make CalculateAxis skip corners it has to place
    // again.
    m_Value.fill(0);
    m_Given.fill(0);
    m_GivenFlags = 0;
    m_RelativeFlags = 0;
    m_AnchorModes = 0;
    m_ResolvedFlags = 0;

    if (!m_Visible)
    {
        // An empty box at the parent's origin.
        m_GivenFlags = FLAG_X1 | FLAG_Y1 | FLAG_X2 | FLAG_Y2;
    }
    else
    {
        for (int i = 0; i < 6; i++)
        {
            // The flag tells an empty coordinate from a written 0, since both evaluate to 0.
            if (!m_Working[i].empty())
                m_GivenFlags |= c_Flags[i];
            SetLayoutValue(i, EvaluateCoordinate(m_Working[i]));
        }
        for (int i = COORD_X1; i <= COORD_Y2; i++)
            if (m_Working[i].Find('r') != wxNOT_FOUND)
                m_RelativeFlags |= c_Flags[i];
        // Two bits for each corner fill the byte. With the first corner at the start, x2 at the
        // end (2) and y2 centred (1) this is 32 + 64 = 96, from which AnchorOf reads x2 by
        // shifting right by 4 and keeping two bits: 2.
        m_AnchorModes = static_cast<uint8_t>(HorizontalAnchor(m_Origin1) | (VerticalAnchor(m_Origin1) << 2) |
                                             (HorizontalAnchor(m_Origin2) << 4) |
                                             (VerticalAnchor(m_Origin2) << 6));
    }

    static const wxString idKey = "#ID#";
    if (m_Window)
        m_Window->SetSubstitute(idKey, m_ID);
}

namespace
{
// The second corner of an axis takes the first corner's anchor and
// relative flag when it is derived from the first corner and the size.
void CopyAnchor(uint8_t& modes, uint8_t& relative, int from, int to, int fromFlag, int toFlag)
{
    const int anchor = (modes >> (2 * from)) & 3;
    modes = static_cast<uint8_t>((modes & ~(3 << (2 * to))) | (anchor << (2 * to)));
    if (relative & fromFlag)
        relative |= toFlag;
    else
        relative &= ~toFlag;
}
} // namespace

// Completes x1, x2 and w when one of them can be derived, and has to run before CalculateX, which
// uses the flags set here. When nothing can be derived, w is returned as evaluated, 0 for an empty
// one.
int CItem::CalculateWidth()
{
    const bool x1 = IsGiven(FLAG_X1);
    const bool x2 = IsGiven(FLAG_X2);
    const bool w = IsGiven(FLAG_W);
    if (x1 && w && !x2)
    {
        // With x1 10 and w 50, x2 is 60, counted from the same base as x1.
        SetLayoutValue(COORD_X2, m_Value[COORD_X1] + m_Value[COORD_W]);
        m_GivenFlags |= FLAG_X2;
        CopyAnchor(m_AnchorModes, m_RelativeFlags, COORD_X1, COORD_X2, FLAG_X1, FLAG_X2);
    }
    else if (x1 && x2 && !w && AnchorOf(COORD_X1) == AnchorOf(COORD_X2) &&
             ((m_RelativeFlags & FLAG_X1) != 0) == ((m_RelativeFlags & FLAG_X2) != 0))
    {
        // The difference is a width when both corners count from one base. With x1 10 from the
        // left and x2 -10 from the right it would be -20, so that case is left out and CalculateX
        // places the corners one by one.
        SetLayoutValue(COORD_W, m_Value[COORD_X2] - m_Value[COORD_X1]);
        m_GivenFlags |= FLAG_W;
    }
    return static_cast<int>(m_Value[COORD_W]);
}

// The vertical counterpart of CalculateWidth, to be run before CalculateY.
int CItem::CalculateHeight()
{
    const bool y1 = IsGiven(FLAG_Y1);
    const bool y2 = IsGiven(FLAG_Y2);
    const bool h = IsGiven(FLAG_H);
    if (y1 && h && !y2)
    {
        SetLayoutValue(COORD_Y2, m_Value[COORD_Y1] + m_Value[COORD_H]);
        m_GivenFlags |= FLAG_Y2;
        CopyAnchor(m_AnchorModes, m_RelativeFlags, COORD_Y1, COORD_Y2, FLAG_Y1, FLAG_Y2);
    }
    else if (y1 && y2 && !h && AnchorOf(COORD_Y1) == AnchorOf(COORD_Y2) &&
             ((m_RelativeFlags & FLAG_Y1) != 0) == ((m_RelativeFlags & FLAG_Y2) != 0))
    {
        SetLayoutValue(COORD_H, m_Value[COORD_Y2] - m_Value[COORD_Y1]);
        m_GivenFlags |= FLAG_H;
    }
    return static_cast<int>(m_Value[COORD_H]);
}

// Finds the position a corner is counted from and returns false while that is unknown, so that a
// later pass can try again. A size of -1 stands for an unknown window size and stops centre and
// end anchors; start anchors need no size.
bool CItem::GetAnchorBase(int index, int size, CItem* previous, long long& base) const
{
    const bool horizontal = index == COORD_X1 || index == COORD_X2;
    const int anchor = AnchorOf(index);
    if (!(m_RelativeFlags & c_Flags[index]))
    {
        if (anchor == 0)
            base = 0;
        else if (size == -1)
            return false;
        else
            base = anchor == 1 ? size / 2 : size;
        return true;
    }
    if (!previous)
        return false;
    const int first = horizontal ? COORD_X1 : COORD_Y1;
    const int second = horizontal ? COORD_X2 : COORD_Y2;
    const int firstFlag = horizontal ? FLAG_X1 : FLAG_Y1;
    const int secondFlag = horizontal ? FLAG_X2 : FLAG_Y2;
    const long long before = previous->m_ExtraArea[horizontal ? EXTRA_LEFT : EXTRA_TOP];
    const long long after = previous->m_ExtraArea[horizontal ? EXTRA_RIGHT : EXTRA_BOTTOM];
    if (!previous->IsResolved(firstFlag))
        return false;
    // The extra area widens the previous box: from 100 to 200 with 5 on both sides, the start is
    // 95, the centre 95 + 110 / 2 = 150 and the end 205.
    const long long low = previous->m_Value[first] - before;
    if (anchor == 0)
    {
        base = low;
        return true;
    }
    if (!previous->IsResolved(secondFlag))
        return false;
    const long long high = previous->m_Value[second] + after;
    base = anchor == 1 ? low + (high - low) / 2 : high;
    return true;
}

// Places both corners as far as they can be known and returns the second one, from which a parent
// can measure its contents. Resolved corners are skipped, so repeated passes do not add a base
// twice; a pass that finds the second corner already resolved returns 0.
int CItem::CalculateAxis(bool horizontal, int size, CItem* previous)
{
    const int first = horizontal ? COORD_X1 : COORD_Y1;
    const int second = horizontal ? COORD_X2 : COORD_Y2;
    const int length = horizontal ? COORD_W : COORD_H;
    const int firstFlag = c_Flags[first];
    const int secondFlag = c_Flags[second];

    // A relative coordinate of the vertical axis is moved from its current
    // value, which differs from its given value only after the size
    // fallback below has replaced the second corner.
    auto resolve = [&](int index) {
        long long base = 0;
        if (!GetAnchorBase(index, size, previous, base))
            return false;
        if (!horizontal && (m_RelativeFlags & c_Flags[index]))
            m_Value[index] = m_Value[index] + base;
        else
            m_Value[index] = base + m_Given[index];
        m_ResolvedFlags |= c_Flags[index];
        return true;
    };

    if (!IsResolved(firstFlag) && !resolve(first))
        return 0;

    int result = 0;
    if (IsGiven(secondFlag) && !IsResolved(secondFlag))
    {
        resolve(second);
        result = static_cast<int>(m_Value[second]);
    }
    if (IsGiven(c_Flags[length]) && !IsResolved(secondFlag))
    {
        // The second corner is set without being marked resolved, so a later pass with a known
        // size can still place it. A negative offset is added to the result as room behind the
        // item: from y1 20 with h 100 and y2 -10 the edge is 120 and the result 130.
        m_Value[second] = m_Value[first] + m_Value[length];
        result = static_cast<int>(m_Value[second] + (m_Given[second] < 0 ? -m_Given[second] : 0));
    }
    return result;
}

int CItem::CalculateX(int windowWidth, CItem* previous)
{
    return CalculateAxis(true, windowWidth, previous);
}

int CItem::CalculateY(int windowHeight, CItem* previous)
{
    return CalculateAxis(false, windowHeight, previous);
}

void CItem::Initialize(const wxSize&)
{
    // A first corner still open here is logged, and the box is built from the values at hand.
    if (!IsResolved(FLAG_X1))
        CLog::WarningArgs(L"The item \"%s\" has invalid x1 (%s).", static_cast<const wchar_t*>(m_ID.wc_str()),
                          static_cast<const wchar_t*>(m_Working[COORD_X1].wc_str()));
    if (!IsResolved(FLAG_Y1))
        CLog::WarningArgs(L"The item \"%s\" has invalid y1 (%s).", static_cast<const wchar_t*>(m_ID.wc_str()),
                          static_cast<const wchar_t*>(m_Working[COORD_Y1].wc_str()));
    const int width = static_cast<int>(m_Value[COORD_X2] - m_Value[COORD_X1]);
    const int height = static_cast<int>(m_Value[COORD_Y2] - m_Value[COORD_Y1]);
    // Extra space on the left and top moves the box without changing its size. Reversed corners,
    // such as x1 50 and x2 40, give a width of 0, not -10.
    m_Rect = wxRect(static_cast<int>(m_Value[COORD_X1]) + m_ExtraArea[EXTRA_LEFT],
                    static_cast<int>(m_Value[COORD_Y1]) + m_ExtraArea[EXTRA_TOP], width < 0 ? 0 : width,
                    height < 0 ? 0 : height);
}

// Moves the rectangle alone; the layout values stay, so another Initialize puts it back.
void CItem::Translate(const wxPoint& offset)
{
    m_Rect.Offset(offset);
}

wxPoint CItem::AlignCoords(eAlign align, const wxRect& rect, const wxSize& size)
{
    return IElementTextable::AlignCoords(align, rect, size);
}

wxSize CItem::GetElementSize(CSkin* skin, AppearanceItem* appearance, const wxString& text)
{
    if (!appearance || appearance->element.empty() || !skin)
        return wxSize(0, 0);
    const wxString& name = appearance->element;
    if (!skin->CheckElement(name))
    {
        CLog::MessageArgs(L"CItem::GetItemSize(): Unable to find the element \"%s\"",
                          static_cast<const wchar_t*>(name.wc_str()));
        return wxSize(0, 0);
    }
    CElement* element = skin->GetElement(name);
    if (IElementTextable* textable = dynamic_cast<IElementTextable*>(element))
        return textable->CalculateTextSize(text, appearance);
    if (CElementBitmap* bitmap = dynamic_cast<CElementBitmap*>(element))
    {
        // A bitmap without a frame 0 takes the text as its frame number.
        wxBitmap* frame = GetFrameBitmap(bitmap, 0);
        if (!frame)
            frame = GetFrameBitmap(bitmap, static_cast<int>(ToNumber(text, 0)));
        return frame ? frame->GetSize() : wxSize(0, 0);
    }
    CLog::MessageArgs(L"CItem::GetItemSize(): Unsupported element \"%s\"",
                      static_cast<const wchar_t*>(name.wc_str()));
    return wxSize(0, 0);
}

wxDateTime CItem::GetDisplayDate(int monthOffset, bool fromStartOfYear)
{
    const IItemServices* services = GetItemServices();
    wxDateTime date;
    if (services)
        date = services->GetDisplayDate();
    if (!date.IsValid())
    {
        // The first day exists in every month, so the month step below cannot be cut short by a
        // shorter month.
        date = CClock::Today();
        date.SetDay(1);
    }
    // GetMonth counts from 0: in March an offset of 1 becomes 1 - 3 = -2, which leads to January.
    if (fromStartOfYear)
        monthOffset -= date.GetMonth() + 1;
    date += wxDateSpan::Months(monthOffset);
    // A month step that lands in the hour before midnight has crossed a
    // daylight-saving change; the next day is the month meant.
    if (date.GetHour() == 23 && date.GetMillisecond() == 0)
        date += wxTimeSpan::Milliseconds(86400000);
    return date;
}
