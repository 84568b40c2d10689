#pragma once

#include "ListBoxComponent.h"

#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/timer.h>
#include <wx/vlbox.h>

#include <unordered_map>
#include <vector>

class wxDC;
class wxMenu;

// The manager's list of events or tasks: an owner-drawn, multi-selection
// virtual list that owns its rows, sorts them in tree order by one of
// twelve keys, shows the rows its filter lets through and draws each as a
// small card.
class CComponentListBox : public wxVListBox
{
public:
    // For making the list by class name; it has no window until created.
    CComponentListBox();
    CComponentListBox(wxWindow* parent, wxWindowID id);
    ~CComponentListBox() override;

    // Takes over the rows of items (unless items is this list's own rows),
    // sorts them by the key and filters them. keepSelection keeps the
    // selection (by UID), the first visible row and the filter; otherwise
    // the list starts unselected and unfiltered.
    void SetListItems(CListBoxComponentArray& items, bool keepSelection, int sortColumn);
    void SortList(int sortColumn);
    // Shows rows sorted and filtered elsewhere (see CManagerBuild): rows in
    // list order (taken over where own is set, else this list's own rows in
    // another order) and shown, those of them the filter text lets through,
    // in that order. keepSelection as for SetListItems.
    void ShowRows(CListBoxComponentArray& rows, CListBoxComponentArray& shown, const wxString& text,
                  bool keepSelection, int sortColumn, bool own);
    // Shows the rows of this list that the filter text lets through (found
    // elsewhere), as SetFilter shows them.
    void ShowFiltered(CListBoxComponentArray& shown, const wxString& text);
    // Every row, in list order.
    const CListBoxComponentArray& GetAllRows() const { return allRows; }
    void ClearItems();
    void Remove(const wxArrayString& uids);

    wxString GetItemGuid(size_t index) const;
    wxArrayString GetSelectedItemGuids() const;
    wxArrayString GetAllItemGuids() const;
    void SetShowDescriptions(bool show);
    bool GetShowDescriptions() const { return showDescriptions; }
    void ToggleSelection();
    void SelectDuplicates();
    // The rows SelectDuplicates selects: of each group of rows whose
    // summaries differ at most in case, all but the last.
    static std::vector<size_t> DuplicateRows(const CListBoxComponentArray& rows);

    // ---- the filter language (ComponentListBoxFilter.cpp) ----
    void SetFilter(wxString text);
    // The rows of all that the filter text lets through, in their order.
    static void FilterRows(const CListBoxComponentArray& all, const wxString& text, CListBoxComponentArray& shown);
    const wxString& GetFilterText() const { return filterText; }
    // Takes the key of the pattern (one of the filter's own key patterns)
    // out of the text and returns its value; sets the bit in mask, and in
    // inverse when the value began with "!".
    static wxString CheckForFilter(const wxString& pattern, wxString& text, int bit, int& mask, int& inverse);
    static bool CheckFilter(const wxString& field, const wxString& value);
    static bool CheckFilter(const wxArrayString& fields, const wxString& value);
    // How often a key pattern was compiled in this process.
    static int CountPatternCompilations();

    // ---- texts of a row's values ----
    static wxString GetRecurrenceText(const ListBoxComponent* row);
    static wxString GetStatusText(const ListBoxComponent* row, bool shortForm);
    static wxString GetClassText(const ListBoxComponent* row, bool unused);
    static wxString GetPriorityText(const ListBoxComponent* row, bool shortForm);

    // The sort order: tree order first, then the key of c_SortColumn.
    static int SortListBoxComponent(ListBoxComponent** a, ListBoxComponent** b);
    static int c_SortColumn;
    // Sorts the rows in that order by the column, each row's key made once
    // (rows are completed first when the key needs it).
    static void SortRows(CListBoxComponentArray& rows, int column);
    // Whether sorting by the column (negative: reversed) reads fields that a
    // row reads only when completed.
    static bool SortsByRest(int column);

    // ---- row drawing (ComponentListBoxDraw.cpp) ----
    static wxString FormatDateString(const ListBoxComponent* row);
    static bool IsLaterThanToday(const ListBoxComponent* row);
    // The eight column widths of a shown row (text, status, priority,
    // alarm, URL, attachment, recurrence, categories); with asEdges the
    // right edge of each from the row's left. categoryEnds, when given,
    // gets the right end of each category capsule within its column.
    std::vector<int> CalculateItemWidths(size_t index, bool asEdges, wxArrayInt* categoryEnds) const;
    int GetIndexFromPos(const wxPoint& point) const;
    int GetTopCoordinateFromPos(const wxPoint& point) const;

    // ---- icon menus and the details tooltip (ComponentListBoxMenus.cpp) ----
    // The columns of a row as CalculateItemWidths gives them (text, status,
    // priority, alarm, URL, attachment, recurrence, categories).
    enum eColumn
    {
        COLUMN_NONE = -1,
        COLUMN_TEXT = 0,
        COLUMN_STATUS,
        COLUMN_PRIORITY,
        COLUMN_ALARM,
        COLUMN_URL,
        COLUMN_ATTACHMENT,
        COLUMN_RECURRENCE,
        COLUMN_CATEGORIES,
    };
    // The column of the shown row that x (from the row's left edge) lies
    // strictly inside.
    int GetColumnAt(size_t index, int x) const;
    // The details tooltip of the shown row at x; empty where there is none.
    wxString GetDetailsText(size_t index, int x) const;
    // A click (either button) at x of the shown row whose top is at top:
    // filters by a category capsule, or opens the status, priority or
    // alarm menu there.
    void ClickAt(size_t index, int x, int top);
    // The menu of an icon column for the shown row (status, priority or
    // alarm); null for other columns. The caller deletes it.
    wxMenu* CreateIconMenu(size_t index, int column) const;
    // Shows a pop-up menu at the point and returns the id chosen
    // (wxID_NONE when none); tests replace it.
    static int (*c_PopupHook)(wxWindow* window, wxMenu& menu, const wxPoint& point);

    // Read by tests and the manager.
    size_t GetShownCount() const { return shownRows.size(); }
    // Whether every row has read the rest of its item (rows complete
    // themselves a part at a time once the list shows them).
    bool AreRowsComplete() const;
    size_t GetAllCount() const { return allRows.size(); }
    // The shown row, complete.
    const ListBoxComponent* GetShownRow(size_t index) const { return Shown(index); }

protected:
    wxCoord OnMeasureItem(size_t n) const override;
    void OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const override;
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
    void InitEvent(wxCommandEvent& event, int n) override;

private:
    // The shown row (null past the end), completed: what a row shows is read
    // when it is first needed.
    const ListBoxComponent* Shown(size_t index) const
    {
        if (index >= shownRows.size())
            return nullptr;
        shownRows[index]->Complete();
        return shownRows[index];
    }
    void Construct();
    void LoadImages();
    // Selects the shown rows of the UIDs, and no other.
    void Reselect(const wxArrayString& selected);
    // Where the list stood (its first visible row and the selected UIDs),
    // to stand there again once its rows are new.
    struct ViewPlace
    {
        size_t m_FirstVisible = 0;
        wxArrayString m_Selected;
    };
    ViewPlace GetViewPlace() const;
    void RestoreViewPlace(const ViewPlace& place);
    // The new rows complete themselves a little after they show.
    void StartCompleting();
    void OnKeyDown(wxKeyEvent& event);
    void OnMouseOver(wxMouseEvent& event);
    void OnMouseLeave(wxMouseEvent& event);
    void OnMouseDown(wxMouseEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);
    // No details tooltip, and none remembered.
    void ClearTooltip();
    void OnRetireTimer(wxTimerEvent& event);
    void OnCompleteTimer(wxTimerEvent& event);
    // Deletes a part of the rows taken out of the list (see ClearItems).
    void DeleteRetiredRows();
    // The shown row under the mouse pointer and the pointer in the list's
    // coordinates; -1 when it is over no row.
    int RowUnderMouse(wxPoint& point) const;
    void SendToWindow(int id, const wxString& text, int value);

    void DrawEllipsedText(wxDC& dc, wxString text, const wxPoint& point, int maxWidth, const wxColour& first,
                          const wxColour& second, bool strike) const;
    int DrawCategory(wxDC& dc, const wxString& name, const wxRect& rect) const;
    int DrawText(wxDC& dc, const wxString& text, const wxRect& rect) const;
    int DrawIcon(wxDC& dc, const wxBitmap& bitmap, const wxRect& rect) const;
    // The memory drawing context text is measured on.
    wxDC& MeasuringDC() const;
    // The width of a recurrence text or (small) a category on it, measured
    // once for each text.
    int TextWidth(const wxString& text, bool small) const;

    CListBoxComponentArray allRows;     // owned
    CListBoxComponentArray shownRows;   // not owned
    CListBoxComponentArray retiredRows; // owned, no longer listed, to be deleted
    wxString filterText;

    wxBitmap categoryLeft, categoryRight;
    wxBitmap alarmIcon, dismissedIcon, snoozedIcon, recurringIcon, urlIcon;
    wxBitmap cancelledIcon, completedIcon, inProgressIcon, notStartedIcon;
    wxBitmap highIcon, mediumIcon, lowIcon, attachmentIcon, descriptionArrow;

    wxFont titleFont, normalFont, smallFont;
    mutable std::unordered_map<wxString, int, wxStringHash, wxStringEqual> normalWidths, smallWidths;
    int titleHeight = 0; // pixel heights of the fonts' lines
    int smallHeight = 0;
    bool showDescriptions = true;

    wxPoint hoverPoint;
    int menuRow = -1;
    wxTimer hoverTimer;
    // The row and column whose details the tooltip shows (-1: none).
    int tooltipRow = -1;
    int tooltipColumn = -1;
    wxTimer retireTimer;
    // Completes the rows a part at a time after the list shows them, so
    // that the first filter or sort by another key need not read them all.
    wxTimer completeTimer;
    size_t nextToComplete = 0;

    wxDECLARE_DYNAMIC_CLASS(CComponentListBox);
    wxDECLARE_EVENT_TABLE();
};
