#pragma once

#include <wx/gdicmn.h>

#include <vector>

// Geometries of the attached displays. Tests put a fixed list in place so
// that placement does not depend on the screen the tests run on.
class CDisplays
{
public:
    // One display: its full rectangle and its work area (the part that
    // panels and docks leave free).
    struct Area
    {
        wxRect geometry;
        wxRect clientArea;
    };

    // In the toolkit's display index order; empty without displays.
    static std::vector<wxRect> GetGeometries();
    // The work areas, in the same order.
    static std::vector<wxRect> GetClientAreas();
    // The main display; an empty rectangle without displays. In a fixed list
    // the first entry is the main display.
    static wxRect GetMainGeometry();
    // The index of the display that holds the point; -1 when none does.
    static int GetFromPoint(const wxPoint& point);

    // Uses a copy of the list from now on; null goes back to the real
    // displays. Fixed geometries have work areas equal to them.
    static void SetGeometries(const std::vector<wxRect>* geometries);
    static void SetAreas(const std::vector<Area>* areas);
};
