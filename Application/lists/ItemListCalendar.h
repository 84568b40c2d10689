#pragma once

#include "ItemList.h"

// The list of the configured calendars by name, one row each, enabled
// calendars with the "active." look and disabled ones with the "inactive."
// look. The window's calendar filter chooses which calendars show. Rows are
// made anew on every build. Main thread only.
class CItemListCalendar : public CItemList
{
public:
    enum
    {
        GROUP_ACTIVE = 0,
        GROUP_INACTIVE = 1,
        GROUP_COUNT = 2,
    };

    CItemListCalendar(CSkin* skin, IItemWindow* window);
    explicit CItemListCalendar(const CItemListCalendar* other);

    CItem* Duplicate() const override;
    void Create(bool reExpand) override;
    void Set(const wxString& name, const wxString& value) override;
    wxString Get(const wxString& name) override;
};
