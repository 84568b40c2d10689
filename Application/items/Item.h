#pragma once

#include "Appearance.h"
#include "FittedText.h"
#include "ItemWindow.h"
#include "LinkItem.h"
#include "Util.h"

#include <wx/bitmap.h>
#include <wx/datetime.h>
#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

class CContextMenu;
class CElementBitmap;
class CItem;
class CSkin;
class IElementTextable;
struct Action;
struct StoreChanges;

// Template item sets (the rows of a calendar, schedule or day-bar group).
typedef std::vector<CItem*> CItemArray;

// The answer of every event handler; the window redraws by the largest
// answer of its items.
enum eEventResult
{
    EVENT_NONE = 0,          // not handled: the window's own default applies
    EVENT_HANDLED = 1,       // handled, nothing to redraw
    EVENT_HANDLED_2 = 2,     // the same
    EVENT_REDRAW_3 = 3,      // redraw this window
    EVENT_REDRAW = 4,        // the same
    EVENT_REDRAW_MONTH = 5,  // redraw the windows that show the displayed month
    EVENT_REDRAW_ALL = 6,    // redraw everything, alarm window and icons too
};

// One entry of a skin tooltip.
struct TooltipText
{
    TooltipText() = default;
    TooltipText(const TooltipText&) = delete;
    TooltipText& operator=(const TooltipText&) = delete;
    // Deletes the appearances.
    ~TooltipText();

    wxString m_Header;
    wxString m_Text;
    wxImage m_Image; // empty when the entry has none
    CAppearanceItemArray m_Appearances; // owned
};
typedef std::vector<TooltipText*> CTooltipTextList;

// A skin tooltip: the area that shows it and its entries. The tooltip
// window shows it; items only build and delete records.
struct TooltipClient
{
    TooltipClient() = default;
    TooltipClient(const TooltipClient&) = delete;
    TooltipClient& operator=(const TooltipClient&) = delete;
    // Deletes the entries.
    ~TooltipClient();

    wxRect m_Rect; // in the coordinates of the item's rectangle
    IItemWindow* m_Window = nullptr; // not owned; null for the tray record
    CTooltipTextList m_Texts; // owned
};
typedef std::vector<TooltipClient*> CTooltipList;

// The abstract skin item: everything a skin window draws. A skin reader
// makes it for one window, fills its properties and hands it to the window
// or to a group, which owns it from then on. The window drives it: layout
// (Create, the Calculate passes, Initialize), drawing, tooltips and input.
//
// Coordinates: an item's rectangle is in its parent's coordinates (the
// window's for a top-level item, the group's for a child); a group moves
// each child into its caller's coordinates for every drawing or event call,
// so handlers compare event positions with m_Rect directly. Everything is
// in unscaled skin pixels. Main thread only.
class CItem
{
public:
    // Indexes of the six coordinate texts and layout values.
    enum
    {
        COORD_X1 = 0,
        COORD_Y1 = 1,
        COORD_X2 = 2,
        COORD_Y2 = 3,
        COORD_W = 4,
        COORD_H = 5,
    };
    // Bits of the given, relative and resolved flags.
    enum
    {
        FLAG_X1 = 0x01,
        FLAG_Y1 = 0x02,
        FLAG_X2 = 0x04,
        FLAG_Y2 = 0x08,
        FLAG_W = 0x10,
        FLAG_H = 0x20,
    };
    // Sides of the extra area.
    enum
    {
        EXTRA_LEFT = 0,
        EXTRA_TOP = 1,
        EXTRA_RIGHT = 2,
        EXTRA_BOTTOM = 3,
    };

    CItem(CSkin* skin, IItemWindow* window);
    // Copies every field of other (parent, id, texts, rectangle and layout
    // state included) and gives the copy a fresh guid. Tooltip records are
    // not copied: the copy starts without any.
    explicit CItem(const CItem* other);
    CItem(const CItem&) = delete;
    CItem& operator=(const CItem&) = delete;
    // Clears the tooltip records.
    virtual ~CItem();

    // A new item of the same class, copied from this one.
    virtual CItem* Duplicate() const = 0;

    // ---- layout (ItemLayout.cpp) ----

    // Evaluates the coordinate texts (re-expanding the raw texts first when
    // asked) and sets the window substitute "#ID#" to the id.
    virtual void Create(bool reExpand);
    // Derive a missing corner or size; return the low 32 bits of W or H.
    virtual int CalculateWidth();
    virtual int CalculateHeight();
    // Resolve what can be resolved with the window's size (-1 while
    // unknown) and the previous item of the owner's list (null for the
    // first); return the extent the window needs on that axis, 0 while
    // unresolved.
    virtual int CalculateX(int windowWidth, CItem* previous);
    virtual int CalculateY(int windowHeight, CItem* previous);
    // The final rectangle; the size is not used by CItem.
    virtual void Initialize(const wxSize& windowSize);
    // Moves the rectangle (a group's children move with it).
    virtual void Translate(const wxPoint& offset);
    // Reads again what the item shows from the calendars when they changed
    // since it last did, so that the next layout and drawing find it read.
    // Only an item laid out before does; nothing is drawn.
    virtual void GatherData() {}
    // The same in steps, for a main loop that must not wait long: reads
    // until the time `until` has come (at least one step) and tells whether
    // it is done; call it again until it is. Anything that needs what the
    // item shows meanwhile has the item finish at once. An item that reads
    // in one step does all of it here.
    virtual bool GatherDataUntil(std::chrono::steady_clock::time_point until)
    {
        (void)until;
        GatherData();
        return true;
    }
    // Whether the store's changes (see StoreChanges) may alter what the item
    // shows, asked before the window is laid out again: an item that shows
    // stored items answers from those it shows and those it may show now
    // (it may gather them again for that); an item that shows none answers
    // false. True whenever it cannot tell.
    virtual bool ShowsChanged(const StoreChanges& changes);

    // ---- tooltips ----

    virtual void AddTooltips();
    // Deletes the tooltip records; a record that the tooltip window shows is
    // taken from it first.
    virtual void ClearTooltips();
    // The record of the smallest area that contains the point (of equal
    // areas the first); null when none.
    virtual TooltipClient* GetToolTip(const wxPoint& point);

    // ---- drawing and input ----

    // Draws into the window's bitmap; returns the area drawn (empty when
    // nothing was drawn).
    virtual wxRect Draw(wxBitmap& target) = 0;

    virtual eEventResult OnMouseMove(const wxMouseEvent& event);
    virtual eEventResult OnLeftDown(const wxMouseEvent& event);
    virtual eEventResult OnLeftUp(const wxMouseEvent& event);
    virtual eEventResult OnLeftDoubleClick(const wxMouseEvent& event);
    virtual eEventResult OnRightDown(const wxMouseEvent& event);
    virtual eEventResult OnRightUp(const wxMouseEvent& event);
    virtual eEventResult OnRightDoubleClick(const wxMouseEvent& event);
    virtual eEventResult OnMiddleDown(const wxMouseEvent& event);
    virtual eEventResult OnMiddleUp(const wxMouseEvent& event);
    virtual eEventResult OnMiddleDoubleClick(const wxMouseEvent& event);
    virtual eEventResult OnMouseWheel(const wxMouseEvent& event);
    virtual eEventResult OnKeyUp(const wxKeyEvent& event);
    virtual eEventResult OnKeyDown(const wxKeyEvent& event);
    virtual eEventResult OnTimer();

    // A new pop-up menu for the point (the caller shows and deletes it), or
    // null. The text is handed in by the caller and read back by it.
    virtual CContextMenu* GetContextMenu(const wxPoint& point, wxString& text);

    // ---- structure and properties ----

    virtual void SetWindow(IItemWindow* window);
    // This item when its id equals the text (case counts); groups search
    // their children depth-first.
    virtual CItem* FindID(const wxString& id);
    // 0 no opinion, 1 nothing to show (the window may hide), 2 something to
    // show (the window must show).
    virtual int GetSmartHideStatus();
    // Registers the item's plain tooltip with the window.
    virtual void AddStandardTooltip();
    // The point plus the positions of all enclosing groups.
    virtual wxPoint ConvertToWindow(wxPoint point);
    // True when the item shows the displayed month and must be redrawn
    // when it changes.
    virtual bool RedrawOnMonthChange();
    // Properties by name, names compared without case. Each class handles
    // its own names and passes the rest to its base; a name no class knows
    // logs "Unknown field (%s) for item (%s)." and changes nothing (Get
    // answers empty).
    virtual void Set(const wxString& name, const wxString& value);
    virtual wxString Get(const wxString& name);

    // ---- layout helpers (ItemLayout.cpp) ----

    // The text with the window's substitutes replaced, evaluated; an empty
    // text gives 0, a final "r" is dropped first.
    int EvaluateCoordinate(wxString text);
    // The window's substitutes, then the skin's variables (section: the
    // window's id).
    wxString Recalculate(const wxString& text);
    // The working x1, y1, x2, y2 texts become the raw texts.
    void CopyToRaw();
    // Where a box of the given size is placed in the rectangle (a rectangle
    // without size is a point).
    static wxPoint AlignCoords(eAlign align, const wxRect& rect, const wxSize& size);
    // Size of the element that the appearance names, for the text.
    static wxSize GetElementSize(CSkin* skin, AppearanceItem* appearance, const wxString& text);
    // The displayed month moved by a number of months; from the start of
    // the year the offset is a month number (1 January).
    static wxDateTime GetDisplayDate(int monthOffset, bool fromStartOfYear);

    // ---- drawing and text routines (ItemDrawing.cpp, ItemText fitting in
    // ItemFitting.cpp) ----

    // Aligned copy at natural size, cut to the rectangle when clip is set.
    static wxRect DrawBitmap(wxBitmap& target, const wxBitmap& source, eAlign align, const wxRect& rect,
                             const wxSize& sourceSize, bool clip);
    // The general routine: NONE, STRETCH, UNIFORM or TILE with nine-part
    // margins (left, top, right, bottom; margins larger than the bitmap are
    // reduced and written back). Source pixels whose alpha is below the
    // threshold are not drawn.
    static wxRect DrawBitmap(const wxBitmap* source, eAlign align, eScaling scaling, wxArrayInt& margins,
                             wxBitmap& target, const wxRect& rect, int alphaThreshold);
    // The longest prefix of part that fits the width, found by halving;
    // part becomes that prefix. Returns its size.
    static wxSize FindStringLength(wxString& whole, wxString& part, IElementTextable* element, int width);
    // Fits the line that starts at run (the reference moves to the line's
    // last run) from x = start; wraps at a blank or ends with "...".
    static wxSize FitString(FittedText*& run, IElementTextable* element, int start, int width, bool wrap,
                            bool ellipsis);
    // Word-wraps the text into a new chain (*result, owned by the caller,
    // who must have released any earlier chain) with line formatting and
    // links; the links are appended to `links` and owned by the caller.
    // Returns the whole text's width and height.
    static wxSize FitMultilineString(const wxString& text, int lineLimit, IElementTextable* element, int width,
                                     int firstLineOffset, int hangingIndent, FittedText** result,
                                     CLinkArray& links);
    // Draws the runs into the rectangle with the appearance (links in their
    // states); returns the area drawn.
    static wxRect DrawMultilineText(CSkin* skin, FittedText* first, wxBitmap& target, IElementTextable* element,
                                    const wxRect& rect, AppearanceItem* appearance, bool wholeRect);
    // The link of the first run that has one and contains the point (in
    // the text's own coordinates); null when none.
    LinkItem* LinkHitTest(const wxPoint& point, FittedText* first);
    // Where DrawMultilineText puts each run of the chain for the rectangle
    // and alignment, in chain order: one run aligned by itself; several
    // runs as lines of one block aligned in the rectangle, each line
    // aligned within the block's width.
    static std::vector<wxRect> PlaceRuns(FittedText* first, const wxRect& rect, eAlign align);
    // The link drawn under the point (window coordinates) when the chain is
    // drawn into the rectangle with the alignment; null when none.
    static LinkItem* LinkAt(const wxPoint& point, FittedText* first, const wxRect& rect, eAlign align);
    // The pointer over a text with links: the link under it (null: none)
    // is hovered and asks for the hand, the others go back to normal; over
    // the text but off every link the arrow is asked for.
    eEventResult HoverLink(LinkItem* link, bool inside, const CLinkArray& links);
    // A press on a link presses it; a release on the pressed link opens it.
    static eEventResult PressLink(LinkItem* link);
    static eEventResult ReleaseLink(LinkItem* link);
    // Releases a chain and its links and empties both.
    static void DeleteFittedText(FittedText*& first, CLinkArray& links);
    // The element's bitmap for the frame, or null when it has none: a
    // bitmap element answers its loaded frames, solid fills and gradients
    // answer every frame. Unlike asking the element directly, a missing
    // frame is no error worth logging: items ask on every paint.
    static wxBitmap* GetFrameBitmap(CElementBitmap* element, int frame);

    // ---- small helpers ----

    static eEventResult CombineEventResult(eEventResult a, eEventResult b);
    // The number at the start of the text (blanks skipped, sign allowed,
    // base 10, the rest ignored); the fallback when it does not start with
    // one. This is how property values read their numbers.
    static long ToNumber(const wxString& text, long fallback);
    // The appearance properties that items drawing one text share: element,
    // color, align, effect, effectcolor, effectblur and effectoffset (two
    // integers, missing ones 0). False for any other name.
    static bool SetAppearanceProperty(AppearanceItem& appearance, const wxString& name, const wxString& value);
    static bool GetAppearanceProperty(const AppearanceItem& appearance, const wxString& name, wxString& value);
    // Posts a copy of the action to the control window as command event
    // 2000 (the control window runs and deletes it); nothing for null.
    static void PostAction(const Action* action);

    // ---- fields ----

    CSkin* GetSkin() const { return m_Skin; }
    IItemWindow* GetWindow() const { return m_Window; }
    CItem* GetParent() const { return m_Parent; }
    void SetParent(CItem* parent) { m_Parent = parent; }
    const wxString& GetID() const { return m_ID; }
    void SetID(const wxString& id) { m_ID = id; }
    // Made on first use: every item has its own, a copy a new one. Items
    // are made by the thousand (a schedule's boxes) and few are ever asked.
    const wxString& GetGUID() const;
    int GetUpdateRate() const { return m_UpdateRate; }
    void SetUpdateRate(int rate) { m_UpdateRate = rate; }
    bool IsVisible() const { return m_Visible; }
    void SetVisible(bool visible) { m_Visible = visible; }
    int GetZOrder() const { return m_ZOrder; }
    void SetZOrder(int zorder) { m_ZOrder = zorder; }
    const wxRect& GetRect() const { return m_Rect; }
    void SetRect(const wxRect& rect) { m_Rect = rect; }
    eAlign GetOrigin1() const { return m_Origin1; }
    eAlign GetOrigin2() const { return m_Origin2; }
    void SetOrigin1(eAlign origin) { m_Origin1 = origin; }
    void SetOrigin2(eAlign origin) { m_Origin2 = origin; }
    int GetExtraArea(int side) const { return m_ExtraArea[side]; }
    void SetExtraArea(int left, int top, int right, int bottom);
    // The working text (what layout evaluates) and the raw text (as the
    // skin wrote it) of a coordinate (COORD_X1 ... COORD_H).
    const wxString& GetCoordinate(int index) const { return m_Working[index]; }
    const wxString& GetRawCoordinate(int index) const { return m_Raw[index]; }
    void SetCoordinate(int index, const wxString& working, const wxString& raw);
    // Layout values and flags (FLAG_X1 ...).
    long long GetLayoutValue(int index) const { return m_Value[index]; }
    bool IsGiven(int flag) const { return (m_GivenFlags & flag) != 0; }
    bool IsResolved(int flag) const { return (m_ResolvedFlags & flag) != 0; }
    const CTooltipList& GetTooltips() const { return m_Tooltips; }

protected:
    // A count the skin gives (rows, days) kept within what a screen can
    // show: a value outside [low, high] becomes the nearer bound, with a
    // warning.
    int BoundCount(int value, int low, int high, const char* name) const;
    // Anchor of one axis of an alignment: 0 start, 1 centre, 2 end.
    static int HorizontalAnchor(eAlign align);
    static int VerticalAnchor(eAlign align);
    // The anchor of a coordinate from the anchor modes.
    int AnchorOf(int index) const;
    // Sets a layout value and its given value.
    void SetLayoutValue(int index, long long value);
    void SetGiven(int flag) { m_GivenFlags |= flag; }

    CSkin* m_Skin;
    IItemWindow* m_Window;
    CItem* m_Parent = nullptr;
    wxString m_ID;
    mutable wxString m_GUID;
    int m_UpdateRate = -1;
    bool m_Visible = true;
    int m_ZOrder = 0;
    int m_SmartHideStatus = 0;
    CTooltipList m_Tooltips;
    eAlign m_Origin1 = ALIGN_TOP_LEFT;
    eAlign m_Origin2 = ALIGN_TOP_LEFT;
    std::array<wxString, 6> m_Working;
    std::array<wxString, 6> m_Raw;
    wxRect m_Rect;
    std::array<int, 4> m_ExtraArea{{0, 0, 0, 0}};

    // Layout state: current values, the values as evaluated, and flags.
    std::array<long long, 6> m_Value{{0, 0, 0, 0, 0, 0}};
    std::array<long long, 6> m_Given{{0, 0, 0, 0, 0, 0}};
    uint8_t m_GivenFlags = 0;
    uint8_t m_RelativeFlags = 0;
    // Bits 0-1 horizontal and 2-3 vertical anchor of origin1, bits 4-5 and
    // 6-7 of origin2.
    uint8_t m_AnchorModes = 0;
    uint8_t m_ResolvedFlags = 0;

private:
    // One axis of CalculateX / CalculateY.
    int CalculateAxis(bool horizontal, int size, CItem* previous);
    // The base a coordinate is anchored to; false when not available yet.
    bool GetAnchorBase(int index, int size, CItem* previous, long long& base) const;
};
