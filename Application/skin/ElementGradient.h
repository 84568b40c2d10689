#pragma once

#include "ElementBitmap.h"

#include <wx/dynarray.h>

// Two colours blended over a 256-pixel strip, horizontal or vertical, which
// items stretch.
class CElementGradient : public CElementBitmap
{
public:
    explicit CElementGradient(const wxString& id);

    void Set(const wxString& key, const wxString& value) override;
    wxString Get(const wxString& key) override;
    // The same strip for every index.
    wxBitmap* GetBitmap(int index) override;

    // As CElementSolid::SetColor, for the start and the end colour.
    void SetColor1(const wxArrayInt& color);
    void SetColor2(const wxArrayInt& color);
    void SetDirection(const wxString& direction) { m_Direction = direction; }

protected:
    wxBitmap m_Rendered;
    wxArrayInt m_Color1;
    wxArrayInt m_Color2;
    wxString m_Direction;
};
