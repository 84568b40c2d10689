#include "Skin.h"

#include "Color.h"
#include "Element.h"

CSkin::CSkin(const wxString& name) : m_Name(name) {}

CSkin::~CSkin()
{
    for (CElementMap::iterator it = m_Elements.begin(); it != m_Elements.end(); ++it)
        delete it->second;
    for (CColorMap::iterator it = m_Colors.begin(); it != m_Colors.end(); ++it)
        delete it->second;
}
