#pragma once

#include "ListBoxComponent.h"
#include "StepBudget.h"

#include <wx/datetime.h>
#include <wx/string.h>

#include <memory>

// One text of the manager list's filter language, read once, and the test
// of rows against it: keyed terms (category:work, status:!completed,
// location:"") and plain words. Rows are tested a part at a time where the
// list is long (Step). Main thread.
class CRowFilter
{
public:
    explicit CRowFilter(const wxString& text);
    ~CRowFilter();
    CRowFilter(const CRowFilter&) = delete;
    CRowFilter& operator=(const CRowFilter&) = delete;

    // The text in lower case, as the list keeps it.
    const wxString& GetText() const { return m_Text; }
    // Whether the filter lets the row through (an empty text lets every row
    // through); the row is completed first.
    bool Shows(ListBoxComponent* row);
    // Tests the rows from next on, appending those that pass to shown, until
    // the budget is used up; true once every row is tested.
    bool Step(const CListBoxComponentArray& rows, size_t& next, CListBoxComponentArray& shown, CStepBudget& budget);

private:
    struct Query;
    wxString m_Text;
    std::unique_ptr<Query> m_Query;
};
