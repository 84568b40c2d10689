#pragma once

#include "CalendarComponent.h"
#include "Item.h"
#include "ItemGroupItem.h"

#include <wx/datetime.h>
#include <wx/hashmap.h>

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class CCalendarManager;
class CItemImage;

// An appearance group of a list named in Set and Get by its "prefix."
// (compared in any case); a list keeps a table of them, tried in order.
struct ListGroupPrefix
{
    const char* prefix;
    int group;
};

// The reuse key of a row: its key (a UID) and its group index. The key is
// not copied: a row in the reuse map points at its own key, which stays as
// it is while the row waits there; a look-up points at the caller's.
struct ItemGroupReuseKey
{
    const wxString* m_Key;
    uint64_t m_Group;
    bool operator==(const ItemGroupReuseKey& other) const
    {
        return m_Group == other.m_Group && *m_Key == *other.m_Key;
    }
};
struct ItemGroupReuseHash
{
    size_t operator()(const ItemGroupReuseKey& key) const
    {
        return wxStringHash()(*key.m_Key) * 31 + static_cast<size_t>(key.m_Group);
    }
};
// Rows of the previous build by reuse key.
using CItemGroupMap = std::unordered_map<ItemGroupReuseKey, CItemGroupItem*, ItemGroupReuseHash>;

// The base of every list item: a vertical stack of rows, each a copy of the
// template row of one group of the list (CItemGroupItem). The derived list
// decides which rows exist, in which order and with which text; the base
// owns the rows and keeps a row alive across rebuilds when its reuse key
// recurs, stacks the rows one under the other, sets the window substitutes
// each row's children see, lays the rows out, draws them, forwards mouse
// events and hit tests, asks for one tooltip per row and drops its
// references to a calendar's items when the calendar is cleared.
//
// Rows are kept relative to the list; whenever the list hands a row to
// drawing, a handler, a hit test or a tooltip it moves the row by the list's
// position for the length of the call.
//
// A derived list whose build finds nothing changed that its rows are made
// of keeps the rows of the last build (KeepRows): the rows, their fitted
// texts and their layout stay as they are, and the list lays them out again
// only when its width differs from the last layout's. The window's
// substitutes end up as a full build leaves them.
//
// Pointers into the store: the components of the rows are valid for the
// store generation of the build; GetRowComponent gathers them again by UID
// when the store changed since. Main thread only.
class CItemList : public CItem
{
public:
    // The pixels a row moves right per indent level, unless set.
    static constexpr int c_DefaultIndentStep = 10;

    CItemList(CSkin* skin, IItemWindow* window);
    // Copies the item part, text height, indent step, fit width, empty
    // text, separator padding and group appearances, and duplicates every
    // template and the separator. The copy has no rows.
    explicit CItemList(const CItemList* other);
    ~CItemList() override;

    CItem* Duplicate() const override;
    // Stacks, substitutes and creates the rows; every derived Create ends
    // by calling it.
    void Create(bool reExpand) override;
    int CalculateX(int windowWidth, CItem* previous) override;
    int CalculateY(int windowHeight, CItem* previous) override;
    void Initialize(const wxSize& windowSize) override;
    void AddTooltips() override;
    wxRect Draw(wxBitmap& target) override;
    eEventResult OnMouseMove(const wxMouseEvent& event) override;
    eEventResult OnLeftDown(const wxMouseEvent& event) override;
    eEventResult OnLeftUp(const wxMouseEvent& event) override;
    eEventResult OnLeftDoubleClick(const wxMouseEvent& event) override;
    eEventResult OnRightDown(const wxMouseEvent& event) override;
    eEventResult OnRightUp(const wxMouseEvent& event) override;
    void SetWindow(IItemWindow* window) override;
    // "id.n" finds what row n holds of that id; otherwise the list itself
    // when the id is its own. A row handed out may be changed by the
    // caller: the next build builds its rows anew.
    CItem* FindID(const wxString& id) override;
    void AddStandardTooltip() override;
    // "separator.padding" and "separator.<image property>".
    void Set(const wxString& name, const wxString& value) override;
    wxString Get(const wxString& name) override;
    // Forgets the rows' items that belong only to the calendar (every item
    // for an empty name); the store calls it before it frees them.
    virtual void ClearEvents(const wxString& calendarName);
    // Whether every calendar that holds the item is the named one (true as
    // well for an item no calendar holds): what a clear of that calendar
    // takes away.
    static bool OnlyInCalendar(const CalendarComponent* component, const wxString& calendarName);
    // The names of the item's calendars joined by ", ", missing ones skipped.
    static wxString CalendarNames(const CalendarComponent* component);
    // Appends the number in decimal (the toolkit's formatting is made for
    // any format and costs many times more).
    static void AppendNumber(wxString& text, long long number);

    // ---- what the skin reader sets ----

    // The first image given is kept, bound to the list's window; later ones
    // are deleted. The padding is taken when it has exactly four values.
    void SetSeparator(CItemImage* image, const wxArrayInt& padding);
    // Stores the template of a group (the index must be below the group
    // count; otherwise the row is deleted) and binds it to the window.
    void SetGroupItem(unsigned index, CItemGroupItem* row);
    CItemGroupItem* GetGroupItem(unsigned index) const;
    size_t GetGroupCount() const { return m_Templates.size(); }
    // The caller may change the groups: the next build builds its rows anew.
    CAppearanceContainer& GetGroupAppearances()
    {
        Revise();
        return m_GroupAppearances;
    }
    // -1: none. When set and the window gives no width, the list takes the
    // width of its widest row laid out at this width.
    void SetFitWidth(int width)
    {
        Revise();
        m_FitWidth = width;
    }
    int GetFitWidth() const { return m_FitWidth; }
    void SetEmptyText(const wxString& text)
    {
        Revise();
        m_EmptyText = text;
    }
    const wxString& GetEmptyText() const { return m_EmptyText; }
    void SetIndentStep(int step)
    {
        Revise();
        m_IndentStep = step;
    }
    int GetIndentStep() const { return m_IndentStep; }
    CItemImage* GetSeparator() const { return m_Separator; }
    const wxArrayInt& GetSeparatorPadding() const { return m_SeparatorPadding; }

    // ---- building (called by the derived lists' Create) ----

    // Starts a build: the rows go into the reuse map.
    void ResetGroups();
    // Deletes the rows of the previous build that were not asked for again.
    void ClearExistingGroups();
    // The row of the previous build with the reuse key key-index, else a
    // new copy of the group's template; null when the group has no
    // template. Its id and, unless the caller gives it one of its own, its
    // appearance (the group's records) are set.
    CItemGroupItem* CreateGroupItem(unsigned index, const wxString& key, bool withAppearance = true);
    // A new separator row; null without a separator image.
    CItemGroupItem* CreateGroupSeparator();
    // A new row (group 0) that shows the picture.
    CItemGroupItem* CreateGroupImage(const wxImage& image);
    // Appends the row (the list becomes its parent and owner) and the
    // item it stands for (null for headers, separators and the like), with
    // the start of the occurrence it shows where it shows one of several.
    void AddGroupItem(CItemGroupItem* row, CalendarComponent* component = nullptr,
                      const wxDateTime& occurrence = wxDateTime());
    // Gives a row of the build its look (taken over), link, full-text flag
    // and text, as a new row gets them. A reused row whose look, link, flag
    // and text stay as they were keeps its text as the last layout fitted
    // it (the layout fits every text again when the list's width or the
    // skin's elements changed since).
    void FillRow(CItemGroupItem* row, CAppearanceItemArray appearance, const wxString& url, bool fullText,
                 const wxString& text);
    // As FillRow, with a look that stays the caller's: the row gets a copy
    // of it unless its own is the same.
    void FillRowCopy(CItemGroupItem* row, const CAppearanceItemArray& look, const wxString& url, bool fullText,
                     const wxString& text);
    // Whether the rows of the last build may stand for a build that would
    // make the same rows (KeepRows): they were laid out, and no row held
    // items of its own other than its link button when they were created
    // (the skin's template children read the window's substitutes of their
    // row when created).
    bool CanKeepRows(bool reExpand) const;
    // Instead of ResetGroups and the rows: the next CItemList::Create keeps
    // the rows of the last build and their layout.
    void KeepRows() { m_KeepRows = true; }
    // Whether a row of the last build stands for one of the changed records
    // (their addresses are only compared).
    bool RowsHold(const StoreChanges& changes) const;
    // Changes whenever something the rows are made of may have been changed
    // from outside a build: the list's properties, templates, separator,
    // groups, window, or a row handed out by FindID. A derived list keeps
    // its rows only for the revision they were built at.
    unsigned GetRevision() const { return m_Revision; }

    // ---- rows ----

    const std::vector<CItemGroupItem*>& GetRows() const { return m_Rows; }
    // The item row i stands for, gathered again when the store changed
    // since the build; null for rows that stand for none, and for items
    // that are gone.
    CalendarComponent* GetRowComponent(size_t row);
    // The item of the last row under the point and that row's date; null
    // when none or when the item is gone.
    CalendarComponent* HitTest(const wxPoint& point, wxDateTime& date);
    // The first row whose text rectangle holds the point; null when none.
    CItemGroupItem* HitTest(const wxPoint& point);
    // The first row whose first icon holds the point; null when none.
    CItemGroupItem* FirstIconHitTest(const wxPoint& point);
    // The sum of the rows' heights found by the last vertical layout (-1
    // before the first).
    int GetTextHeight() const { return m_TextHeight; }
    // When ClearEvents last ran (invalid before).
    const wxDateTime& GetLastClearTime() const { return m_LastClearTime; }

    // A build that takes longer than c_StepMs, from a store of c_StepItems
    // items or more, in a window that lays its items out again on request
    // and while rows of an earlier build are shown, runs in steps of about
    // c_StepMs between the main loop's other work. Until it is complete the
    // list keeps showing the rows of the earlier build; then it asks the
    // window to lay it out again, which shows the build's result. A layout
    // that finds other inputs than those of the build under way (a newer
    // change) begins the build again; a change of the store between two
    // steps drops it and asks for a layout as well.
    static int c_StepMs;
    static size_t c_StepItems;
    // Whether a build in steps is under way.
    bool IsBuilding() const { return m_StepBuilding; }
    // The next step of the build under way (its timer runs it); first the
    // freeing of what an earlier build left.
    void ContinueBuild();
    // Whether what a build left (entries and rows never shown) is still
    // being freed in steps.
    bool IsFreeing() const { return m_Freeing; }

    // The text of a list header for a day: a relative name ("Today",
    // "Monday next week" ...) or the user's format with %D, %HF, %HS, %HE
    // and the date formatter's codes. The window selects the settings
    // FirstWeekday and EventListAgeFromStartOfWeek.
    static wxString CreateStringFromDate(const wxDateTime& date, const IWindowKey* window, wxString format);

protected:
    // What every list's build reads besides the store's items and the clock:
    // the store and its generation, the list's and the skin's revisions,
    // today and the window's settings as one text. A list whose build reads
    // more records it in a record derived from this one.
    struct CommonBuildInputs
    {
        const CCalendarManager* m_Store = nullptr;
        unsigned m_Generation = 0;
        unsigned m_Revision = 0;
        unsigned m_SkinRevision = 0;
        wxDateTime m_Today;
        wxString m_Settings;
        bool operator==(const CommonBuildInputs& other) const;
    };
    // Records the common inputs of a build now, with the settings text.
    void RecordBuildInputs(CommonBuildInputs& inputs, const wxString& settings) const;

    // ---- builds in steps (see c_StepMs) ----

    // Whether a build now may run in steps: the window lays the list out on
    // request, the store is large enough and the rows shown can stand
    // until the build is done.
    bool MayStep(bool reExpand) const;
    // The deadline of a step starting now (in steady milliseconds), or none
    // (LLONG_MAX) for a build made at once.
    static long long StepDeadline(bool stepped);
    // Marks a build in steps under way for the store as it is now and runs
    // its next step from the main loop.
    void BeginSteps();
    // The next step runs from the main loop.
    void StartStepTimer();
    // Ends the build in steps (the derived list's part through
    // ForgetStepBuild); the timer stops.
    void DropStepBuild();
    // Runs the build under way until the clock passes the deadline (after
    // some work at least); true when it is complete.
    virtual bool RunSteps(long long deadline);
    // Forgets the derived list's build under way.
    virtual void ForgetStepBuild() {}
    // What a build left is freed in steps from the main loop
    // (FreeLeftovers).
    void FreeInSteps();
    // Frees what builds left until the clock passes the deadline (after
    // some at least); true when nothing is left.
    virtual bool FreeLeftovers(long long deadline);

    // The looks of rows that share one (a group's records with no category
    // look of their own) during a build: made once per key and build, then
    // copied into each row whose own look differs (FillRowCopy).
    class BuildLooks
    {
    public:
        BuildLooks() = default;
        BuildLooks(const BuildLooks&) = delete;
        BuildLooks& operator=(const BuildLooks&) = delete;
        ~BuildLooks() { Clear(); }
        // The look of the key, made by make on the first request.
        template <typename Make>
        const CAppearanceItemArray& Get(uint64_t group, int variant, Make make)
        {
            const std::pair<uint64_t, int> key(group, variant);
            auto found = m_Looks.find(key);
            if (found == m_Looks.end())
                found = m_Looks.emplace(key, make()).first;
            return found->second;
        }
        void Clear();

    private:
        std::map<std::pair<uint64_t, int>, CAppearanceItemArray> m_Looks; // owned
    };

    // A set of rows made apart from the shown ones, with the items and
    // occurrences they stand for (see SwapRows).
    // Whether a step that has done `done` pieces of work, `least` at least,
    // is to end now: its deadline passed (LLONG_MAX: never).
    static bool StepUsedUp(size_t done, size_t least, long long deadline);
    // Creates the row and works out its size without the window, as kept
    // rows are created again and rows ahead of their layout.
    void CreateRowApart(CItemGroupItem* row) const;
    // Deletes the objects from the end until the step is used up; true when
    // none is left.
    template <typename T> static bool DeleteSome(std::vector<T*>& owned, long long deadline)
    {
        for (size_t freed = 0; !owned.empty(); freed++)
        {
            if (StepUsedUp(freed, 64, deadline))
                return false;
            delete owned.back();
            owned.pop_back();
        }
        return true;
    }
    struct RowSet
    {
        std::vector<CItemGroupItem*> m_Rows; // owned
        std::vector<CalendarComponent*> m_Components;
        std::vector<wxDateTime> m_Occurrences;
        // Created ahead of the layout (CreateRowsAhead): the rows that hold
        // items, the last date of a row and the window's substitutes the
        // creation of the rows leaves.
        bool m_Created = false;
        std::vector<size_t> m_WithItems;
        wxDateTime m_LastDate;
        std::vector<std::pair<wxString, wxString>> m_Substitutes;
        // How far the set's ending stands (FinishRowsApart): the rows
        // compared with the shown ones, whether all are, and the rows fitted
        // and created ahead.
        size_t m_NextCompare = 0;
        bool m_Compared = false;
        size_t m_NextFit = 0;
        size_t m_NextCreate = 0;
        RowSet() = default;
        RowSet(const RowSet&) = delete;
        RowSet& operator=(const RowSet&) = delete;
        ~RowSet() { Clear(); }
        void Clear();
        // Deletes rows from the end until the clock passes the deadline
        // (after some rows at least); true when none is left.
        bool FreeSome(long long deadline);
    };
    // Exchanges the list's rows with the set: a build in steps makes its
    // rows between two swaps, apart from the rows shown, with nothing to
    // reuse.
    void SwapRows(RowSet& set);
    // Fits the texts of the set's rows from next on, for a layout at the
    // width the shown rows were fitted at, until the clock passes the
    // deadline (after some rows at least) or all are fitted; true when all
    // are. A layout at another width fits them again.
    bool FitRowsAhead(RowSet& set, size_t& next, long long deadline) const;
    // Creates the set's rows from next on ahead of the layout that shows
    // them, without the window (rows without items of their own read no
    // substitutes), until the clock passes the deadline (after some rows at
    // least); done tells whether all are. A row with items of its own
    // leaves the creation to the layout.
    void CreateRowsAhead(RowSet& set, size_t& next, long long deadline, bool& done) const;
    // The set's rows become the list's (SwapRows); rows created ahead are
    // not created again by the next Create unless it expands again.
    void TakeRows(RowSet& set);
    // Ends rows made apart from the shown ones, until the step is used up:
    // compares them with the rows shown, then fits and creates them ahead
    // of the layout that shows them, which then only places them.
    enum RowsApartState
    {
        ROWS_APART_WORKING, // not done yet
        ROWS_APART_SHOWN,   // the same rows as shown
        ROWS_APART_READY    // other rows, fitted and created
    };
    RowsApartState FinishRowsApart(RowSet& set, long long deadline) const;
    // Compares the set's rows with those shown, from where the comparison
    // stands, until the clock passes the deadline (after some rows at
    // least) or the answer is known; true when it is, with same telling
    // whether the rows are those shown: the same groups, keys, texts, dates,
    // looks, links and indents in the same order.
    bool CompareRows(RowSet& set, long long deadline, bool& same) const;
    // Whether a row made stands for the one shown (see CompareRows).
    static bool SameRow(const CItemGroupItem* shown, const CItemGroupItem* made);

    // The group whose prefix starts name, or -1; rest receives what follows
    // the prefix.
    static int FindGroup(const ListGroupPrefix* prefixes, size_t count, const wxString& name, wxString& rest);
    // Sets or reads a value of the group that name starts with; false when
    // name names no group of the table.
    template <size_t N>
    bool SetGroupValue(const ListGroupPrefix (&prefixes)[N], const wxString& name, const wxString& value)
    {
        wxString rest;
        const int group = FindGroup(prefixes, N, name, rest);
        if (group < 0)
            return false;
        m_GroupAppearances.Set(group, rest, value);
        return true;
    }
    template <size_t N>
    bool GetGroupValue(const ListGroupPrefix (&prefixes)[N], const wxString& name, wxString& value)
    {
        wxString rest;
        const int group = FindGroup(prefixes, N, name, rest);
        if (group < 0)
            return false;
        value = m_GroupAppearances.Get(group, rest);
        return true;
    }

    // Puts the image into the slot, owned from now on (null: none), deletes
    // the one it replaces and gives it this list's window.
    void ReplaceImage(CItemImage*& slot, CItemImage* image);
    // The link, full-text flag and text of FillRow, the look done.
    void FillRowContent(CItemGroupItem* row, bool sameLook, const wxString& url, bool fullText, const wxString& text);
    // Resizes the templates to the list's group count (empty slots).
    void SetGroupCount(size_t count);
    // With debug logging: the rows a build made (keyed rows by key and the
    // start of their text, others by text) and how many entries it had.
    void LogRows(const wxString& className, const wxString& kind, size_t entries) const;
    // The store of the item services; null while there is none.
    static CCalendarManager* GetStore();
    // The rows [first, last) that can show in the target: those that cross
    // the bitmap, within the box of the scroll group that holds the list
    // (the rows are stacked, so they are found by halving). Every row while
    // the skin rectangles are drawn around what items answer they drew.
    void RowsToDraw(const wxBitmap& target, size_t& first, size_t& last) const;
    // The program-wide settings the texts and looks of rows are made with
    // (time and date formats, relative day names, years of birthdays,
    // calendar colours, text formatting), as one text.
    static wxString FormatSettingsKey();
    // CUtil::FormatTime of the time: while the user's time format shows
    // nothing but the time of day, each time of day is formatted once.
    wxString TimeText(const wxDateTime& time);
    // CUtil::FormatDate of the date: while the user's date format shows
    // nothing but the day, each day is formatted once a day.
    wxString DayText(const wxDateTime& date, bool relative);
    // Offers the event to every visible row and combines the answers.
    eEventResult ForwardToRows(const wxMouseEvent& event, eEventResult (CItem::*handler)(const wxMouseEvent&));
    void Revise() { m_Revision++; }

    int m_TextHeight = -1;
    int m_FitWidth = -1;
    wxString m_EmptyText;
    wxDateTime m_LastClearTime;
    std::vector<CItemGroupItem*> m_Templates; // owned; a slot may be null
    std::vector<CItemGroupItem*> m_Rows;      // owned
    CItemGroupMap m_ReuseMap;                 // owned while a build runs
    CItemImage* m_Separator = nullptr;        // owned
    wxArrayInt m_SeparatorPadding;
    CAppearanceContainer m_GroupAppearances;
    // One entry per row: the item the row stands for, not owned.
    std::vector<CalendarComponent*> m_Components;
    std::vector<wxDateTime> m_Occurrences; // one per row, invalid for none
    int m_IndentStep = c_DefaultIndentStep;
    // The store generation the components were gathered at.
    unsigned m_Generation = 0;
    // The width the fit width gave at the last layout (0 when none).
    int m_FitResult = 0;

private:
    // Stacks the rows and creates them (with the window's substitutes of
    // each row set first), then records what the window's substitutes hold
    // afterwards.
    void CreateRows(bool reExpand);
    // Sets the coordinates that stack the row under the one before it (or
    // at the top), shifted right by the pixels.
    void PlaceRow(CItemGroupItem* row, bool first, int shift) const;
    // The rows were created ahead of the next Create (TakeRows).
    bool m_RowsCreatedAhead = false;
    // Creates the kept rows again for a new width, without the window: their
    // coordinates hold no substitutes, and the window's substitutes stay as
    // the items created after the list left them.
    void RecreateKeptRows();
    // The rows' horizontal layout at the width.
    void LayOutRowsX(int width);
    // Every text row fits its text again at the next layout, as a new row.
    void RefitRows();

    unsigned m_Revision = 0;
    // A build in steps is under way, for the store and generation.
    bool m_StepBuilding = false;
    bool m_Freeing = false;
    const CCalendarManager* m_StepStore = nullptr;
    unsigned m_StepGeneration = 0;
    class StepTimer;
    std::unique_ptr<StepTimer> m_StepTimer;
    // Set by KeepRows for the next Create.
    bool m_KeepRows = false;
    // The rows of this layout are the last layout's, untouched so far.
    bool m_RowsKept = false;
    // This layout (since Create) placed the rows across already: a later
    // pass over placed rows changes nothing.
    bool m_RowsXDone = false;
    // The layout of the rows so far: the list's width they were placed
    // across at (-1: not yet), whether they were stacked and the sum of
    // their heights, the content width the fit width gave (-1: not asked),
    // whether their rectangles were set.
    int m_RowsWidth = -1;
    bool m_RowsStacked = false;
    int m_RowsHeight = 0;
    int m_FitContent = -1;
    bool m_RowsInitialized = false;
    // The window's substitutes as the creation of the rows left them.
    std::vector<std::pair<wxString, wxString>> m_RowSubstitutes;
    // When the rows were created: whether one held items of its own, and
    // the rows that held any item (a link button included), the only ones
    // with tooltips of their own to add.
    bool m_RowsOwnItems = false;
    std::vector<size_t> m_RowsWithItems;
    // Texts of times or days by the time of day or the day they show, for
    // one format and one today; whether the format shows nothing finer
    // (-1: not known yet).
    struct FormattedTexts
    {
        wxString m_Format;
        wxDateTime m_Today;
        int m_Coarse = -1;
        std::unordered_map<int, wxString> m_Texts;
    };
    // The texts of the format when it shows only what the codes name (and
    // "#" flags on them), else null; ready for the time or day.
    static std::unordered_map<int, wxString>* Texts(FormattedTexts& texts, const wxString& format,
                                                     const wxString& codes);
    FormattedTexts m_TimeTexts;
    FormattedTexts m_DayTexts[2]; // plain, relative

    // The list's width and the skin's revision the rows' texts were last
    // fitted for (-1: none).
    int m_FittedWidth = -1;
    unsigned m_FittedSkinRevision = 0;
    bool m_FittedPlain = false; // with text formatting off
};
