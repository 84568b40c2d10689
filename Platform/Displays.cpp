#include "Displays.h"

#include <wx/display.h>

#include <memory>

namespace
{
std::unique_ptr<std::vector<wxRect>> c_Fixed;
} // namespace

std::vector<wxRect> CDisplays::GetGeometries()
{
    if (c_Fixed)
        return *c_Fixed;
    std::vector<wxRect> result;
    const unsigned count = wxDisplay::GetCount();
    for (unsigned i = 0; i < count; ++i)
        result.push_back(wxDisplay(i).GetGeometry());
    return result;
}

wxRect CDisplays::GetMainGeometry()
{
    if (c_Fixed)
        return c_Fixed->empty() ? wxRect() : c_Fixed->front();
    if (wxDisplay::GetCount() == 0)
        return wxRect();
    return wxDisplay().GetGeometry();
}

void CDisplays::SetGeometries(const std::vector<wxRect>* geometries)
{
    if (geometries)
        c_Fixed = std::make_unique<std::vector<wxRect>>(*geometries);
    else
        c_Fixed.reset();
}
