#pragma once

// What the tests of the INI skin reader's sections share: running one
// section reader as the loader runs it, and the plain pictures the
// sections' bitmaps point at.

#include "SkinIni.h"

#include <wx/fileconf.h>
#include <wx/image.h>

typedef void (CSkinIni::*SectionReader)(wxFileConfig&);

// Runs the reader with the configuration positioned on the section, and
// puts the configuration back at its root.
inline void ReadSection(CSkinIni& skin, wxFileConfig& config, const wxString& section, SectionReader reader)
{
    config.SetPath("/" + section);
    (skin.*reader)(config);
    config.SetPath("/");
}

// A picture of the size in one dark colour (10, 20, 30), saved as PNG.
inline bool WritePlainPicture(const wxString& path, int width, int height)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), 10, 20, 30);
    return image.SaveFile(path, wxBITMAP_TYPE_PNG);
}
