#pragma once

#include <wx/gdicmn.h>

#include <vector>

// Geometries of the attached displays. Tests put a fixed list in place so
// that placement does not depend on the screen the tests run on.
class CDisplays
{
public:
    // In the toolkit's display index order; empty without displays.
    static std::vector<wxRect> GetGeometries();
    // The main display; an empty rectangle without displays. In a fixed list
    // the first entry is the main display.
    static wxRect GetMainGeometry();

    // Uses a copy of the list from now on; null goes back to the real
    // displays.
    static void SetGeometries(const std::vector<wxRect>* geometries);
};
