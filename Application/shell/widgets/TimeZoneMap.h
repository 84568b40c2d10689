#pragma once

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/image.h>
#include <wx/vector.h>

#include <libical/ical.h>

#include <map>
#include <vector>

// One built-in time zone placed on the world map.
struct CityPos
{
    // The zone's location id, such as Europe/Helsinki.
    wxString name;
    // Where it lies on the full-size world map picture, in pixels.
    int x = 0;
    int y = 0;
    // libical's built-in zone (not owned).
    icaltimezone* zone = nullptr;
};

// The clickable world map of the time-zone selector. It shows the map at a
// third of its size; a left click selects the nearest zone's city and zooms
// in around the click (the map at full size, panned by dragging), a right
// click zooms out. The zone layer under the mouse is highlighted. The map
// tells its parent of a choice with the custom events 2015 (click: the
// city's name) and 2016 (double click: the city's index).
//
// Pictures from the resource archive, shared by every map and loaded once:
// "worldmap.png" (W x H, Miller projection; read when the map is first
// zoomed in), "worldmap-small.png" (the same at a third of its size) and
// "target.png" (the pin). The
// zone layers ("timezones.png": each W/3 x H/3, stacked top to bottom; a
// pixel with alpha above 10 belongs to the layer's zone) are cut apart when
// the resources are made (scripts/make-zone-layers.py): "zones/index.png"
// tells the layer under each point, and each layer is read from
// "zones/layer-NN.png" when the mouse first lies over it.
class CTimeZoneMap : public wxControl
{
public:
    CTimeZoneMap();
    CTimeZoneMap(wxWindow* parent, int id);
    ~CTimeZoneMap() override;

    // Selects the first city of exactly this name and zooms in around it;
    // a name that no city has (an empty one too) selects none and zooms out.
    void SelectCity(const wxString& name);
    // Rebuilds the picture the control shows.
    void UpdateTargetMap();

    // Where a place lies on a world map picture of the size (Miller
    // projection, the equator 64 x scale pixels below the middle, shifted
    // 30 x scale pixels left with wrap-around).
    static wxPoint ProjectCity(double latitude, double longitude, int width, int height, double scale);
    // A zoom offset kept within 0 ... 2W/3 and 0 ... 2H/3.
    static wxPoint ClampZoomOffset(const wxPoint& offset, int width, int height);
    // Loads the shared zoomed-out map and pin, and the full map's size,
    // unless they are loaded. The full map is read when first shown.
    static void LoadPictures();
    // Loads the shared index of the zone layers unless it is loaded (each
    // map asks for it when it is made).
    static void LoadZoneLayers();
    // Lets the shared pictures go (the toolkit's end; benchmarks).
    static void ReleasePictures();
    // The full size of the world map picture (0 x 0 when it is missing).
    static wxSize GetWorldMapSize();

    const wxVector<CityPos*>& GetCities() const { return m_Cities; }
    int GetSelectedCity() const { return m_Selected; }
    int GetHoveredLayer() const { return m_Hovered; }
    bool IsZoomed() const { return m_Zoomed; }
    wxPoint GetZoomOffset() const { return wxPoint(m_ZoomOffsetX, m_ZoomOffsetY); }
    // What the control shows (a third of the map's size).
    const wxBitmap& GetDisplayBitmap() const { return m_Display; }
    // The map point under a point of the control, by the zoom state.
    wxPoint ControlToMap(const wxPoint& point) const;
    // The control point where a map point shows (unzoomed or zoomed).
    wxPoint MapToControl(const wxPoint& point) const;

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnEraseBackground(wxEraseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnMouseLeftDown(wxMouseEvent& event);
    void OnMouseLeftDClick(wxMouseEvent& event);
    void OnMouseLeftUp(wxMouseEvent& event);
    void OnMouseRightDown(wxMouseEvent& event);
    void OnMouseLeave(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    void BuildCities();
    void SetZoomOffset(int x, int y);
    // The layer of the mask whose pixel at the mask point is set; -1 none.
    static int FindLayer(int maskX, int maskY);

    wxBitmap m_Display;
    int m_Hovered = -1;
    int m_Selected = -1;
    bool m_Zoomed = false;
    int m_ZoomOffsetX = 0;
    int m_ZoomOffsetY = 0;
    bool m_Dragging = false;
    int m_DragStartX = 0;
    int m_DragStartY = 0;
    int m_DragOffsetX = 0;
    int m_DragOffsetY = 0;
    wxVector<CityPos*> m_Cities;

public:
    static wxBitmap c_WorldMap;
    // Which layer lies under each point of the zone layers (see above).
    static wxImage c_ZoneIndex;
    static wxBitmap c_City;

private:
    // The world map at a third of its size, made once with a smooth filter:
    // the unzoomed map is drawn from it without scaling on every hover.
    static wxBitmap c_WorldMapSmall;
    // The full map's size, known before the map is read; whether
    // LoadPictures has run.
    static wxSize c_WorldMapSize;
    static bool c_PicturesLoaded;
    // The full map, read on its first need.
    static const wxBitmap& WorldMap();
    // The layers read so far, as program bitmaps, by index.
    static std::map<int, wxBitmap> c_LayerBitmaps;
    static const wxBitmap& LayerBitmap(int layer);

    wxDECLARE_DYNAMIC_CLASS(CTimeZoneMap);
    wxDECLARE_EVENT_TABLE();
};
