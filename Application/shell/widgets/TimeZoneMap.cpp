/*
 * Shows a world map on which a click chooses a time zone. Cities are kept in pixels of the full
 * map, while the control and the zone layers have a third of its size. The mouse handlers change
 * zoom, offset, selection or hovered layer; UpdateTargetMap then composes map, layer and pin into
 * m_Display, and OnPaint only copies that bitmap. The pictures are static, shared by the maps,
 * loaded on demand and released by a wxModule when the toolkit ends. Choices leave as queued
 * custom events.
 */
#include "TimeZoneMap.h"

#include "Clock.h"
#include "CustomEvent.h"
#include "ImageTools.h"
#include "Log.h"
#include "TimeConverter.h"
#include "Util.h"

#include <wx/dcclient.h>
#include <wx/module.h>
#include <wx/rawbmp.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(CTimeZoneMap, wxControl);

wxBEGIN_EVENT_TABLE(CTimeZoneMap, wxControl)
    EVT_ERASE_BACKGROUND(CTimeZoneMap::OnEraseBackground)
    EVT_PAINT(CTimeZoneMap::OnPaint)
    EVT_LEFT_DOWN(CTimeZoneMap::OnMouseLeftDown)
    EVT_LEFT_DCLICK(CTimeZoneMap::OnMouseLeftDClick)
    EVT_LEFT_UP(CTimeZoneMap::OnMouseLeftUp)
    EVT_RIGHT_DOWN(CTimeZoneMap::OnMouseRightDown)
    EVT_LEAVE_WINDOW(CTimeZoneMap::OnMouseLeave)
    EVT_MOTION(CTimeZoneMap::OnMouseMove)
    EVT_MOUSE_CAPTURE_LOST(CTimeZoneMap::OnCaptureLost)
wxEND_EVENT_TABLE()

wxBitmap CTimeZoneMap::c_WorldMap;
wxImage CTimeZoneMap::c_ZoneIndex;
wxBitmap CTimeZoneMap::c_City;
wxBitmap CTimeZoneMap::c_WorldMapSmall;
wxSize CTimeZoneMap::c_WorldMapSize;
bool CTimeZoneMap::c_PicturesLoaded = false;
std::map<int, wxBitmap> CTimeZoneMap::c_LayerBitmaps;

// Lets the shared pictures go with the toolkit, not after it.
class CTimeZoneMapModule : public wxModule
{
public:
    bool OnInit() override { return true; }
    void OnExit() override { CTimeZoneMap::ReleasePictures(); }

private:
    wxDECLARE_DYNAMIC_CLASS(CTimeZoneMapModule);
};
wxIMPLEMENT_DYNAMIC_CLASS(CTimeZoneMapModule, wxModule);

namespace
{
// The projection's stored constants.
const double c_Pi = 3.141592;
const double c_QuarterPi = 0.785398;
const double c_HalfPi = 1.570796;
// Alpha above which a mask pixel belongs to its layer.
const int c_LayerAlpha = 10;

void SendMapEvent(wxEvtHandler* handler, wxObject* source, int id, const wxString& text, int integer)
{
    wxCommandEvent event(wxEVT_CUSTOM_EVENT, id);
    event.SetString(text);
    event.SetInt(integer);
    event.SetEventObject(source);
    // Queues a copy for the event loop, so the receiver may close the dialog without destroying
    // the map while its mouse handler is still running.
    handler->AddPendingEvent(event);
}
} // namespace

CTimeZoneMap::CTimeZoneMap() = default;

CTimeZoneMap::CTimeZoneMap(wxWindow* parent, int id)
{
    const long long started = CClock::SteadyMillis();
    Create(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    m_Hovered = -1;
    m_Selected = -1;
    m_Zoomed = false;
    m_Dragging = false;
    // The order matters: BuildCities and DoGetBestSize need the map size that LoadPictures finds,
    // and UpdateTargetMap needs the small map. The layer index can come last because nothing is
    // hovered yet.
    LoadPictures();
    BuildCities();
    UpdateTargetMap();
    SetInitialSize(DoGetBestSize());
    LoadZoneLayers();
    CLog::DebugArgs(L"Created timezone control in %i ms", static_cast<int>(CClock::SteadyMillis() - started));
}

CTimeZoneMap::~CTimeZoneMap()
{
    // The map owns its city records, but not the libical zones they point to.
    for (CityPos* city : m_Cities)
        delete city;
    m_Cities.clear();
}

void CTimeZoneMap::LoadPictures()
{
    if (c_PicturesLoaded)
        return;
    // Set before the loading, so a picture that fails is not tried again by each new map, only
    // after ReleasePictures.
    c_PicturesLoaded = true;
    wxBusyCursor busy;
    // The map zoomed out comes scaled with the resources: scaling it here
    // took a quarter of the first opening. The full map, which took half of
    // what was left, is read when the map is first zoomed in; its size is
    // read from its header.
    c_WorldMapSize = CImageTools::ResourceImageSize("worldmap.png");
    c_WorldMapSmall = CImageTools::LoadBitmapFromResources("worldmap-small.png", true);
    c_City = CImageTools::LoadBitmapFromResources("target.png", true);
    c_LayerBitmaps.clear();
}

// Calls LoadPictures first because the size may have been released. With a width of 0 no load is
// tried, and the caller gets an invalid bitmap.
const wxBitmap& CTimeZoneMap::WorldMap()
{
    LoadPictures();
    if (!c_WorldMap.IsOk() && c_WorldMapSize.GetWidth() > 0)
    {
        wxBusyCursor busy;
        c_WorldMap = CImageTools::LoadBitmapFromResources("worldmap.png", true);
    }
    return c_WorldMap;
}

void CTimeZoneMap::LoadZoneLayers()
{
    if (c_ZoneIndex.IsOk())
        return;
    // Never inverted: its grey levels are layer numbers.
    c_ZoneIndex = CImageTools::LoadImageFromResources("zones/index.png", false);
    // Layer numbers have meaning only against the index, so a newly read index starts with an
    // empty layer cache.
    c_LayerBitmaps.clear();
}

const wxBitmap& CTimeZoneMap::LayerBitmap(int layer)
{
    std::map<int, wxBitmap>::iterator found = c_LayerBitmaps.find(layer);
    if (found != c_LayerBitmaps.end())
        return found->second;
    // The index stores layer + 1 in one byte, so its highest level, 255, means layer 254.
    wxBitmap bitmap;
    if (layer >= 0 && layer < 255)
        bitmap = CImageTools::BitmapFromImage(
            CImageTools::LoadImageFromResources(wxString::Format("zones/layer-%02d.png", layer), true));
    // A layer that could not be read is stored as an invalid bitmap too, so hovering over it again
    // does not read it again.
    return c_LayerBitmaps[layer] = bitmap;
}

void CTimeZoneMap::ReleasePictures()
{
    c_WorldMap = wxNullBitmap;
    c_ZoneIndex = wxNullImage;
    c_City = wxNullBitmap;
    c_WorldMapSmall = wxNullBitmap;
    c_WorldMapSize = wxSize();
    // Must be cleared with the pictures, or LoadPictures would return early and leave them empty.
    c_PicturesLoaded = false;
    c_LayerBitmaps.clear();
}

// The size from the header lets cities be placed and the control be measured before the full map
// is read.
wxSize CTimeZoneMap::GetWorldMapSize()
{
    if (c_WorldMap.IsOk())
        return c_WorldMap.GetSize();
    return c_WorldMapSize.GetWidth() > 0 && c_WorldMapSize.GetHeight() > 0 ? c_WorldMapSize : wxSize(0, 0);
}

wxPoint CTimeZoneMap::ProjectCity(double latitude, double longitude, int width, int height, double scale)
{
    // Latitude 0, longitude 0 on a 1200 x 900 map at scale 1: u is 0.5 and v about -1.5708, so x
    // is (600 + 1200 - 30) % 1200 = 570 and y is 64 + 450 = 514. The added width keeps x positive
    // before the remainder: longitude -180 gives 1170, near the right edge, instead of -30.
    const double u = (longitude + 180) / 360;
    const double v = std::log(std::tan(latitude * c_Pi / 180 * 0.4 + c_QuarterPi)) * 1.25 - c_HalfPi;
    int x = static_cast<int>(u * width + width - 30 * scale);
    if (width > 0)
        x %= width;
    const int y = static_cast<int>(64 * scale - v / c_Pi * height);
    return wxPoint(x, y);
}

wxPoint CTimeZoneMap::ClampZoomOffset(const wxPoint& offset, int width, int height)
{
    // The zoomed view covers a third of each side. On a map 1200 wide the largest offset is 800,
    // and the view from 800 to 1200 then ends at the map's edge.
    return wxPoint(std::max(0, std::min(offset.x, 2 * width / 3)), std::max(0, std::min(offset.y, 2 * height / 3)));
}

// Positions are worked out once, for the map size known now. The order of the built-in zones is
// kept, and m_Selected and the index sent on a double click count in it.
void CTimeZoneMap::BuildCities()
{
    const wxSize map = GetWorldMapSize();
    const double scale = CUtil::GetDPIScale();
    for (const CTimeConverter::BuiltinZone& zone : CTimeConverter::GetBuiltinZones())
    {
        CityPos* city = new CityPos;
        city->name = zone.m_Location;
        const wxPoint point = ProjectCity(zone.m_Latitude, zone.m_Longitude, map.GetWidth(), map.GetHeight(), scale);
        city->x = point.x;
        city->y = point.y;
        city->zone = zone.m_Zone;
        m_Cities.push_back(city);
    }
}

wxSize CTimeZoneMap::DoGetBestSize() const
{
    const wxSize map = GetWorldMapSize();
    return wxSize(static_cast<int>(std::lround(map.GetWidth() * 0.333)),
                  static_cast<int>(std::lround(map.GetHeight() * 0.333)));
}

// Changes of the offset go through here, so callers may pass positions beyond the map's edges.
void CTimeZoneMap::SetZoomOffset(int x, int y)
{
    const wxSize map = GetWorldMapSize();
    const wxPoint clamped = ClampZoomOffset(wxPoint(x, y), map.GetWidth(), map.GetHeight());
    m_ZoomOffsetX = clamped.x;
    m_ZoomOffsetY = clamped.y;
}

// Control point (100, 50) is map point (300, 150) unzoomed, and (500, 250) when zoomed with the
// offset (400, 200).
wxPoint CTimeZoneMap::ControlToMap(const wxPoint& point) const
{
    if (m_Zoomed)
        return wxPoint(point.x + m_ZoomOffsetX, point.y + m_ZoomOffsetY);
    return wxPoint(point.x * 3, point.y * 3);
}

wxPoint CTimeZoneMap::MapToControl(const wxPoint& point) const
{
    if (m_Zoomed)
        return wxPoint(point.x - m_ZoomOffsetX, point.y - m_ZoomOffsetY);
    // The remainder is lost: map x 302 shows at 100, which ControlToMap turns back into 300.
    return wxPoint(point.x / 3, point.y / 3);
}

// Sends no event, unlike a click, so the caller does not hear its own choice back.
void CTimeZoneMap::SelectCity(const wxString& name)
{
    const wxSize map = GetWorldMapSize();
    m_Selected = -1;
    m_Zoomed = false;
    for (size_t i = 0; i < m_Cities.size(); ++i)
    {
        if (m_Cities[i]->name != name)
            continue;
        m_Selected = static_cast<int>(i);
        m_Zoomed = true;
        // Half a view is a sixth of the map. On a map 1200 wide a city at x 700 gives offset 500,
        // so the view from 500 to 900 has it in the middle. Near an edge the clamp wins and the
        // city sits off centre.
        SetZoomOffset(m_Cities[i]->x - map.GetWidth() / 6, m_Cities[i]->y - map.GetHeight() / 6);
        break;
    }
    UpdateTargetMap();
    Refresh();
}

// Draws from the bottom up into a new bitmap: map, highlight, pin. Starting afresh removes the
// previous highlight. It does not repaint, so handlers call Refresh after it.
void CTimeZoneMap::UpdateTargetMap()
{
    const wxSize map = GetWorldMapSize();
    const int width = map.GetWidth() / 3;
    const int height = map.GetHeight() / 3;
    m_Display = CImageTools::CreateBitmap(std::max(width, 1), std::max(height, 1), 0);
    if (width <= 0 || height <= 0)
        return;
    const wxRect whole(0, 0, width, height);
    if (m_Zoomed)
        CImageTools::AlphaBlit(WorldMap(), wxRect(m_ZoomOffsetX, m_ZoomOffsetY, width, height), m_Display, whole, 0,
                               CImageTools::MODE_NEAREST);
    else if (c_WorldMapSmall.IsOk())
        CImageTools::AlphaBlit(c_WorldMapSmall, whole, m_Display, whole, 0, CImageTools::MODE_NEAREST);

    const wxBitmap& layer = m_Hovered >= 0 ? LayerBitmap(m_Hovered) : wxNullBitmap;
    // Layers have a third of the map's size, so the zoomed cut is divided by 3 once more: with map
    // width 1200 and offset 600, the 133 columns from 200 on are stretched over 400. An invalid
    // layer leaves the bare map.
    if (layer.IsOk())
    {
        // The layer's own colours over the map are the highlight.
        if (m_Zoomed)
            CImageTools::AlphaBlit(layer,
                                   wxRect(m_ZoomOffsetX / 3, m_ZoomOffsetY / 3, map.GetWidth() / 9,
                                          map.GetHeight() / 9),
                                   m_Display, whole, 0, CImageTools::MODE_SMOOTH);
        else
            CImageTools::AlphaBlit(layer, wxRect(0, 0, width, height), m_Display, whole, 0,
                                   CImageTools::MODE_NEAREST);
    }

    if (m_Selected >= 0 && m_Selected < static_cast<int>(m_Cities.size()) && c_City.IsOk())
    {
        const CityPos* city = m_Cities[m_Selected];
        const int pinWidth = c_City.GetWidth();
        const int pinHeight = c_City.GetHeight();
        const wxPoint corner = m_Zoomed ? wxPoint(city->x - pinWidth / 2 - m_ZoomOffsetX,
                                                  city->y - pinHeight / 2 - m_ZoomOffsetY)
                                        : wxPoint((city->x - pinWidth / 2) / 3, (city->y - pinHeight / 2) / 3);
        CImageTools::AlphaBlit(c_City, wxRect(0, 0, pinWidth, pinHeight), m_Display,
                               wxRect(corner.x, corner.y, pinWidth, pinHeight), 0, CImageTools::MODE_NEAREST);
    }
}

void CTimeZoneMap::OnEraseBackground(wxEraseEvent&)
{
    // The picture covers the whole control.
}

void CTimeZoneMap::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    // The world map is opaque, so what was drawn over it is too: its
    // premultiplied colours are the straight ones a device context expects.
    if (m_Display.IsOk())
        dc.DrawBitmap(m_Display, 0, 0, false);
}

void CTimeZoneMap::OnMouseLeftDown(wxMouseEvent& event)
{
    m_Dragging = true;
    m_DragStartX = event.GetX();
    m_DragStartY = event.GetY();
    m_DragOffsetX = m_ZoomOffsetX;
    m_DragOffsetY = m_ZoomOffsetY;
    // The capture keeps moves coming when a drag leaves the control. The check keeps one capture
    // for each release.
    if (!HasCapture())
        CaptureMouse();

    // Must be converted before the zoom below changes, while zoom and offset are still those the
    // user clicked on.
    const wxPoint point = ControlToMap(event.GetPosition());
    long long best = -1;
    m_Selected = -1;
    for (size_t i = 0; i < m_Cities.size(); ++i)
    {
        const long long dx = m_Cities[i]->x - point.x;
        const long long dy = m_Cities[i]->y - point.y;
        // Squared distances order the cities just as real ones would, without a root. On a tie the
        // earlier city stays, because only a smaller distance replaces it.
        const long long distance = dx * dx + dy * dy;
        if (best < 0 || distance < best)
        {
            best = distance;
            m_Selected = static_cast<int>(i);
        }
    }
    // A click on the zoomed map selects without moving the view. Otherwise the clicked point, not
    // the chosen city, is centred.
    if (!m_Zoomed)
    {
        const wxSize map = GetWorldMapSize();
        m_Zoomed = true;
        SetZoomOffset(point.x - map.GetWidth() / 6, point.y - map.GetHeight() / 6);
    }
    // The zoom may have put another layer under the mouse; the next move finds it.
    m_Hovered = -1;
    UpdateTargetMap();
    Refresh();
    SendMapEvent(GetEventHandler(), this, CUSTOM_EVENT_TIMEZONE_SELECTED,
                 m_Selected >= 0 ? m_Cities[m_Selected]->name : wxString(), 0);
}

void CTimeZoneMap::OnMouseLeftDClick(wxMouseEvent&)
{
    // The capture must be gone before the receiver of the event closes the dialog. The first press
    // of the double click has already chosen the city.
    if (HasCapture())
        ReleaseMouse();
    m_Dragging = false;
    SendMapEvent(GetEventHandler(), this, CUSTOM_EVENT_TIMEZONE_CLOSE, wxEmptyString, m_Selected);
}

void CTimeZoneMap::OnMouseLeftUp(wxMouseEvent&)
{
    m_Dragging = false;
    if (HasCapture())
        ReleaseMouse();
}

// The capture is already gone here, so ReleaseMouse must not be called. wxWidgets expects a window
// that captures the mouse to handle this event.
void CTimeZoneMap::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    m_Dragging = false;
}

// The selection stays, so the pin is drawn on the whole map too, and no event is sent.
void CTimeZoneMap::OnMouseRightDown(wxMouseEvent&)
{
    m_Zoomed = false;
    m_Hovered = -1;
    UpdateTargetMap();
    Refresh();
}

void CTimeZoneMap::OnMouseLeave(wxMouseEvent&)
{
    m_Hovered = -1;
    UpdateTargetMap();
    Refresh();
}

int CTimeZoneMap::FindLayer(int maskX, int maskY)
{
    if (!c_ZoneIndex.IsOk() || maskX < 0 || maskX >= c_ZoneIndex.GetWidth() || maskY < 0 ||
        maskY >= c_ZoneIndex.GetHeight())
        return -1;
    // The index holds, grey in every channel, 1 + the first layer whose
    // alpha at the point is above 10, or 0.
    const int level = c_ZoneIndex.GetData()[(static_cast<size_t>(maskY) * c_ZoneIndex.GetWidth() + maskX) * 3];
    // Level 0 becomes -1, the same "none" as a point outside the index; level 1 becomes layer 0.
    return level - 1;
}

void CTimeZoneMap::OnMouseMove(wxMouseEvent& event)
{
    const wxPoint position = event.GetPosition();
    if (m_Dragging)
    {
        // Counted from the press, not from the last move: pressed at x 200 with start offset 500,
        // a pointer at 150 gives 550, so the map follows the pointer.
        SetZoomOffset(m_DragOffsetX + m_DragStartX - position.x, m_DragOffsetY + m_DragStartY - position.y);
        CLog::DebugArgs(L"ZoomOffset: %i,%i  Pos: %i,%i", m_ZoomOffsetX, m_ZoomOffsetY, position.x, position.y);
        UpdateTargetMap();
    }
    else
    {
        // The index has the unzoomed control's scale. Zoomed, control x 100 with offset 500 is map
        // x 600 and index x 200.
        const wxPoint mask = m_Zoomed ? wxPoint((position.x + m_ZoomOffsetX) / 3, (position.y + m_ZoomOffsetY) / 3)
                                      : position;
        const int layer = FindLayer(mask.x, mask.y);
        if (layer != m_Hovered || layer < 0)
        {
            const bool changed = layer != m_Hovered;
            m_Hovered = layer;
            // Nothing to rebuild while the mouse stays off every layer.
            if (changed)
                UpdateTargetMap();
        }
    }
    Refresh();
}
