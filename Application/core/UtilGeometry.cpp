#include "Util.h"

#include "Config.h"
#include "CoreServices.h"
#include "Displays.h"
#include "WindowKey.h"

#include <wx/app.h>
#include <wx/gdicmn.h>
#include <wx/thread.h>
#include <wx/toplevel.h>
#include <wx/uilocale.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
// A move this long or longer is no move at all.
const long long c_NoMove = 1000000;

int ToInt(double value)
{
    value = std::trunc(value);
    if (!(value >= INT_MIN))
        return INT_MIN;
    if (value > INT_MAX)
        return INT_MAX;
    return static_cast<int>(value);
}

int ScaleCoordinate(int value, int scale, bool inverse)
{
    // Multiplying before dividing keeps every exact result exact.
    if (inverse)
        return ToInt(static_cast<double>(value) * 100.0 / scale);
    return ToInt(static_cast<double>(value) * scale / 100.0);
}

// One axis of MapRectangleToScreen: the distance and the new coordinate
// that bring min(size, minimum) pixels onto [low, high].
struct AxisMove
{
    long long m_Distance = 0;
    long long m_Position = 0;
    bool m_Moves = false;
};

AxisMove MoveAxis(long long pos, long long size, long long minimum, long long low, long long high)
{
    AxisMove move;
    move.m_Position = pos;
    bool found = false;
    long long best = 0;
    long long bestPos = pos;
    if (pos + minimum > high)
    {
        best = std::llabs((high - minimum) - pos);
        bestPos = high - minimum;
        found = true;
    }
    if (pos + size - minimum - 1 < low)
    {
        long long distance = std::llabs((pos + size - minimum - 1) - low);
        if (!found || distance < best)
        {
            best = distance;
            bestPos = low + minimum - size;
        }
        found = true;
    }
    if (found && best < c_NoMove)
    {
        move.m_Distance = best;
        move.m_Position = bestPos;
        move.m_Moves = true;
    }
    return move;
}
} // namespace

void CUtil::SplitWindowID(const wxString& id, wxString& name, int* number)
{
    name = id;
    if (number)
        *number = 0;

    size_t dot = id.rfind('.');
    if (dot == wxString::npos || dot + 1 >= id.length())
        return;
    long long value = 0;
    for (size_t i = dot + 1; i < id.length(); ++i)
    {
        const wxUniChar c = id[i];
        if (c < '0' || c > '9')
            return;
        // An absurd instance number stays at the largest one there is.
        value = std::min<long long>(value * 10 + (c - '0'), INT_MAX);
    }
    name = id.Left(dot);
    if (number)
        *number = static_cast<int>(value);
}

int CUtil::CompareWindowID(const wxString& id1, const wxString& id2)
{
    wxString name1;
    wxString name2;
    SplitWindowID(id1, name1, nullptr);
    SplitWindowID(id2, name2, nullptr);
    return name1.CmpNoCase(name2);
}

int CUtil::GetWindowScale(const wxString& skinName, const wxString& windowID)
{
    CConfig* config = GetCoreConfig();
    if (!config)
        return 100;
    int scale = config->m_WindowScale.Get(skinName, windowID);
    if (config->m_UseRetinaResolution.m_Value)
        scale /= 2;
    return scale;
}

wxPoint CUtil::GetScaledPosition(const wxPoint& point, const IWindowKey* window, bool inverse)
{
    if (!window)
        return point;
    const int scale = GetWindowScale(window->GetSkinName(), window->GetWindowID());
    // A scale of 0 (a stored 0, or 1 halved) would divide by zero going
    // back; such a window maps points one to one in that direction.
    if (scale == 100 || (inverse && scale <= 0))
        return point;
    return wxPoint(ScaleCoordinate(point.x, scale, inverse), ScaleCoordinate(point.y, scale, inverse));
}

wxRect CUtil::GetScaledRect(const wxRect& rect, const IWindowKey* window, bool inverse)
{
    wxPoint topLeft = GetScaledPosition(rect.GetTopLeft(), window, inverse);
    wxPoint bottomRight = GetScaledPosition(rect.GetBottomRight(), window, inverse);
    return wxRect(topLeft.x, topLeft.y, bottomRight.x - topLeft.x + 1, bottomRight.y - topLeft.y + 1);
}

double CUtil::GetDPIScale()
{
    return 1.0;
}

int CUtil::GetLayoutDirection()
{
    const wxApp* application = dynamic_cast<const wxApp*>(wxAppConsole::GetInstance());
    if (!application)
        return static_cast<int>(wxLayout_Default);
    if (!wxIsMainThread())
        return static_cast<int>(application->GetLayoutDirection());
    // The toolkit finds the direction by looking the language up in its
    // whole table every time; pictures ask for it one by one. It is kept
    // for the language in use.
    static wxString language;
    static int direction = wxLayout_Default;
    static bool known = false;
    const wxString current = wxUILocale::GetCurrent().GetName();
    if (!known || current != language)
    {
        direction = static_cast<int>(application->GetLayoutDirection());
        language = current;
        known = true;
    }
    return direction;
}

wxPoint CUtil::MapRectangleToScreen(const wxRect& rect, int minWidth, int minHeight, bool force)
{
    const wxPoint own = rect.GetPosition();
    CConfig* config = GetCoreConfig();
    const bool keepOnScreen = config ? config->m_KeepOnScreen.m_Value : true;
    if (!keepOnScreen && !force)
        return own;

    const long long x = rect.x;
    const long long y = rect.y;
    const long long w = rect.width;
    const long long h = rect.height;
    const long long mw = std::min<long long>(w, minWidth);
    const long long mh = std::min<long long>(h, minHeight);

    const std::vector<wxRect> displays = CDisplays::GetGeometries();
    bool found = false;
    long long bestCost = 0;
    wxPoint best = own;
    for (const wxRect& display : displays)
    {
        const long long left = display.x;
        const long long top = display.y;
        const long long right = left + display.width - 1;
        const long long bottom = top + display.height - 1;
        if (x + mw <= right && x + w - mw - 1 >= left && y + mh <= bottom && y + h - mh - 1 >= top)
            return own;

        AxisMove horizontal = MoveAxis(x, w, mw, left, right);
        AxisMove vertical = MoveAxis(y, h, mh, top, bottom);
        if (!horizontal.m_Moves && !vertical.m_Moves)
            continue;
        const long long cost = std::max(horizontal.m_Distance, vertical.m_Distance);
        if (!found || cost < bestCost)
        {
            found = true;
            bestCost = cost;
            best = wxPoint(static_cast<int>(horizontal.m_Position), static_cast<int>(vertical.m_Position));
        }
    }
    return best;
}

wxPoint CUtil::GetScreenOffset()
{
    wxPoint offset(0, 0);
    for (const wxRect& display : CDisplays::GetGeometries())
    {
        offset.x = std::min(offset.x, display.x);
        offset.y = std::min(offset.y, display.y);
    }
    return offset;
}

bool CUtil::Compare(int a, int b, int tolerance)
{
    const long long value = static_cast<long long>(a) - b + tolerance;
    return value >= 0 && value <= 2LL * tolerance;
}

void CUtil::PlaceDialog(wxTopLevelWindow* window, const wxString& section, const wxString& name, int index,
                        const wxSize& defaultSize, bool keepSize)
{
    CConfig* config = GetCoreConfig();
    if (!config || !window)
        return;

    const wxSize size = config->GetDialogSize(section, name);
    const wxPoint position = config->GetDialogPosition(section, name);
    const bool maximized = config->m_WindowMaximized.Get(section, name);

    // A size with either part missing cannot be applied: such a window opens
    // centred like one that never stored anything.
    if (size.x == -1 || size.y == -1 || position.x == -1)
    {
        if (!keepSize)
        {
            if (defaultSize.x != 0 && defaultSize.y != 0)
                window->SetSize(defaultSize);
            else if (window->GetSize().y <= 149)
                window->SetSize(window->GetSize().x, 300);
        }
        const wxRect display = CDisplays::GetMainGeometry();
        const wxSize current = window->GetSize();
        window->Move(display.x + (display.width - current.x) / 2,
                     display.y + (display.height - current.y) / 2);
    }
    else
    {
        // The stored place, brought onto a display; the stored size too,
        // unless the window keeps its own (a message box sized by its text).
        wxPoint place = MapRectangleToScreen(wxRect(position, size), 100, 100, false);
        place += wxPoint(20 * index, 20 * index);
        if (keepSize)
            window->Move(place);
        else
            window->SetSize(place.x, place.y, size.x, size.y);
    }

    if (maximized && !keepSize)
        window->Maximize(true);
    if (config->m_WindowPosition.Get(section, name) == 0)
        window->SetWindowStyleFlag(window->GetWindowStyleFlag() | wxSTAY_ON_TOP);
}

void CUtil::SaveWindowPosition(const wxString& section, const wxString& name, wxTopLevelWindow* window)
{
    CConfig* config = GetCoreConfig();
    if (!config || !window || window->IsIconized())
        return;

    if (window->IsMaximized())
    {
        config->m_WindowMaximized.Set(section, name, true);
    }
    else
    {
        config->SetDialogPosition(section, name, window->GetPosition());
        config->SetDialogSize(section, name, window->GetSize());
        config->m_WindowMaximized.Set(section, name, false);
    }
    config->Save(true);
}
