// Compositing on a window-sized canvas: the work of every redraw.
#include "ImageTools.h"

#include <wx/app.h>
#include <wx/rawbmp.h>

#include <benchmark/benchmark.h>

namespace
{
// A premultiplied picture with opaque, transparent and part-transparent
// areas, as skin images have.
wxBitmap Picture(int w, int h)
{
    wxBitmap bitmap(w, h, 32);
    wxAlphaPixelData data(bitmap);
    wxAlphaPixelData::Iterator row(data);
    for (int y = 0; y < h; ++y)
    {
        wxAlphaPixelData::Iterator p = row;
        for (int x = 0; x < w; ++x, ++p)
        {
            // Squares of 16 pixels alternate along both axes: (0,0) is opaque, (16,0) transparent,
            // and (32,0) falls in the mixed band with alpha 32 * 7 = 224.
            const int band = (x / 16 + y / 16) % 3;
            const int a = band == 0 ? 255 : (band == 1 ? 0 : (x * 7 + y) % 256);
            p.Alpha() = a;
            // Scaling by alpha keeps each colour at or below it, as premultiplied data requires:
            // alpha 128 at x = 255 gives red 128.
            p.Red() = a * (x % 256) / 255;
            p.Green() = a * (y % 256) / 255;
            p.Blue() = a / 2;
        }
        // The inner loop advances a copy, so row still points at the line's start and can move
        // down by one.
        row.OffsetY(data, 1);
    }
    return bitmap;
}

void BlitOneToOne(benchmark::State& state)
{
    // The target covers columns 200 to 599 of 800, so nothing is clipped.
    const wxBitmap src = Picture(400, 600);
    wxBitmap dst = CImageTools::CreateBitmap(800, 600, 255);
    for (auto _ : state)
        CImageTools::AlphaBlit(src, wxRect(0, 0, 400, 600), dst, wxRect(200, 0, 400, 600), 0, 0);
    state.SetItemsProcessed(state.iterations() * 400 * 600);
}
BENCHMARK(BlitOneToOne)->Unit(benchmark::kMicrosecond);

// The same with part of the source off the canvas: the checked loop.
void BlitOneToOneChecked(benchmark::State& state)
{
    const wxBitmap src = Picture(400, 600);
    wxBitmap dst = CImageTools::CreateBitmap(800, 600, 255);
    // Columns 500 to 899 are asked for and the canvas ends at 800, so only 300 columns are counted
    // below.
    for (auto _ : state)
        CImageTools::AlphaBlit(src, wxRect(0, 0, 400, 600), dst, wxRect(500, 0, 400, 600), 0, 0);
    state.SetItemsProcessed(state.iterations() * 300 * 600);
}
BENCHMARK(BlitOneToOneChecked)->Unit(benchmark::kMicrosecond);

void BlitScaledNearest(benchmark::State& state)
{
    const wxBitmap src = Picture(200, 300);
    wxBitmap dst = CImageTools::CreateBitmap(800, 600, 255);
    for (auto _ : state)
        CImageTools::AlphaBlit(src, wxRect(0, 0, 200, 300), dst, wxRect(200, 0, 400, 600), 0, 0);
    // Counts destination pixels; the source has a quarter as many.
    state.SetItemsProcessed(state.iterations() * 400 * 600);
}
BENCHMARK(BlitScaledNearest)->Unit(benchmark::kMicrosecond);

void BlitScaledSmooth(benchmark::State& state)
{
    const wxBitmap src = Picture(200, 300);
    wxBitmap dst = CImageTools::CreateBitmap(800, 600, 255);
    // Differs from BlitScaledNearest only in the last argument, 4 instead of 0.
    for (auto _ : state)
        CImageTools::AlphaBlit(src, wxRect(0, 0, 200, 300), dst, wxRect(200, 0, 400, 600), 0, 4);
    state.SetItemsProcessed(state.iterations() * 400 * 600);
}
BENCHMARK(BlitScaledSmooth)->Unit(benchmark::kMicrosecond);

// A clock hand: 12 x 120 rotated onto a 200 x 200 face.
void RotateHand(benchmark::State& state)
{
    const wxBitmap hand = Picture(12, 120);
    wxBitmap face = CImageTools::CreateBitmap(200, 200, 255);
    const int mode = static_cast<int>(state.range(0));
    double angle = 0.0;
    for (auto _ : state)
    {
        // Pixel (6,110) of the hand is the pivot and lands on the centre of the face.
        CImageTools::RotateBlit(angle, hand, wxPoint(6, 110), face, wxPoint(100, 100), mode);
        // Turning a little each round spreads the measurement over many angles.
        angle += 0.01;
    }
}
BENCHMARK(RotateHand)->Arg(0)->Arg(4)->Unit(benchmark::kMicrosecond);

} // namespace
