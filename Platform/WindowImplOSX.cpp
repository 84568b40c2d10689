#include "WindowImplOSX.h"

#include <wx/settings.h>

int CWindowImplOSX::c_DarkModeOverride = -1;

bool CWindowImplOSX::IsDarkMode()
{
    if (c_DarkModeOverride >= 0)
        return c_DarkModeOverride != 0;
    // Under GTK this looks at the theme's window colours, which follow the
    // desktop's dark preference.
    return wxSystemSettings::GetAppearance().IsDark();
}
