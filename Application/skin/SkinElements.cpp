// The skin's elements and named colours: the built-in elements, the
// registries and run-time access to their attributes.

#include "Skin.h"

#include "Color.h"
#include "CoreServices.h"
#include "Element.h"
#include "ElementBitmap.h"
#include "ElementFont.h"
#include "ImageTools.h"
#include "Log.h"
#include "Util.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

namespace
{
// The pointer is good only as long as the string it came from, so use it within the same log call.
const wchar_t* W(const wxString& text)
{
    return static_cast<const wchar_t*>(text.wc_str());
}

CElementBitmap* MakeBitmap(const wxString& id, const wxString& path, int frames)
{
    CElementBitmap* element = new CElementBitmap(id);
    element->Set("file", CSkin::GetArchiveLocation(path));
    // A single image leaves the element at its own default frame count.
    if (frames > 1)
        element->Set("frames", wxString::Format("%i", frames));
    return element;
}
} // namespace

wxString CSkin::GetArchiveLocation(const wxString& path)
{
    const ICoreServices* services = GetCoreServices();
    const wxString folder = services ? services->GetPath(PATH_RESOURCES) : wxString();
    // Only the archive's own path is encoded; the "#" must stay as it is, since it separates the
    // archive from the entry inside it. The folder has to end with a separator, because the file
    // name is appended directly. With the folder "/opt/app/" and the path "res/globe.png" the
    // result ends in "resources.zrc#zip:/res/globe.png".
    return "file:" + CUtil::EncodePath(folder + "resources.zrc") + "#zip:/" + path;
}

bool CSkin::ReadElements()
{
    // Runs after the skin's own elements are loaded. Without overwrite, AddElement deletes the
    // built-in one when the skin has defined the same id, so none of these pointers may be used
    // afterwards.
    AddElement(MakeBitmap("internal.button.globe", "res/globe.png", 3), false);
    AddElement(MakeBitmap("internal.background.drag", "res/schedule-drag-area.png", 1), false);
    CElementFont* font = new CElementFont("internal.font.small");
    font->Set("face", "Arial");
    font->Set("size", "8");
    AddElement(font, false);
    AddElement(MakeBitmap("internal.todo.drag.start", "res/list-drag-start.png", 1), false);
    AddElement(MakeBitmap("internal.todo.drag.target", "res/list-drag-target.png", 1), false);
    return true;
}

bool CSkin::ReadColors()
{
    // The base adds no colours. CSkinManager::LoadSkin ignores this result, so false does not make
    // the skin fail.
    return false;
}

wxString CSkin::CreateDefaultTray()
{
    // Calling this again is harmless to the registry: elements already there stay, and the
    // returned id is valid either way.
    AddElement(MakeBitmap("default.trayicon", "res/trayicon-mac.png", 31), false);
    AddElement(MakeBitmap("default.trayicon.large", "res/trayicon-large.png", 31), false);
    return "default.trayicon.large";
}

bool CSkin::CheckElement(const wxString& id)
{
    return m_Elements.find(id) != m_Elements.end();
}

CElement* CSkin::GetElement(const wxString& id)
{
    // An empty id means that no element was asked for, so it is not reported.
    if (id.empty())
        return nullptr;
    CElementMap::iterator it = m_Elements.find(id);
    if (it == m_Elements.end())
    {
        // The insertion succeeds only the first time an id is missing, which limits the warning to
        // one for each id.
        if (m_ReportedMissing.insert(id).second)
            CLog::WarningArgs(L"The element cannot be found \"%s\".", W(id));
        return nullptr;
    }
    return it->second;
}

bool CSkin::AddElement(CElement* element, bool overwrite)
{
    // Counted even when the element is then refused; compare revisions for difference only, not as
    // a number of changes.
    m_Revision++;
    if (!element)
    {
        CLog::Warning("The element is NULL.");
        return false;
    }
    CElementMap::iterator it = m_Elements.find(element->GetID());
    if (it != m_Elements.end())
    {
        // The element that is stored already: nothing to replace, nothing
        // to delete.
        if (it->second == element)
            return true;
        if (!overwrite)
        {
            CLog::WarningArgs(L"The element already exists \"%s\".", W(element->GetID()));
            delete element;
            return false;
        }
        // Pointers that GetElement handed out for the old element dangle from here on, so users
        // must ask for it again.
        delete it->second;
    }
    m_Elements[element->GetID()] = element;
    return true;
}

void CSkin::CreateElement(const wxMemoryBuffer& data, const wxString& fileName, const wxString& id)
{
    m_Revision++;
    wxImage image;
    {
        // Silences the image loader's own messages; a failure is logged once below, and an element
        // already stored under the id then stays.
        wxLogNull quiet;
        wxMemoryInputStream stream(data.GetData(), data.GetDataLen());
        image.LoadFile(stream, CUtil::GetBitmapType(fileName));
    }
    if (!image.IsOk())
    {
        CLog::WarningArgs(L"Unable to create the image: %s", W(id));
        return;
    }
    // The premultiplication below works on an alpha channel, so an image without one gets it
    // first.
    if (!image.HasAlpha())
        image.InitAlpha();
    wxBitmap* bitmap = new wxBitmap(image, 32);
    CImageTools::PreMultiplyAlpha(*bitmap);
    CElementBitmap* element = new CElementBitmap(id);
    element->SetBitmap(bitmap, 0);
    AddElement(element, true);
}

bool CSkin::AddColor(CColor* color)
{
    m_Revision++;
    if (!color)
    {
        CLog::Warning("The color is NULL.");
        return false;
    }
    // Adding the colour that is already stored must not delete it.
    CColorMap::iterator it = m_Colors.find(color->GetID());
    if (it != m_Colors.end() && it->second != color)
        delete it->second;
    m_Colors[color->GetID()] = color;
    return true;
}

wxColour CSkin::GetColor(const wxString& id)
{
    if (!id.empty())
    {
        CColorMap::const_iterator it = m_Colors.find(id);
        if (it != m_Colors.end())
            return it->second->GetColor();
    }
    // Reached only when no colour has this id, so a named colour hides a colour text with the same
    // spelling.
    return CUtil::ParseColor(id);
}

void CSkin::Set(const wxString& id, const wxString& key, const wxString& value)
{
    m_Revision++;
    // Elements are looked up before colours, here and in Get, so an element hides a colour with
    // the same id.
    if (CElement* element = GetElement(id))
    {
        element->Set(key, value);
        return;
    }
    CColorMap::iterator it = m_Colors.find(id);
    if (it != m_Colors.end())
    {
        it->second->Set(key, value);
        return;
    }
    CLog::WarningArgs(L"CSkin::Set(): Unknown element or color: %s", W(id));
}

wxString CSkin::Get(const wxString& id, const wxString& key)
{
    if (CElement* element = GetElement(id))
        return element->Get(key);
    CColorMap::iterator it = m_Colors.find(id);
    if (it != m_Colors.end())
        return it->second->Get(key);
    CLog::WarningArgs(L"CSkin::Get(): Unknown element or color: %s", W(id));
    return wxEmptyString;
}
