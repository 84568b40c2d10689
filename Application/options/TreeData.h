#pragma once

#include "Util.h"

#include <wx/arrstr.h>
#include <wx/string.h>
#include <wx/treebase.h>

#include <memory>
#include <vector>

struct Variable;
typedef std::vector<Variable*> CVariableArray;

// The per-window settings that the window settings dialog shows and hands
// back as one block.
struct WindowSettingsBlock
{
    int m_WindowScale = 100; // percent
    bool m_WindowVisible = true;
    bool m_GrowUpwards = false;
    // 0: no override of the window level (the default applies); n >= 1: the
    // override n - 1.
    int m_WindowPosition = 0;
    // 0: no override of click-through; 1: on; 2: off.
    int m_ClickThrough = 0;
    bool m_HasEventList = false;
    bool m_EventListHideDismissed = false;
    bool m_EventListHidePastEvents = false;
    bool m_EventListReverseSorting = false;
    bool m_EventListShowEmptyDays = false;
    bool m_HasTodoList = false;
    int m_TodoListSorting = 0;  // eTodoListSorting
    int m_TodoListSorting2 = 0; // eTodoListSorting
    bool m_TodoListReversePrimarySorting = false;
    bool m_TodoListReverseSecondarySorting = false;
    bool m_TodoListEmptyAtTop = false;
    bool m_TodoListHideCompleted = false;
    bool m_TodoListHideCanceled = false;
    bool m_TodoListHideComing = false;
};

// Which groups of settings the window settings dialog shows.
enum eSkinSettingsPages
{
    SKIN_PAGE_SCALE = 0x1,
    SKIN_PAGE_VISIBILITY = 0x2,    // visible, grow upwards
    SKIN_PAGE_POSITION = 0x4,      // window level, click-through
    SKIN_PAGE_GENERAL = 0x8,       // only opens the general group
    SKIN_PAGE_FILTERS = 0x10,      // calendar and category filters
    SKIN_PAGE_TODO_LIST = 0x20,
    SKIN_PAGE_EVENT_LIST = 0x40,
    SKIN_PAGE_TRAY_ICON = 0x8000, // alone: the tray icon's element
    SKIN_PAGES_WINDOW = 0x1F,
    SKIN_PAGES_TODAY = 0x15,
    SKIN_PAGES_SPECIAL = 0x1, // alarm and tooltip windows
};

// The values of one window's settings as the options dialog read them,
// kept beside its record: the dialog's OK writes only what the user
// changed there, so that what changed meanwhile elsewhere (the window's own
// settings dialog, its menu, a script) is not written over.
struct WindowValues : WindowSettingsBlock
{
    wxString m_WindowId;  // the window id they were read for
    CStringMap m_Variables; // name -> value
    CStringMap m_Actions;
    wxString m_TrayIconElement;
    wxArrayString m_IncludedCalendars;
    wxArrayString m_ExcludedCalendars;
    wxArrayString m_IncludedCategories;
    wxArrayString m_ExcludedCategories;
};

// Everything one skin window has of its own: the per-window settings, the
// skin's variables for it, and for the tray icon its mouse actions and
// element. Attached to the window's item in the options dialog's window
// trees, or made for one edit of a live window.
//
// The record owns its texts, lists and map, never the variables it points
// to: their owner is whoever made the copies.
class CTreeData : public wxTreeItemData, public WindowSettingsBlock
{
public:
    ~CTreeData() override = default;

    // The window id: the name, then ".n" when the instance number n > 0.
    wxString GetWindowId() const;

    int m_Instance = 0;
    wxString m_Skin;
    wxString m_Window;
    CVariableArray m_Variables;
    // Tray icon mouse actions: variable name -> action text.
    CStringMap m_Actions;
    wxString m_TrayIconElement;
    wxArrayString m_TrayIconElements;
    wxArrayString m_IncludedCalendars;
    wxArrayString m_ExcludedCalendars;
    wxArrayString m_IncludedCategories;
    wxArrayString m_ExcludedCategories;
    // What the settings held when the options dialog read the record; null
    // for a record made since (a window activated there), which is written
    // whole.
    std::shared_ptr<WindowValues> m_Read;
};
