// INI skins: the input is the skin's INI file, beside the pictures of the
// INI test skin. It is described for the skin list, read whole, and its
// calendar, event list and task list windows, its alarm window and its
// tooltip are made, laid out and drawn (off the screen), as the program
// does with an active skin.
#include "Config.h"
#include "ConfigFile.h"
#include "FuzzSupport.h"
#include "ItemServices.h"
#include "SkinData.h"
#include "SkinInfo.h"
#include "SkinIni.h"
#include "SkinServices.h"
#include "WindowAlarm.h"
#include "WindowContainer.h"
#include "WindowServices.h"
#include "WindowTooltip.h"

#include <wx/config.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <memory>

namespace
{
// Answers the items of the skin without an application behind them: managers and tooltips are null
// and requests are dropped. The displayed month is fixed at March 2030, so it doesn't depend on
// the day of the run. Only the menu context is a real object, because its address is handed out.
class ItemServices : public IItemServices
{
public:
    wxDateTime GetDisplayDate() const override { return wxDateTime(1, wxDateTime::Mar, 2030); }
    void SetDisplayMonth(const wxDateTime&) override {}
    bool HasTooltipWindow() const override { return false; }
    TooltipClient* GetCurrentTooltip() const override { return nullptr; }
    void DisableTooltip() override {}
    void EnableTooltip(bool) override {}
    TooltipClient* CreateTooltip(CComponentArray&, IItemWindow*, const wxRect&, const wxDateTime&) override
    {
        return nullptr;
    }
    ItemMenuContext* GetMenuContext() override { return &m_Context; }
    void SetMenuDate(const wxDateTime&) override {}
    void OpenEventDialog(const wxString&, const wxDateTime*, bool, const wxString&, const wxDateTime*) override {}
    void OpenTodoDialog(const wxString&, eTodoListSorting, const wxVariant*, const wxString&, const wxString&) override
    {
    }
    void ExecuteAction(const Action*) override {}
    CCalendarManager* GetCalendarManager() const override { return nullptr; }
    CTaskManager* GetTaskManager() const override { return nullptr; }

    ItemMenuContext m_Context;
};

// Gives windows a title and nothing else: redraw requests do nothing, so the one drawing started
// by the harness is its own call to RedrawContents.
class WindowServices : public IWindowServices
{
public:
    SkinData* GetSkinData() const override { return nullptr; }
    CWindowManager* GetWindowManager() const override { return nullptr; }
    wxString GetWindowTitle() const override { return "Vantorelle"; }
    void RedrawAll(bool, bool) override {}
    bool RedrawOne(CWindowContainer*, bool, wxPoint&) override { return false; }
    bool IsRedrawingAll() const override { return false; }
};

// Deletes a window at once when asked to destroy it, so the caller must not use the pointer
// afterwards. Tray icons are neither made nor bound.
class SkinServices : public ISkinServices
{
public:
    CTrayIcon* GetTrayIcon(int) override { return nullptr; }
    void BindTrayIcon(CTrayIcon&, CSkin*, const wxString&) override {}
    void DestroyWindow(CWindowTooltip* window) override { delete window; }
    void DestroyWindow(CWindowAlarm* window) override { delete window; }
    void DestroyWindow(CWindowContainer* window) override { delete window; }
};

// Holds what is prepared once and shared by all inputs: the skin folder with its pictures, the
// settings and the registered services. Only the INI file in the folder is rewritten for each
// input.
struct World
{
    World()
    {
        FakeCoreServices& services = fuzz::Services(true);
        m_Folder = services.GetPath(PATH_SKINS_SETTINGS) + "Fuzz/";
        if (!wxFileName::Mkdir(m_Folder, 0700, wxPATH_MKDIR_FULL))
            fuzz::Fail("cannot make the skin folder");
        wxArrayString pictures;
        // wxDIR_FILES without wxDIR_DIRS keeps the search to the folder itself. The paths come
        // back in full, so the copy below takes only the file name: ".../Harbour/a.png" becomes
        // "a.png" in the skin folder.
        wxDir::GetAllFiles(wxString(VT_TEST_DATA) + "/skin-ini/Harbour", &pictures, "*.png", wxDIR_FILES);
        if (pictures.empty())
            fuzz::Fail("no pictures of the INI test skin");
        for (const wxString& picture : pictures)
            wxCopyFile(picture, m_Folder + wxFileName(picture).GetFullName());
        m_File = new CConfigFile(services.GetPath(PATH_SETTINGS) + "vantorelle2.ini");
        // The file becomes the current wxWidgets configuration before the settings model is made;
        // keep this order.
        wxConfigBase::Set(m_File);
        m_Config = new CConfig(false);
        services.m_Config = m_Config;
        // The registered pointers lead to members of this object, so it must outlive every window
        // and skin that uses the services.
        SetItemServices(&m_Items);
        SetWindowServices(&m_Windows);
        SetSkinServices(&m_Skins);
    }

    wxString m_Folder;
    CConfigFile* m_File = nullptr;
    CConfig* m_Config = nullptr;
    ItemServices m_Items;
    WindowServices m_Windows;
    SkinServices m_Skins;
};

// Lays the window out and draws it, as a redraw of the program does.
void Draw(CWindowContainer* window)
{
    // Takes null for a window the skin didn't make, and draws nothing when Initialize reports
    // failure.
    if (window && window->Initialize(false))
        window->RedrawContents(false);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Made at the first input and never deleted, so the services stay registered and valid until
    // the process ends.
    static World* world = new World();
    const wxString path = world->m_Folder + "Fuzz.ini";
    if (!WriteFile(path, fuzz::Bytes(data, size)))
        fuzz::Fail("cannot write the input");

    {
        // The description is read through a skin object of its own, which is gone before the full
        // reading starts. The info is declared after the skin and is therefore freed before it.
        CSkinIni described(path, "Fuzz:Fuzz.ini");
        described.LoadSkin(true);
        std::unique_ptr<SkinInfo> info(described.GetSkinInfo());
    }

    // The set owns the windows and, last, the skin.
    SkinData set;
    CSkinIni* skin = new CSkinIni(path, "Fuzz:Fuzz.ini");
    // Entered into the set before it is loaded, so the early return below leaves the skin to the
    // set as well.
    set.m_Skins["Fuzz:Fuzz.ini"] = skin;
    if (!skin->LoadSkin(false) || !skin->ReadElements())
        return 0;
    skin->ReadColors();
    skin->ReadCategories(false);
    // An id for which CreateWindow gives null is skipped, so the list holds only real windows.
    // They are all made before the first one is drawn.
    for (const char* id : {"Calendar", "Event List", "Todo List", "Calendar.2"})
        if (CWindowContainer* window = skin->CreateWindow(id))
            set.m_Windows.push_back(window);
    set.m_Alarm = skin->CreateAlarm();
    set.m_Tooltip = skin->CreateTooltip();
    for (CWindowContainer* window : set.m_Windows)
        Draw(window);
    // The alarm window may be null here, which Draw accepts.
    Draw(set.m_Alarm);
    return 0;
}
