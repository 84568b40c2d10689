#pragma once

#include "Util.h"

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/gdicmn.h>
#include <wx/hashmap.h>
#include <wx/string.h>

#include <vector>

struct CalendarComponent;

// Kinds of drawn thing, as requesters pass them to the appearance queries.
enum
{
    TARGET_CALENDAR_DAYS = 1,
    TARGET_EVENT_LIST = 2,
    TARGET_TASK_LIST = 4,
    TARGET_ALARM_LIST = 8,
    TARGET_TOOLTIP = 16,
    TARGET_EVENT_BOXES = 32,
    TARGET_EVENT_BOX_ICONS = 64,
    TARGET_DAY_BAR = 128,
    TARGET_ALL = -1,
};

// How one kind of text, cell or row is drawn. Plain record, copied by value.
// The field names are the attribute names of the skin formats and the keys
// of CAppearanceContainer::Set and Get.
struct AppearanceItem
{
    AppearanceItem();

    int target;        // bit mask of the kinds of thing it serves; -1 all
    wxString window;   // window id or base name it is limited to; empty: all
    int layer;         // lists are drawn in ascending layer order
    int priority;      // on one layer the higher priority wins
    int visible;       // 0 hides the record from every query
    int showalways;    // always added when lists are combined, never replaced
    int ignoredefault; // read by the items that draw with it
    eAlign align;
    wxString element; // id of the element to draw with
    wxString color;   // colour id or colour text
    wxString linkcolor;
    eEffect effect;
    wxString effectcolor;
    int effectblur;
    wxPoint effectoffset;
    wxArrayInt padding; // left, top, right, bottom
    wxArrayInt offset;  // x, y
    int indent;
    eScaling scaling;
    wxArrayInt margins; // nine-part borders: left, top, right, bottom
    // Set and read by the month calendar only: the first two values move
    // the cell, the last two narrow it. Empty when not set.
    wxArrayInt cellmargins;

    // Every field equal (a field added above belongs here too).
    bool operator==(const AppearanceItem& other) const;
};

// Lists made by combining hold copies that the caller owns; lists that the
// registry's queries return hold pointers that the registry owns.
typedef std::vector<AppearanceItem*> CAppearanceItemArray;
WX_DECLARE_STRING_HASH_MAP(int, CAppearanceIndexMap);

// A registry of appearance record lists, each addressed by a small index or
// by a name registered for it. Items hold one with fixed indices, skins one
// with category names. Owns every list and every record in them.
class CAppearanceContainer
{
public:
    CAppearanceContainer();
    ~CAppearanceContainer();
    CAppearanceContainer(const CAppearanceContainer&) = delete;
    // Copies the names and every list with new copies of its records. Meant
    // for newly made, empty containers.
    CAppearanceContainer& operator=(const CAppearanceContainer& other);

    // The index of the name; with create, an unknown name gets the next
    // index (the number of names so far), else -1.
    int GetStringIndex(const wxString& name, bool create);

    // The container takes the records (not the list objects).
    void AddAppearanceItem(int index, AppearanceItem* item);
    void AddAppearanceItem(const wxString& name, AppearanceItem* item);
    void AddAppearanceItems(int index, const CAppearanceItemArray& items);
    void AddAppearanceItems(const wxString& name, const CAppearanceItemArray& items);
    void OverwriteAppearanceItems(const wxString& name, const CAppearanceItemArray& items);
    // Empties the list; its index and name stay.
    void RemoveAppearanceItems(int index);

    bool HasAppearance(int index) const;
    bool HasAppearance(const wxString& name) const;
    // The visible records, owned by the container.
    CAppearanceItemArray GetAppearances(int index) const;
    CAppearanceItemArray GetAppearances(const wxString& name) const;

    // One attribute of the list's only record; nothing (logged at debug
    // level) when the list does not hold exactly one record.
    void Set(int index, const wxString& key, const wxString& value);
    wxString Get(int index, const wxString& key) const;

    // ---- category appearances (AppearanceCategories.cpp) ----

    // The records of the component's categories or of its calendars'
    // visual category (by VisualCategoryMode), for the window and the kind
    // of thing drawn, merged by layer and priority and weighted by the
    // component's recurrence and length. The caller owns the list and its
    // records.
    CAppearanceItemArray CreateCategoryAppearance(const CalendarComponent* component, int mask,
                                                  const wxString& windowId) const;
    bool GetVisualCategory(const CalendarComponent* component, CAppearanceItemArray& result, int mask,
                           const wxString& windowId) const;
    bool GetCategory(const CalendarComponent* component, CAppearanceItemArray& result, int mask,
                     const wxString& windowId) const;
    // Every record of the category, visible or not; owned by the container.
    // Unknown names are matched by translation, ignoring case.
    CAppearanceItemArray FindCategory(const wxString& name) const;
    // The records of the list that apply to the window and mask: those for
    // the exact window id, else those for its base name, else those for
    // every window; each tier in reverse list order.
    static CAppearanceItemArray FilterForWindow(CAppearanceItemArray& list, const wxString& windowId,
                                                int mask);
    // A new list of copies: one ordinary record per layer (the highest
    // priority, the first one on ties) plus every always-shown record,
    // sorted by layer and priority.
    static CAppearanceItemArray CombineAppearances(const CAppearanceItemArray* list1,
                                                   const CAppearanceItemArray* list2, int mask);
    static void CombineAppearance(CAppearanceItemArray& result, const AppearanceItem* item, int mask);
    // Raises every record's priority by the component's weight: 50, or 10
    // to 40 by recurrence frequency, less its length in days from 2 days.
    static void AdjustPriorities(const CalendarComponent* component, CAppearanceItemArray& list);
    wxArrayString GetAllCategoryNames() const;
    // Counts the changes of the names and lists (not of records changed
    // through the pointers GetAppearances hands out): what was worked out
    // from them holds while the count stays.
    unsigned long long GetChangeCount() const { return m_Changes; }

    // Deletes the records of a list made by combining.
    static void DeleteItems(CAppearanceItemArray& list);

private:
    void Clear();
    // Forgets the names FindCategory matched by translation or case.
    void ForgetMatches() const;

    CAppearanceIndexMap m_Names;
    std::vector<CAppearanceItemArray*> m_Lists;
    unsigned long long m_Changes = 0;
    // Names FindCategory matched by translation or case (-1: none), under
    // the translations and language they were matched with: a redraw asks
    // for the same few names once for every item it draws. Drawing runs on
    // the main thread only.
    mutable CAppearanceIndexMap m_Matches;
    mutable const void* m_MatchedTranslations = nullptr;
    mutable int m_MatchedLanguage = -1;
};
