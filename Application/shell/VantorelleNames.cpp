// The application object's static texts and names, kept apart from its
// services so that the message box and the single-instance channel can be
// linked without them.
#include "Vantorelle.h"

#include "Util.h"
#include "WindowImplOSX.h"

wxString CVantorelle::GetApplicationTitle()
{
    // The program exists only as a 64-bit build.
    return "Vantorelle 64-Bit " + CUtil::GetVersionNumber();
}

bool CVantorelle::IsExecutableFunction(const wxString& name)
{
    return name.StartsWith("Global_") || name.StartsWith("Hotkey_") || name.StartsWith("Vantorelle_");
}

wxString CVantorelle::FindDataFolder(const wxString& programFolder)
{
    return CoreFolders::DataFolder(programFolder);
}

wxString CVantorelle::GetDefaultSkinName()
{
    return CWindowImplOSX::DoesDesktopSupportNativeTransparency() ? "Duskline4" : "Prismatica";
}
