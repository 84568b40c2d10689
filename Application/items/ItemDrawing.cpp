// Drawing routines the items share: bitmaps aligned, scaled and as nine-part
// images, fitted text runs, and the link lookup. Pixels go through
// CImageTools (program bitmaps are never handed to a device context).

#include "Item.h"

#include "ElementBitmap.h"
#include "ElementGradient.h"
#include "ElementSolid.h"
#include "ElementTextable.h"
#include "ImageTools.h"

#include <algorithm>

namespace
{
// Blends a part of the source onto a part of the target; empty parts are
// skipped.
void Blit(const wxBitmap& source, int sx, int sy, int sw, int sh, wxBitmap& target, int tx, int ty, int tw,
          int th, int alphaThreshold)
{
    // Callers pass plain differences such as W - l - r, which fall to zero or below when the
    // margins are wider than the target; such parts end here instead of being checked at each
    // call.
    if (sw <= 0 || sh <= 0 || tw <= 0 || th <= 0)
        return;
    CImageTools::AlphaBlit(source, wxRect(sx, sy, sw, sh), target, wxRect(tx, ty, tw, th), alphaThreshold);
}

// The tiled parts: each piece unscaled, the last one of a row or column
// cut to what is left.
void DrawTiled(const wxBitmap& source, int l, int t, int r, int b, wxBitmap& target, const wxRect& rect,
               int alphaThreshold)
{
    const int w = source.GetWidth();
    const int h = source.GetHeight();
    const int x = rect.x;
    const int y = rect.y;
    const int W = rect.width;
    const int H = rect.height;
    // The loops below step by these sizes, so they must be at least 1: with w = 20 and l = r = 10
    // nothing is left between the margins, and a step of 0 would never end.
    const int tileWidth = std::max(w - l - r, 1);
    const int tileHeight = std::max(h - t - b, 1);

    // Top and bottom edges share one pass over the columns. For w = 50, l = r = 10 and W = 100 the
    // tile is 30 wide, so pieces start at 10, 40 and 70, and the last is cut to 20 to stop at the
    // right margin.
    for (int px = l; px < W - r; px += tileWidth)
    {
        const int piece = std::min(tileWidth, W - r - px);
        if (t > 0)
            Blit(source, l, 0, piece, t, target, x + px, y, piece, t, alphaThreshold);
        if (b > 0)
            Blit(source, l, h - b, piece, b, target, x + px, y + H - b, piece, b, alphaThreshold);
    }
    for (int py = t; py < H - b; py += tileHeight)
    {
        const int piece = std::min(tileHeight, H - b - py);
        if (l > 0)
            Blit(source, 0, t, l, piece, target, x, y + py, l, piece, alphaThreshold);
        if (r > 0)
            Blit(source, w - r, t, r, piece, target, x + W - r, y + py, r, piece, alphaThreshold);
    }
    // The centre repeats in both directions, and its pieces are cut at the right and bottom by the
    // same rule as the edges.
    for (int py = t; py < H - b; py += tileHeight)
    {
        const int pieceHeight = std::min(tileHeight, H - b - py);
        for (int px = l; px < W - r; px += tileWidth)
        {
            const int pieceWidth = std::min(tileWidth, W - r - px);
            Blit(source, l, t, pieceWidth, pieceHeight, target, x + px, y + py, pieceWidth, pieceHeight,
                 alphaThreshold);
        }
    }
}
} // namespace

// Draws from the top-left corner of the source, unscaled. The position is worked out from the full
// sourceSize before clipping, so clip only cuts off the right and bottom and does not align the
// image anew. The returned rectangle is the one planned, even when the source is invalid and
// nothing was drawn.
wxRect CItem::DrawBitmap(wxBitmap& target, const wxBitmap& source, eAlign align, const wxRect& rect,
                         const wxSize& sourceSize, bool clip)
{
    const wxPoint position = AlignCoords(align, rect, sourceSize);
    wxSize size = sourceSize;
    if (clip)
    {
        size.x = std::min(size.x, rect.width);
        size.y = std::min(size.y, rect.height);
    }
    const wxRect drawn(position, size);
    if (size.x > 0 && size.y > 0 && source.IsOk())
        CImageTools::AlphaBlit(source, wxRect(0, 0, size.x, size.y), target, drawn, 0);
    return drawn;
}

// Margins are in the order left, top, right, bottom and matter only once the bitmap has to change
// size. The result is the area covered after scaling, but without scaling it is the whole rect,
// and for a missing bitmap an empty one.
wxRect CItem::DrawBitmap(const wxBitmap* source, eAlign align, eScaling scaling, wxArrayInt& margins,
                         wxBitmap& target, const wxRect& rect, int alphaThreshold)
{
    if (!source || !source->IsOk())
        return wxRect();
    const int w = source->GetWidth();
    const int h = source->GetHeight();

    if (scaling == SCALING_NONE)
    {
        const wxPoint position = AlignCoords(align, rect, wxSize(w, h));
        CImageTools::AlphaBlit(*source, wxRect(0, 0, w, h), target, wxRect(position, wxSize(w, h)),
                               alphaThreshold);
        return rect;
    }

    wxRect area = rect;
    // The smaller ratio wins so that the whole bitmap fits. A 200 x 100 bitmap in a 100 x 100 rect
    // has ratios 0.5 and 1.0, so it becomes 100 x 50 and is then aligned in the space left over.
    if (scaling == SCALING_UNIFORM && w > 0 && h > 0)
    {
        const double widthRatio = static_cast<double>(rect.width) / w;
        const double heightRatio = static_cast<double>(rect.height) / h;
        wxSize size;
        if (widthRatio > heightRatio)
            size = wxSize(static_cast<int>(w * heightRatio), rect.height);
        else
            size = wxSize(rect.width, static_cast<int>(h * widthRatio));
        area = wxRect(AlignCoords(align, rect, size), size);
    }

    // At its own size the bitmap goes over in one blit, and the margins are left as the caller
    // gave them.
    if (area.width == w && area.height == h)
    {
        CImageTools::AlphaBlit(*source, wxRect(0, 0, w, h), target, area, alphaThreshold);
        return area;
    }

    // Nine parts. Margins that do not fit the bitmap are reduced, and the
    // caller keeps the reduced values.
    if (margins.size() < 4)
        margins.resize(4, 0);
    // Each margin is limited on its own, so two opposite ones can still overlap: w = 20 with l = r
    // = 15 gives cw = -10 below, and Blit then drops the strips and the centre.
    margins[0] = std::min(margins[0], w);
    margins[2] = std::min(margins[2], w);
    margins[1] = std::min(margins[1], h);
    margins[3] = std::min(margins[3], h);
    const int l = margins[0];
    const int t = margins[1];
    const int r = margins[2];
    const int b = margins[3];
    const int x = area.x;
    const int y = area.y;
    const int W = area.width;
    const int H = area.height;

    // Corners keep their size in both the tiled and the stretched form, so this comes before the
    // two part ways.
    if (l > 0 && t > 0)
        Blit(*source, 0, 0, l, t, target, x, y, l, t, alphaThreshold);
    if (r > 0 && t > 0)
        Blit(*source, w - r, 0, r, t, target, x + W - r, y, r, t, alphaThreshold);
    if (l > 0 && b > 0)
        Blit(*source, 0, h - b, l, b, target, x, y + H - b, l, b, alphaThreshold);
    if (r > 0 && b > 0)
        Blit(*source, w - r, h - b, r, b, target, x + W - r, y + H - b, r, b, alphaThreshold);

    if (scaling == SCALING_TILE)
    {
        DrawTiled(*source, l, t, r, b, target, area, alphaThreshold);
        return area;
    }

    // Side strips stretch only in height, top and bottom strips only in width, and the centre in
    // both. With w = 30, l = r = 10 and W = 100, the middle 10 columns spread over 80.
    const int cw = w - l - r;
    const int ch = h - t - b;
    if (l > 0)
        Blit(*source, 0, t, l, ch, target, x, y + t, l, H - t - b, alphaThreshold);
    if (r > 0)
        Blit(*source, w - r, t, r, ch, target, x + W - r, y + t, r, H - t - b, alphaThreshold);
    if (t > 0)
        Blit(*source, l, 0, cw, t, target, x + l, y, W - l - r, t, alphaThreshold);
    if (b > 0)
        Blit(*source, l, h - b, cw, b, target, x + l, y + H - b, W - l - r, b, alphaThreshold);
    Blit(*source, l, t, cw, ch, target, x + l, y + t, W - l - r, H - t - b, alphaThreshold);
    return area;
}

// Gives one rectangle per run, in list order, so that DrawMultilineText and LinkAt can walk the
// list and the result with a shared index. A null list gives an empty result.
std::vector<wxRect> CItem::PlaceRuns(FittedText* first, const wxRect& rect, eAlign align)
{
    std::vector<wxRect> places;
    if (!first)
        return places;
    if (!first->m_Next)
    {
        // One run is aligned by itself, as the element draws it.
        const wxRect area(rect.x + first->m_Position.x, rect.y + first->m_Position.y, rect.width, rect.height);
        places.push_back(wxRect(AlignCoords(align, area, first->m_Size), first->m_Size));
        return places;
    }

    // Several runs: the lines are one block aligned in the rectangle, each
    // line aligned within the block's width by the alignment's column, and
    // the runs of a line side by side as they were fitted.
    std::vector<int> lineWidths;
    wxSize block(0, 0);
    int lineWidth = 0;
    for (FittedText* run = first; run; run = run->m_Next)
    {
        // A line reaches as far as the right edge of its furthest run, not the sum of the widths,
        // because the fitted positions already include the offsets within the line.
        lineWidth = std::max(lineWidth, run->m_Position.x + run->m_Size.x);
        block.y = std::max(block.y, run->m_Position.y + run->m_Size.y);
        // The last run closes its line even without m_LineEnd, so lineWidths has at least one
        // entry and size() - 1 below cannot wrap around.
        if (run->m_LineEnd || !run->m_Next)
        {
            lineWidths.push_back(lineWidth);
            block.x = std::max(block.x, lineWidth);
            lineWidth = 0;
        }
    }
    const wxPoint origin = AlignCoords(align, rect, block);
    const int column = HorizontalAnchor(align);
    size_t line = 0;
    for (FittedText* run = first; run; run = run->m_Next)
    {
        const int spare = block.x - lineWidths[std::min(line, lineWidths.size() - 1)];
        // In a block 100 wide, a line of 60 has 40 to spare: it moves by 0 in the left column, 20
        // in the middle one and 40 in the right one.
        const int shift = column == 0 ? 0 : column == 1 ? spare / 2 : spare;
        places.push_back(wxRect(origin + run->m_Position + wxPoint(shift, 0), run->m_Size));
        if (run->m_LineEnd)
            line++;
    }
    return places;
}

// Returns the union of what the element reports as drawn. The union starts from a rectangle of
// zero size, which wxRect::Union replaces rather than extends, so the corner of rect does not
// widen the result.
wxRect CItem::DrawMultilineText(CSkin* skin, FittedText* first, wxBitmap& target, IElementTextable* element,
                                const wxRect& rect, AppearanceItem* appearance, bool wholeRect)
{
    wxRect drawn(rect.GetPosition(), wxSize(0, 0));
    if (!appearance || !element || !first)
        return drawn;

    if (!first->m_Next)
    {
        const wxRect area(rect.x + first->m_Position.x, rect.y + first->m_Position.y, rect.width, rect.height);
        const eLinkState state = first->m_Link ? first->m_Link->m_State : LINK_NONE;
        drawn.Union(element->DrawText(skin, first->m_Text, target, area, appearance, state, wholeRect));
        return drawn;
    }

    // Each run is drawn at its own place, from its top-left corner.
    AppearanceItem copy(*appearance);
    // PlaceRuns has already applied the alignment, so a second one inside DrawText would shift the
    // runs again. The change is made on a copy, leaving the caller's appearance as it was.
    copy.align = ALIGN_TOP_LEFT;
    const std::vector<wxRect> places = PlaceRuns(first, rect, appearance->align);
    size_t index = 0;
    for (FittedText* run = first; run; run = run->m_Next, index++)
    {
        const eLinkState state = run->m_Link ? run->m_Link->m_State : LINK_NONE;
        drawn.Union(element->DrawText(skin, run->m_Text, target, places[index], &copy, state, wholeRect));
    }
    return drawn;
}

// Tests the runs at their fitted positions, with no alignment applied, so the point has to be
// relative to the same origin as m_Position. LinkAt is the counterpart for text that was aligned
// in a rectangle.
LinkItem* CItem::LinkHitTest(const wxPoint& point, FittedText* first)
{
    for (FittedText* run = first; run; run = run->m_Next)
        if (run->m_Link && wxRect(run->m_Position, run->m_Size).Contains(point))
            return run->m_Link;
    return nullptr;
}

// Finds the link where DrawMultilineText put it, which holds only if rect and align are the same
// as those used for drawing.
LinkItem* CItem::LinkAt(const wxPoint& point, FittedText* first, const wxRect& rect, eAlign align)
{
    const std::vector<wxRect> places = PlaceRuns(first, rect, align);
    size_t index = 0;
    for (FittedText* run = first; run; run = run->m_Next, index++)
        if (run->m_Link && places[index].Contains(point))
            return run->m_Link;
    return nullptr;
}

eEventResult CItem::HoverLink(LinkItem* link, bool inside, const CLinkArray& links)
{
    eEventResult result = EVENT_NONE;
    if (link)
    {
        if (m_Window)
            m_Window->SetCursor(wxCURSOR_HAND, false);
        // A pressed link stays pressed while the pointer moves over it; turning it to hover here
        // would make ReleaseLink ignore the release.
        if (link->m_State != LINK_HOVER && link->m_State != LINK_PRESSED)
        {
            link->m_State = LINK_HOVER;
            result = EVENT_REDRAW;
        }
    }
    else if (inside && m_Window)
        m_Window->SetCursor(wxCURSOR_ARROW, false);
    // This runs with a null link too, so moving off a link also reports a redraw when a state was
    // reset.
    if (ResetLinkStates(links, link))
        result = EVENT_REDRAW;
    return result;
}

eEventResult CItem::PressLink(LinkItem* link)
{
    if (!link || link->m_State == LINK_PRESSED)
        return EVENT_NONE;
    link->m_State = LINK_PRESSED;
    return EVENT_REDRAW;
}

// Runs the link only if PressLink marked this same one before, so a release over a link that was
// not pressed does nothing. Going back to hover means the next release needs a new press.
eEventResult CItem::ReleaseLink(LinkItem* link)
{
    if (!link || link->m_State != LINK_PRESSED)
        return EVENT_NONE;
    CUtil::ExecuteLink(link);
    link->m_State = LINK_HOVER;
    return EVENT_REDRAW;
}

// Runs point to links that the array owns, so both go together and no run is left with a deleted
// link. With the pointer null and the array empty afterwards, a second call has nothing to delete.
void CItem::DeleteFittedText(FittedText*& first, CLinkArray& links)
{
    delete first;
    first = nullptr;
    for (LinkItem* link : links)
        delete link;
    links.clear();
}

// Returns null for a null element, or when the element has no such frame and is neither solid nor
// gradient, so callers have to check the result.
wxBitmap* CItem::GetFrameBitmap(CElementBitmap* element, int frame)
{
    if (!element)
        return nullptr;
    if (element->HasBitmap(frame))
        return element->GetBitmap(frame);
    // Their frame list stays empty, but every index gives their bitmap.
    if (dynamic_cast<CElementSolid*>(element) || dynamic_cast<CElementGradient*>(element))
        return element->GetBitmap(frame);
    return nullptr;
}
