/*
 * Brings the items of a calendar file into a single calendar. The handler parses the file into
 * libical components, the user picks the receiver when several calendars qualify, and the store
 * takes the items one by one and writes them out in one flush at the end. The exits before the
 * adding loop release the components through FreeAll.
 */
#include "DropTarget.h"

#include "CalendarManager.h"
#include "Config.h"
#include "CoreServices.h"
#include "Log.h"
#include "SetupMessages.h"
#include "ShellApplication.h"
#include "Util.h"

#include <wx/intl.h>

#include <libical/ical.h>

#include <set>

namespace
{
// The enabled calendars that take writes, in the settings' order.
wxArrayString WritableCalendars(CCalendarManager* store)
{
    wxArrayString names;
    CConfig* config = GetCoreConfig();
    if (!config || !store)
        return names;
    // Either kind of item is enough: event flags 1 and task flags 2 give 3, and 3 & 2 is not zero.
    // Names without a handler and disabled calendars are passed over.
    const int writeBit = 2;
    for (const wxString& name : config->m_CalendarNames)
    {
        CCalendarHandler* handler = store->FindHandler(name);
        if (handler && handler->m_Enabled &&
            ((CUtil::GetHandlerEventFlags(handler) | CUtil::GetHandlerTaskFlags(handler)) & writeBit))
            names.Add(name);
    }
    return names;
}

void FreeAll(CIcalComponentArray& items)
{
    for (icalcomponent* item : items)
        icalcomponent_free(item);
    // Clearing the array leaves no pointers to freed components behind.
    items.clear();
}

wxString UidOf(icalcomponent* item)
{
    const char* uid = icalcomponent_get_uid(item);
    return uid ? wxString::FromUTF8(uid) : wxString();
}
} // namespace

bool CDropTarget::Import(CCalendarHandler* handler, const wxString& path, wxWindow* parent, bool quiet)
{
    CIcalComponentArray items;
    {
        CSetupMessages::Busy busy;
        if (!handler || !handler->Import(items, path))
        {
            // Also covers items that were added to the array before the handler failed; on an
            // empty array it does nothing.
            FreeAll(items);
            return false;
        }
    }
    // Items read from a file that was read only in part (cut off, damaged)
    // are imported, but the user learns what was left behind.
    const wxString problem = handler->GetImportProblem();
    const int read = static_cast<int>(items.size());

    IShellApplication* application = GetShellApplication();
    CCalendarManager* store = application ? application->GetCalendarManager() : nullptr;
    const wxArrayString candidates = WritableCalendars(store);
    // Returns true although nothing is stored: the file itself was readable, so the caller must
    // not go on to the next plugin.
    if (candidates.empty())
    {
        CSetupMessages::Warning(parent, "Import failed.",
                                _("There are no calendars available that are able to store the item."));
        FreeAll(items);
        return true;
    }

    CCalendarHandler* receiver = nullptr;
    if (candidates.size() == 1)
        receiver = store->FindHandler(candidates[0]);
    else
    {
        const int chosen = CSetupMessages::SingleChoice(parent, _("Select the calendar for the imported items:"),
                                                        _("Calendar"), candidates, 0);
        // An index outside the list, such as a negative one, leaves receiver null and ends in the
        // warning below.
        if (chosen >= 0 && chosen < static_cast<int>(candidates.size()))
            receiver = store->FindHandler(candidates[chosen]);
    }
    if (!receiver)
    {
        CSetupMessages::Warning(parent, "Vantorelle",
                                _("You need to select at least one calendar for the imported events"));
        FreeAll(items);
        return true;
    }

    CHandlerArray calendars;
    calendars.push_back(receiver);
    int imported = 0;
    // Items already in the store under the same UID are replaced by the
    // imported copies; the user is told how many.
    std::set<wxString> replaced;
    {
        CSetupMessages::Busy busy;
        for (icalcomponent* item : items)
        {
            const wxString uid = UidOf(item);
            // The store has to be asked before AddComponent; afterwards it would find the new item
            // itself and each import would look like a replacement. Items without a UID are not
            // looked up.
            const bool known = !uid.empty() && store->GetComponent(uid) != nullptr;
            if (store->AddComponent(item, calendars, CCalendarManager::ADD_WRITE | CCalendarManager::ADD_OVERWRITE))
            {
                ++imported;
                // A set, so a UID that several items share counts once.
                if (known)
                    replaced.insert(uid);
            }
        }
        // Drops the pointers without freeing the components, unlike FreeAll: each has been passed
        // to the store by now.
        items.clear();
    }
    CLog::Debug(wxString::Format("Imported %i items of %s into %s, %i of them replacing stored items", imported, path,
                                 receiver->m_Name, static_cast<int>(replaced.size())));
    bool written = true;
    // The flush reports through written whether the items were saved; if not, the success message
    // below is left out.
    if (store->FlushComponents(written) && application)
        application->RedrawAll(false, false);
    // The two numbers can differ: read counts what the handler parsed, imported what the store
    // accepted, for example 10 and 8.
    if (!problem.empty())
    {
        // Not a success, quiet or not: part of the file is missing.
        wxString message = wxString::Format(_("Only %i items could be read from the file; the rest of it was "
                                              "cut off or cannot be read:"),
                                            read) +
                           "\n" + problem + "\n\n" + wxString::Format(_("%i items were imported."), imported);
        CSetupMessages::Warning(parent, _("The file was not read whole."), message);
    }
    else if (!quiet && written)
    {
        wxString message = wxString::Format(_("Imported %i items successfully."), imported);
        if (!replaced.empty())
            message += "\n" + wxString::Format(_("%i of them replaced items with the same UID."),
                                               static_cast<int>(replaced.size()));
        CSetupMessages::Information(parent, "Vantorelle", message);
    }
    return true;
}
