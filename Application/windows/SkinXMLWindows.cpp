/*
 * Turns the definition elements of an XML skin into live windows. An id is cut down to its
 * definition name and looked up in the reader's node map; the window is then made, created on the
 * platform, and given its attributes and items in that order. While this runs, the reader holds
 * the window's variable section as shared state, and a scope object clears it on the way out. The
 * factory at the end forwards to these functions and to the presence readers, and makes an ini
 * skin itself.
 */
#include "SkinXMLWindows.h"

#include "Action.h"
#include "Log.h"
#include "SkinIni.h"
#include "SkinXML.h"
#include "SkinXMLItems.h"
#include "SkinXMLPresence.h"
#include "Util.h"
#include "WindowContainer.h"

namespace
{
const wchar_t* W(const wxString& text)
{
    // The pointer leads into the string's own buffer, so it must not outlive text; a temporary
    // lasts just to the end of the log call.
    return text.wc_str();
}

// Resets the reader's variable section however the reading ends.
class SectionScope
{
public:
    // The section is reset to empty and not to its former value, so a nested scope would take the
    // outer one's section away.
    SectionScope(CSkinXML* reader, const wxString& section) : m_Reader(reader)
    {
        m_Reader->SetVariableSection(section);
    }
    ~SectionScope() { m_Reader->SetVariableSection(wxEmptyString); }

private:
    CSkinXML* m_Reader;
};

// An attribute as a number: preset is the text used for a missing attribute, fallback the number
// for text that does not convert. Callers keep the two equal.
long Number(CSkinXML* reader, wxXmlNode* node, const char* name, const char* preset, long fallback)
{
    return CItem::ToNumber(reader->GetPropertyValue(node, name, preset, true), fallback);
}

CWindowContainer* MakeWindow(CSkinXML* reader, const wxString& windowId, wxXmlNode* definition)
{
    // The caller gets the window. Create comes before the parsing, so attributes and items are
    // applied to a window that already has its platform part.
    CWindowContainer* window = new CWindowContainer(windowId, reader);
    window->Create();
    CSkinXMLWindows::ParseCommonWindow(reader, window, definition);
    CSkinXMLItems::ParseItems(reader, window, nullptr, definition->GetChildren(), nullptr);
    return window;
}
} // namespace

CWindowContainer* CSkinXMLWindows::CreateWindow(CSkinXML* reader, const wxString& windowId)
{
    wxString name;
    // The bare name finds the definition, while the whole id stays the variable section and the
    // window's id. "Calendar.2" thus reads the definition "Calendar" but keeps its own variables.
    CUtil::SplitWindowID(windowId, name, nullptr);
    SectionScope section(reader, windowId);
    if (windowId.Find('/') != wxNOT_FOUND)
    {
        CLog::ErrorArgs(L"Window \"%s\" cannot be created because its name contains an illegal character.",
                        W(windowId));
        return nullptr;
    }
    const CNodeMap& definitions = reader->GetWindowNodes();
    const CNodeMap::const_iterator found = definitions.find(name);
    if (found == definitions.end())
    {
        CLog::ErrorArgs(L"Unable to create a window with id \"%s\". The skin doesn't contain such.", W(windowId));
        return nullptr;
    }
    return MakeWindow(reader, windowId, found->second);
}

CWindowContainer* CSkinXMLWindows::CreateToday(CSkinXML* reader)
{
    // The node is tested before the section is set, so a skin without this window leaves the
    // reader as it was.
    wxXmlNode* definition = reader->GetTodayNode();
    if (!definition)
    {
        CLog::Error("Unable to create the today window. The skin doesn't contain such.");
        return nullptr;
    }
    SectionScope section(reader, "Today");
    return MakeWindow(reader, "Today", definition);
}

void CSkinXMLWindows::ParseCommonWindow(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node)
{
    window->SetSkinSize(wxSize(Number(reader, node, "w", "-1", -1), Number(reader, node, "h", "-1", -1)));
    window->SetMinimumSize(wxSize(Number(reader, node, "minW", "-1", -1), Number(reader, node, "minH", "-1", -1)));
    window->SetMaximumSize(wxSize(Number(reader, node, "maxW", "-1", -1), Number(reader, node, "maxH", "-1", -1)));
    window->SetSizeStep(wxSize(Number(reader, node, "stepW", "1", 1), Number(reader, node, "stepH", "1", 1)));
    window->SetAlphaThreshold(Number(reader, node, "threshold", "64", 64));

    const wxString create = reader->GetPropertyValue(node, "oncreate", wxEmptyString, false);
    if (!create.empty())
        window->SetCreateAction(CUtil::ParseAction(create));
    const wxString init = reader->GetPropertyValue(node, "oninit", wxEmptyString, false);
    if (!init.empty())
        window->SetInitalizeAction(CUtil::ParseAction(init));

    const wxString resize = reader->GetPropertyValue(node, "resize", "NONE", false);
    if (!resize.empty())
        window->SetResizeMode(CUtil::ParseResize(resize));
    // A plain number: the text as it stands, no arithmetic.
    window->SetResizeMargin(
        CItem::ToNumber(reader->GetPropertyValue(node, "resizemargin", "16", false), 16));
    // -1 stands for a missing rate and leaves the window's own update rate in place.
    const long rate = Number(reader, node, "updaterate", "-1", -1);
    if (rate != -1)
        window->SetUpdateRate(rate);
}

// ---- the factory ----

CWindowContainer* CSkinXMLWindowFactory::CreateWindow(CSkinXML* reader, const wxString& windowId)
{
    return CSkinXMLWindows::CreateWindow(reader, windowId);
}

CWindowContainer* CSkinXMLWindowFactory::CreateToday(CSkinXML* reader)
{
    return CSkinXMLWindows::CreateToday(reader);
}

CWindowTooltip* CSkinXMLWindowFactory::CreateTooltip(CSkinXML* reader)
{
    return CSkinXMLPresence::CreateTooltip(reader);
}

CWindowAlarm* CSkinXMLWindowFactory::CreateAlarm(CSkinXML* reader)
{
    return CSkinXMLPresence::CreateAlarm(reader);
}

void CSkinXMLWindowFactory::InitializeTrayIcon(CSkinXML* reader, CTrayIcon& trayIcon)
{
    CSkinXMLPresence::InitializeTrayIcon(reader, trayIcon);
}

CSkin* CSkinXMLWindowFactory::CreateIniSkin(const wxString& path, const wxString& name)
{
    return new CSkinIni(path, name);
}
