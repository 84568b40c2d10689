/*
 * Answers questions about display rectangles from one of two sources: the fixed list while one is
 * set, otherwise wxDisplay, asked anew at each call. The two list getters share GetAreas, while
 * the main display and the point lookup test c_Fixed themselves.
 */
#include "Displays.h"

#include <wx/display.h>

#include <memory>

namespace
{
// Null means the real displays; an empty list is still a fixed one, with no display in it.
std::unique_ptr<std::vector<CDisplays::Area>> c_Fixed;

std::vector<CDisplays::Area> GetAreas()
{
    if (c_Fixed)
        return *c_Fixed;
    std::vector<CDisplays::Area> result;
    const unsigned count = wxDisplay::GetCount();
    for (unsigned i = 0; i < count; ++i)
    {
        const wxDisplay display(i);
        result.push_back({display.GetGeometry(), display.GetClientArea()});
    }
    return result;
}
} // namespace

std::vector<wxRect> CDisplays::GetGeometries()
{
    std::vector<wxRect> result;
    for (const Area& area : GetAreas())
        result.push_back(area.geometry);
    return result;
}

std::vector<wxRect> CDisplays::GetClientAreas()
{
    std::vector<wxRect> result;
    for (const Area& area : GetAreas())
        result.push_back(area.clientArea);
    return result;
}

wxRect CDisplays::GetMainGeometry()
{
    if (c_Fixed)
        return c_Fixed->empty() ? wxRect() : c_Fixed->front().geometry;
    if (wxDisplay::GetCount() == 0)
        return wxRect();
    return wxDisplay().GetGeometry();
}

int CDisplays::GetFromPoint(const wxPoint& point)
{
    if (!c_Fixed)
        return wxDisplay::GetFromPoint(point);
    // The first match wins where rectangles overlap. With displays 100 wide at x 0 and x 100, the
    // point (100, 0) gives 1, since a rectangle excludes its right edge.
    for (size_t i = 0; i < c_Fixed->size(); ++i)
        if ((*c_Fixed)[i].geometry.Contains(point))
            return static_cast<int>(i);
    return -1;
}

void CDisplays::SetGeometries(const std::vector<wxRect>* geometries)
{
    if (!geometries)
    {
        c_Fixed.reset();
        return;
    }
    std::vector<Area> areas;
    for (const wxRect& geometry : *geometries)
        areas.push_back({geometry, geometry});
    SetAreas(&areas);
}

void CDisplays::SetAreas(const std::vector<Area>* areas)
{
    if (areas)
        c_Fixed = std::make_unique<std::vector<Area>>(*areas);
    else
        c_Fixed.reset();
}
