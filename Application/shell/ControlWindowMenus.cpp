// The program's own menus that need no skin window: the months menu, the
// calendars menu, the application menu bar, and giving back the script
// items a pop-up menu borrowed.
#include "ControlWindow.h"

#include "CalendarManager.h"
#include "CommandIds.h"
#include "ContextMenu.h"
#include "CoreServices.h"
#include "Log.h"
#include "ScriptCallbacks.h"
#include "ShellApplication.h"

#include <wx/intl.h>
#include <wx/menu.h>

namespace
{
// wxTRANSLATE only marks the names for the message catalogue, so the array holds the English text.
// CreateMonthsMenu translates each name when it builds the menu, which lets a menu built after a
// language change show the new language.
const char* const c_MonthNames[] = {
    wxTRANSLATE("January"), wxTRANSLATE("February"), wxTRANSLATE("March"),     wxTRANSLATE("April"),
    wxTRANSLATE("May"),     wxTRANSLATE("June"),     wxTRANSLATE("July"),      wxTRANSLATE("August"),
    wxTRANSLATE("September"), wxTRANSLATE("October"), wxTRANSLATE("November"), wxTRANSLATE("December"),
};

wxMenuItem* Append(wxMenu* menu, int id, const wxString& label, const wxString& icon, bool checkable = false)
{
    return CContextMenu::AppendMenuItem(menu, id, label, icon, wxString(), checkable, nullptr);
}
} // namespace

// The caller owns the returned menu; CreateMenuBar passes it on to its bar.
CContextMenu* CControlWindow::CreateMonthsMenu()
{
    CContextMenu* menu = new CContextMenu;
    Append(menu, ID_CURRENT_MONTH, _("Current Month"), "house.png");
    Append(menu, ID_NEXT_MONTH, _("Next Month"), "date_next_month.png");
    Append(menu, ID_PREVIOUS_MONTH, _("Previous Month"), "date_prev_month.png");
    Append(menu, ID_NEXT_YEAR, _("Next Year"), "date_next_year.png");
    Append(menu, ID_PREVIOUS_YEAR, _("Previous Year"), "date_prev_year.png");
    menu->AppendSeparator();
    const wxString year = m_Today.Format("%Y");
    // The twelve month ids must follow ID_JANUARY without a gap, since the loop index is added to
    // it. Index 2 gives ID_JANUARY + 2, the label "March" with the year of m_Today, and the
    // picture date_3.png. The year is fixed here, so a later change of m_Today shows only in a
    // newly built menu.
    for (int month = 0; month < 12; ++month)
        Append(menu, ID_JANUARY + month, wxGetTranslation(c_MonthNames[month]) + wxString::Format(" %s", year),
               wxString::Format("date_%d.png", month + 1));
    return menu;
}

CContextMenu* CControlWindow::CreateCalendarsMenu()
{
    CContextMenu* menu = new CContextMenu;
    IShellApplication* application = GetShellApplication();
    CCalendarManager* store = application ? application->GetCalendarManager() : nullptr;
    CConfig* config = GetCoreConfig();
    size_t count = 0;
    size_t enabled = 0;
    if (config)
    {
        count = config->m_CalendarNames.size();
        for (size_t i = 0; i < count; ++i)
        {
            // The ids end where "Enable all calendars" begins.
            const int id = ID_CALENDAR_FIRST + static_cast<int>(i);
            if (id > ID_CALENDAR_LAST)
                break;
            CCalendarHandler* calendar = store ? store->FindHandler(config->m_CalendarNames[i]) : nullptr;
            // A name without a handler gets no entry but still uses up its id. The distance from
            // ID_CALENDAR_FIRST therefore stays the index into m_CalendarNames, whatever is left
            // out.
            if (!calendar)
                continue;
            Append(menu, id, config->m_CalendarNames[i], wxString(), true);
            if (calendar->m_Enabled)
            {
                menu->Check(id, true);
                ++enabled;
            }
        }
    }
    menu->AppendSeparator();
    Append(menu, ID_ENABLE_ALL_CALENDARS, _("Enable all calendars"), "calendar_add.png");
    Append(menu, ID_DISABLE_ALL_CALENDARS, _("Disable all calendars"), "calendar_delete.png");
    // With three calendars shown and one enabled, both commands can be chosen. With no configured
    // names both counts are 0 and both are greyed.
    menu->Enable(ID_DISABLE_ALL_CALENDARS, enabled > 0);
    menu->Enable(ID_ENABLE_ALL_CALENDARS, enabled != count);
    return menu;
}

// Builds the bar and keeps it in m_MenuBar without attaching it; InstallMenuBar does that.
// EnableMenuBar relies on File and View being the first two menus.
void CControlWindow::CreateMenuBar()
{
    wxMenuBar* bar = new wxMenuBar;

    wxMenu* file = new wxMenu;
    file->Append(ID_NEW_EVENT, _("New event"));
    file->Append(ID_NEW_TODO, _("New task"));
    file->AppendSeparator();
    file->Append(ID_REFRESH, _("Refresh"));
    file->Append(wxID_PREFERENCES, _("Options..."));
    file->Append(ID_MANAGER, _("Manager..."));
    file->Append(wxID_EXIT, _("Exit"));
    bar->Append(file, _("File"));

    bar->Append(CreateMonthsMenu(), _("View"));

    wxMenu* help = new wxMenu;
    help->Append(wxID_ABOUT, _("About..."));
    help->Append(wxID_HELP, _("Open help\tCtrl+?"));
    bar->Append(help, _("Help"));

    // The bar belongs to this (hidden) window, so that its commands reach
    // OnCommand; the one it replaces goes.
    wxMenuBar* old = m_MenuBar;
    m_MenuBar = bar;
    // The frame must let go of the old bar before it is deleted, or it would keep a pointer to
    // freed memory.
    if (GetMenuBar() == old)
        SetMenuBar(nullptr);
    delete old;
}

void CControlWindow::InstallMenuBar()
{
    // The desktop has no application menu bar of its own: the bar stays with
    // this window, which hands its commands on.
    if (m_MenuBar && GetMenuBar() != m_MenuBar)
        SetMenuBar(m_MenuBar);
}

// Switches the entries of File and View only, so Help stays usable while the rest is disabled.
void CControlWindow::EnableMenuBar(bool enable)
{
    if (!m_MenuBar)
        return;
    for (size_t menu = 0; menu < 2 && menu < m_MenuBar->GetMenuCount(); ++menu)
        for (wxMenuItem* item : m_MenuBar->GetMenu(menu)->GetMenuItems())
            if (!item->IsSeparator())
                item->Enable(enable);
}

void CControlWindow::SetMenuDate(const wxDateTime& date)
{
    m_MenuDate = date;
    CLog::DateTime(LOG_DEBUG, "Menu date", date, false);
}

// Deleting a wxMenu deletes the items still in it, so borrowed script items have to leave first.
// m_LentItems and m_LentOwners run in parallel: entry i of one belongs to entry i of the other.
void CControlWindow::DeleteMenu(wxMenu* menu)
{
    if (!menu)
        return;
    // The registered menus own the script items: each goes back where it
    // came from, in order.
    std::vector<wxMenuItem*> keptItems;
    std::vector<wxMenu*> keptOwners;
    for (size_t i = 0; i < m_LentItems.size(); ++i)
    {
        wxMenuItem* item = m_LentItems[i];
        if (item->GetMenu() == menu)
        {
            menu->Remove(item);
            m_LentOwners[i]->Append(item);
            continue;
        }
        // Items lent to another menu stay on record until that menu is deleted.
        keptItems.push_back(item);
        keptOwners.push_back(m_LentOwners[i]);
    }
    m_LentItems.swap(keptItems);
    m_LentOwners.swap(keptOwners);
    delete menu;
}

// A null pointer or a menu of another class fails the cast and counts as no script menu.
bool CControlWindow::IsScriptMenu(wxObject* menu)
{
    CContextMenu* context = dynamic_cast<CContextMenu*>(menu);
    return context && context->HasScriptItems();
}
