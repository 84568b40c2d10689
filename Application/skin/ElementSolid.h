#pragma once

#include "ElementBitmap.h"

#include <wx/dynarray.h>

// One colour as a one-pixel bitmap, which items stretch.
class CElementSolid : public CElementBitmap
{
public:
    explicit CElementSolid(const wxString& id);

    void Set(const wxString& key, const wxString& value) override;
    wxString Get(const wxString& key) override;
    // The same one-pixel bitmap for every index.
    wxBitmap* GetBitmap(int index) override;

    // Red, green, blue, alpha; a shorter list is filled up with 255, a
    // longer one cut to four.
    void SetColor(const wxArrayInt& color);

protected:
    static wxArrayInt ToFourChannels(const wxArrayInt& color);

    wxBitmap m_Rendered;
    wxArrayInt m_Color;
};
