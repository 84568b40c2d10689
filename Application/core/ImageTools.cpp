/*
 * Composites, scales, rotates, recolours and loads pictures by working directly on their pixel
 * memory. Bitmaps hold premultiplied 32-bit pixels and images hold straight colours with an
 * optional alpha plane, so the two forms have compositing steps of their own but share the scaling
 * and copying loops. A built-in picture is read as an image, adapted to dark mode, screen scale
 * and layout direction, and premultiplied when it becomes a bitmap. The AlphaBlit calls obey a
 * shared clip rectangle; the rotation and the rectangle outline do not.
 */
#include "ImageTools.h"

#include "CoreServices.h"
#include "Log.h"
#include "ResourceArchive.h"
#include "Util.h"
#include "Config.h"
#include "WindowImplOSX.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/hashset.h>
#include <wx/thread.h>
#include <wx/rawbmp.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <cstring>
#include <memory>
#include <vector>

// An empty rectangle means no clipping. This is shared state that each blit reads, so a caller
// that sets it must empty it again, or later blits stay clipped too.
wxRect CImageTools::c_ClipRect(0, 0, 0, 0);

namespace
{
// Byte offsets of the channels inside one pixel of the raw buffer.
enum
{
    // The order depends on the platform's bitmap layout. Samples handed between the loops use the
    // fixed order 0 to 3 for red, green, blue and alpha instead, so the two kinds of index must
    // not be mixed.
    R = wxAlphaPixelFormat::RED,
    G = wxAlphaPixelFormat::GREEN,
    B = wxAlphaPixelFormat::BLUE,
    A = wxAlphaPixelFormat::ALPHA,
};

// The raw buffer of a bitmap while its wxAlphaPixelData is alive.
struct Pixels
{
    // Stays null when raw access fails, which is what Ok tests.
    unsigned char* base = nullptr;
    // Bytes from one row to the next; it can differ from width * 4, so rows must be reached
    // through it.
    int stride = 0;
    int width = 0;
    int height = 0;

    explicit Pixels(wxAlphaPixelData& data)
    {
        if (!data)
            return;
        wxAlphaPixelData::Iterator it(data);
        base = reinterpret_cast<unsigned char*>(it.m_ptr);
        stride = data.GetRowStride();
        width = data.GetWidth();
        height = data.GetHeight();
    }
    bool Ok() const { return base != nullptr; }
    // No bounds test: callers check first. With a stride of 40, pixel (2, 3) lies 3 * 40 + 2 * 4 =
    // 128 bytes from the base.
    unsigned char* At(int x, int y) const { return base + y * stride + x * 4; }
};

// Raw access to a bitmap the caller passed as const: reading only. Raw access
// on wxGTK never copies or converts a bitmap in pixbuf form.
wxBitmap& Unconst(const wxBitmap& bitmap)
{
    return const_cast<wxBitmap&>(bitmap);
}

bool ClipRows(int y)
{
    // Without a clip each row passes. A clip with y 10 and height 5 lets rows 10 to 14 through.
    // Rows are tested apart from columns so that a whole row can be skipped before any sampling.
    const wxRect& clip = CImageTools::c_ClipRect;
    return clip.width <= 0 || clip.height <= 0 || (y >= clip.y && y < clip.y + clip.height);
}

bool ClipColumn(int x)
{
    const wxRect& clip = CImageTools::c_ClipRect;
    return clip.width <= 0 || clip.height <= 0 || (x >= clip.x && x < clip.x + clip.width);
}

bool Inside(const wxRect& rect, int width, int height)
{
    // The ends are exclusive: a rectangle 10 wide at x 0 fits a width of 10, and at x 1 it does
    // not.
    return rect.x >= 0 && rect.y >= 0 && rect.x + rect.width <= width && rect.y + rect.height <= height;
}

inline unsigned char Min255(int v)
{
    // Clamps the upper end only, so the value must not be negative.
    return static_cast<unsigned char>(v > 255 ? 255 : v);
}

// Step 4 of the compositing rule for premultiplied pixels. The clamp never
// changes a valid premultiplied pixel (colour <= alpha); it keeps a bitmap
// that breaks that rule from wrapping around.
inline void Over(unsigned char* d, const unsigned char* s, int sa)
{
    // Shifting by 8 divides by 256 in place of 255, which is cheap and rounds down. A destination
    // of 200 under a source of 100 with alpha 128 gives 100 + (200 * 127 >> 8) = 100 + 99 = 199.
    const int inv = 255 - sa;
    const int da = d[A];
    d[R] = Min255(s[R] + ((d[R] * inv) >> 8));
    d[G] = Min255(s[G] + ((d[G] * inv) >> 8));
    d[B] = Min255(s[B] + ((d[B] * inv) >> 8));
    // An opaque destination stays opaque through the clamp: with da 255 and sa 128 the sum is 255
    // + 128 - 127 = 256, which becomes 255.
    d[A] = Min255(da + sa - ((da * sa) >> 8));
}

// The whole compositing rule for one premultiplied pixel.
inline void Composite(unsigned char* d, const unsigned char* s, int minAlpha)
{
    // Destination pixels below the threshold are left alone. A threshold of 1 thus draws only
    // where something is already visible, and 0 turns the test off.
    const int da = d[A];
    if (da < minAlpha)
        return;
    const int sa = s[A];
    // An opaque source hides the destination and an empty destination adds nothing, so the four
    // bytes are copied whole. Over an empty destination this also copies a source pixel with alpha
    // 0.
    if (sa == 255 || da == 0)
        std::memcpy(d, s, 4);
    else if (sa != 0)
        Over(d, s, sa);
}

// Absorbs the rounding error of floating-point weights before a value is
// truncated, so that a flat area keeps its exact value.
const double c_Tolerance = 1e-6;

// Cubic B-spline weight.
inline double Cube(double t)
{
    // Cutting negative arguments to 0 is what switches the terms of SplineWeight on one after
    // another as t grows.
    return t > 0.0 ? t * t * t : 0.0;
}

inline double SplineWeight(double t)
{
    // The weight is 2/3 at distance 0, 1/6 at distance 1 and 0 from distance 2 on, so four
    // neighbours are enough and their weights sum to 1. Even a sample that falls exactly on a
    // pixel takes a share of its neighbours, which softens the picture.
    return (Cube(t + 2.0) - 4.0 * Cube(t + 1.0) + 6.0 * Cube(t) - 4.0 * Cube(t - 1.0)) / 6.0;
}

// Where one destination column or row samples the source in smooth mode: the
// four clamped source indices and their weights.
struct SplineTap
{
    // Clamping can make several entries name the same pixel; their weights then add up on it.
    int index[4];
    double weight[4];
};

SplineTap MakeTap(int srcStart, int srcLength, int dstLength, int pos, int srcSize)
{
    SplineTap tap;
    // Maps the destination position back into the source. With start 10, length 20 and a
    // destination of 40, position 5 gives 12.5: the base is 12, the fraction 0.5, and the taps are
    // pixels 11 to 14. The destination length must not be 0, which ScaledLoop ensures.
    const double s = srcStart + static_cast<double>(pos) * srcLength / dstLength;
    const double base = std::floor(s);
    const double f = s - base;
    for (int m = -1; m <= 2; ++m)
    {
        // The clamp is to the whole source, not to the source rectangle. Past the picture's edge
        // the edge pixel repeats, but near an inner edge of the rectangle the sample takes in
        // pixels just outside it.
        const int i = std::min(std::max(static_cast<int>(base) + m, 0), srcSize - 1);
        tap.index[m + 1] = i;
        tap.weight[m + 1] = SplineWeight(m - f);
    }
    return tap;
}

// A source of pixels for the scaling loops: the premultiplied bitmap buffer
// or an image's two planes. Both give channel values in R, G, B, A order.
struct BitmapSource
{
    // Held by reference: the Pixels object must outlive this source.
    const Pixels& p;
    void Get(int x, int y, int out[4]) const
    {
        const unsigned char* s = p.At(x, y);
        // Moves the bytes from the platform's order into the fixed one, so the scaling loops need
        // not know the layout.
        out[0] = s[R];
        out[1] = s[G];
        out[2] = s[B];
        out[3] = s[A];
    }
};

struct ImagePlanes
{
    // Points into the image's own memory, so it is good only while the image lives and keeps its
    // buffer.
    unsigned char* rgb = nullptr;
    // Null for an image without alpha, which is then treated as opaque.
    unsigned char* alpha = nullptr;
    int width = 0;
    int height = 0;

    explicit ImagePlanes(const wxImage& image)
    {
        if (!image.IsOk())
            return;
        rgb = image.GetData();
        alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
        width = image.GetWidth();
        height = image.GetHeight();
    }
    bool Ok() const { return rgb != nullptr; }
    void Get(int x, int y, int out[4]) const
    {
        // The cast comes before the multiplication so that the offset of a large image is computed
        // in size_t, not in int.
        const unsigned char* c = rgb + (static_cast<size_t>(y) * width + x) * 3;
        out[0] = c[0];
        out[1] = c[1];
        out[2] = c[2];
        out[3] = alpha ? alpha[static_cast<size_t>(y) * width + x] : 255;
    }
};

// The compositing rule on straight colours.
void CompositeStraight(ImagePlanes& dst, int x, int y, const int s[4], int minAlpha)
{
    // The colour moves from the destination towards the source by the source's alpha alone; the
    // destination's alpha affects only the resulting alpha. From 200 towards 100 with alpha 128
    // the step is 128 * -100 / 256 = -50, giving 150.
    const size_t index = static_cast<size_t>(y) * dst.width + x;
    unsigned char* c = dst.rgb + index * 3;
    const int da = dst.alpha ? dst.alpha[index] : 255;
    if (da < minAlpha)
        return;
    const int sa = s[3];
    if (sa == 255 || da == 0)
    {
        c[0] = static_cast<unsigned char>(s[0]);
        c[1] = static_cast<unsigned char>(s[1]);
        c[2] = static_cast<unsigned char>(s[2]);
        // Without an alpha plane da is 255, so this branch is reached only with an opaque source
        // and no alpha is lost.
        if (dst.alpha)
            dst.alpha[index] = static_cast<unsigned char>(sa);
        return;
    }
    if (sa == 0)
        return;
    // Signed differences: the division truncates toward zero.
    for (int k = 0; k < 3; ++k)
        c[k] = static_cast<unsigned char>(c[k] + sa * (s[k] - c[k]) / 256);
    // As in Over, truncation makes an opaque destination come to 256, and the clamp returns it to
    // 255.
    if (dst.alpha)
        dst.alpha[index] = Min255(da + sa - da * sa / 256);
}

template <typename Source>
void SmoothSample(const Source& src, const SplineTap& tx, const SplineTap& ty, int out[4])
{
    // Sums in floating point over 4 by 4 source pixels. Rounding waits until the end, so that
    // sixteen small errors do not add up.
    double sum[4] = {0.0, 0.0, 0.0, 0.0};
    int px[4];
    for (int k = 0; k < 4; ++k)
    {
        for (int m = 0; m < 4; ++m)
        {
            // The two-dimensional weight is the product of the column and row weights, which lets
            // ScaledLoop prepare the two directions separately.
            const double w = tx.weight[m] * ty.weight[k];
            src.Get(tx.index[m], ty.index[k], px);
            for (int c = 0; c < 4; ++c)
                sum[c] += px[c] * w;
        }
    }
    // Colours round to the nearest value, so 99.6 becomes 100, and are kept within a byte.
    for (int c = 0; c < 3; ++c)
        out[c] = std::min(255, std::max(0, static_cast<int>(sum[c] + 0.5)));
    // Truncated, but the weights only sum to one up to rounding: without the
    // tolerance an opaque picture would come out with alpha 254.
    out[3] = std::min(255, std::max(0, static_cast<int>(sum[3] + c_Tolerance)));
}

// The scaled loop shared by both forms: visits every destination pixel of
// dstRect inside the destination and the clip, with the source sample.
template <typename Source, typename Put>
void ScaledLoop(const Source& src, int srcWidth, int srcHeight, const wxRect& srcRect, int dstWidth,
                int dstHeight, const wxRect& dstRect, int mode, Put put)
{
    // An empty destination would divide by zero in the mapping below, and an empty source would
    // leave the index clamp without a valid pixel.
    if (dstRect.width < 1 || dstRect.height < 1 || srcWidth < 1 || srcHeight < 1)
        return;
    int sample[4];
    if (mode == CImageTools::MODE_SMOOTH)
    {
        // The horizontal taps are the same for each row, so they are computed once. They are
        // indexed by the offset in dstRect, not by x, because the rectangle may start left of the
        // bitmap.
        std::vector<SplineTap> columns(dstRect.width);
        for (int j = 0; j < dstRect.width; ++j)
            columns[j] = MakeTap(srcRect.x, srcRect.width, dstRect.width, j, srcWidth);
        for (int i = 0; i < dstRect.height; ++i)
        {
            const int y = dstRect.y + i;
            // Hidden rows are skipped rather than cut from the rectangle. The mapping keeps using
            // the full height, so a partly visible picture has the same scale as a whole one.
            if (y < 0 || y >= dstHeight || !ClipRows(y))
                continue;
            const SplineTap row = MakeTap(srcRect.y, srcRect.height, dstRect.height, i, srcHeight);
            for (int j = 0; j < dstRect.width; ++j)
            {
                const int x = dstRect.x + j;
                if (x < 0 || x >= dstWidth || !ClipColumn(x))
                    continue;
                // The sample is complete before put writes; how it is blended is up to the
                // caller's function.
                SmoothSample(src, columns[j], row, sample);
                put(x, y, sample);
            }
        }
        return;
    }
    for (int i = 0; i < dstRect.height; ++i)
    {
        const int y = dstRect.y + i;
        if (y < 0 || y >= dstHeight || !ClipRows(y))
            continue;
        // Integer division picks the source row. Stretching 3 rows to 6 reads rows 0, 0, 1, 1, 2,
        // 2. Multiplying before dividing is essential, since the quotient alone would lose its
        // fraction.
        const int sy = srcRect.y + srcRect.height * i / dstRect.height;
        // A source position outside the picture draws nothing in this mode, whereas the smooth
        // mode repeats the edge pixel.
        if (sy < 0 || sy >= srcHeight)
            continue;
        for (int j = 0; j < dstRect.width; ++j)
        {
            const int x = dstRect.x + j;
            if (x < 0 || x >= dstWidth || !ClipColumn(x))
                continue;
            const int sx = srcRect.x + srcRect.width * j / dstRect.width;
            if (sx < 0 || sx >= srcWidth)
                continue;
            src.Get(sx, sy, sample);
            put(x, y, sample);
        }
    }
}

// The 1:1 loop with the bounds tests of the slow path: rows and columns
// outside either bitmap or the clip are skipped.
template <typename Visit>
void CopyLoopChecked(int srcWidth, int srcHeight, const wxRect& srcRect, int dstWidth, int dstHeight,
                     const wxRect& dstRect, Visit visit)
{
    // The extent comes from srcRect and only the position from dstRect, so the two must have the
    // same size; callers send differing sizes to ScaledLoop.
    for (int i = 0; i < srcRect.height; ++i)
    {
        const int sy = srcRect.y + i;
        const int dy = dstRect.y + i;
        if (sy < 0 || sy >= srcHeight || dy < 0 || dy >= dstHeight || !ClipRows(dy))
            continue;
        for (int j = 0; j < srcRect.width; ++j)
        {
            const int sx = srcRect.x + j;
            const int dx = dstRect.x + j;
            // Columns left of an edge are passed over one by one, because later ones may still
            // fall inside.
            if (!ClipColumn(dx) || sx < 0 || dx < 0)
                continue;
            // Both positions grow together, so once either is past the right edge the rest of the
            // row is outside as well.
            if (sx >= srcWidth || dx >= dstWidth)
                break;
            visit(sx, sy, dx, dy);
        }
    }
}

bool ClipInForce()
{
    // Must agree with the emptiness test in ClipRows and ClipColumn, since AlphaBlit chooses its
    // loop without clip tests by this answer.
    return CImageTools::c_ClipRect.width > 0 && CImageTools::c_ClipRect.height > 0;
}

// Smooth only when the settings ask for it; before the settings model exists
// the cheap mode is used.
int ModeFromSettings()
{
    const CConfig* config = GetCoreConfig();
    // Read on each call, so a changed setting takes effect at the next blit. Values other than 1
    // give the cheap mode.
    return config && config->m_ScaleQuality.m_Value == 1 ? CImageTools::MODE_SMOOTH
                                                         : CImageTools::MODE_NEAREST;
}

unsigned char ClampByte(int v)
{
    // Both ends are limited before the cast, which would otherwise wrap: 260 would become 4.
    return static_cast<unsigned char>(std::min(255, std::max(0, v)));
}

// Contrast, then brightness, on one channel (both already clamped to -1..1).
int AdjustChannel(int x, double brightness, double contrast)
{
    // Contrast moves a value away from the middle, 128, or towards it. With 0.5, 200 becomes 236
    // and 56 becomes 20; with -1 each value ends at 128.
    if (contrast != 0.0)
        x = ClampByte(static_cast<int>(x + (x - 128) * contrast));
    if (brightness != 0.0)
    {
        // Negative brightness scales towards black and positive brightness closes the gap to
        // white. From 200, -0.5 gives 100 and 0.5 gives 227, so the ends -1 and 1 are pure black
        // and white.
        if (brightness < 0.0)
            x = ClampByte(static_cast<int>(x + brightness * x));
        else
            x = ClampByte(static_cast<int>(x + brightness * (255 - x)));
    }
    return x;
}

double Clamp1(double v)
{
    return std::min(1.0, std::max(-1.0, v));
}

// The HSV step of the colour adjustment, through the toolkit's conversions.
void AdjustHsv(unsigned char& r, unsigned char& g, unsigned char& b, double hue, double saturation,
               double value)
{
    // The toolkit's hue, saturation and value run from 0 to 1, so a hue shift of 0.25 is a quarter
    // turn of the colour circle.
    wxImage::HSVValue hsv = wxImage::RGBtoHSV(wxImage::RGBValue(r, g, b));
    if (hue != 0.0)
    {
        hsv.hue += hue;
        // Wraps once, so the shift should stay within -1 to 1: 0.9 + 0.25 = 1.15 becomes 0.15.
        if (hsv.hue > 1.0)
            hsv.hue -= 1.0;
        else if (hsv.hue < 0.0)
            hsv.hue += 1.0;
    }
    if (saturation != 0.0)
    {
        // Negative amounts scale towards 0 and positive ones close the gap to 1. A saturation of
        // 0.4 becomes 0.2 with -0.5 and 0.7 with 0.5. The value below follows the same rule.
        const double s = Clamp1(saturation);
        hsv.saturation = s < 0.0 ? (s + 1.0) * hsv.saturation : hsv.saturation + s * (1.0 - hsv.saturation);
    }
    if (value != 0.0)
    {
        const double v = Clamp1(value);
        hsv.value = v < 0.0 ? (v + 1.0) * hsv.value : hsv.value + v * (1.0 - hsv.value);
    }
    const wxImage::RGBValue rgb = wxImage::HSVtoRGB(hsv);
    r = rgb.red;
    g = rgb.green;
    b = rgb.blue;
}

// One blur pass over the colour planes along lines of the given length; a
// line starts every lineStep pixels and its pixels are pixelStep apart.
void BlurPass(const unsigned char* in, unsigned char* out, int lines, int length, size_t lineStep,
              size_t pixelStep, int radius)
{
    // The number of samples in the window, and its constant divisor: radius 1 averages 3 pixels.
    const int span = 2 * radius + 1;
    for (int line = 0; line < lines; ++line)
    {
        // Input and output must be separate buffers. The window subtracts pixels it has already
        // passed, and those must still hold their original values.
        const unsigned char* src = in + line * lineStep * 3;
        unsigned char* dst = out + line * lineStep * 3;
        auto at = [&](int i)
        {
            // Positions beyond the line repeat its end pixel, so the window keeps its full count
            // and the edges do not darken.
            i = std::min(std::max(i, 0), length - 1);
            return src + i * pixelStep * 3;
        };
        // The window is summed in full once for pixel 0 and then slides, so the cost per pixel
        // does not grow with the radius. For 10, 20, 30 and radius 1 the sums are 40, 60 and 80,
        // giving 13, 20 and 26.
        int sum[3] = {0, 0, 0};
        for (int k = -radius; k <= radius; ++k)
            for (int c = 0; c < 3; ++c)
                sum[c] += at(k)[c];
        for (int i = 0; i < length; ++i)
        {
            unsigned char* d = dst + i * pixelStep * 3;
            for (int c = 0; c < 3; ++c)
                d[c] = static_cast<unsigned char>(sum[c] / span);
            // The window moves on only after pixel i is written: the pixel entering on the right
            // is added and the leftmost one is taken off.
            const unsigned char* entering = at(i + radius + 1);
            const unsigned char* leaving = at(i - radius);
            for (int c = 0; c < 3; ++c)
                sum[c] += entering[c] - leaving[c];
        }
    }
}

// Names of built-in images that could not be loaded, so that a picture
// asked for on every redraw is reported once.
WX_DECLARE_HASH_SET(wxString, wxStringHash, wxStringEqual, CReportedNames);
CReportedNames& ReportedNames()
{
    // Lives until the program ends, so a name is reported once per run.
    static CReportedNames names;
    return names;
}

void ReportOnce(const wxString& name, const wchar_t* format)
{
    // The insertion succeeds only for a new name. The name alone is the key, so a picture reported
    // as missing is not reported again as unreadable.
    if (ReportedNames().insert(name).second)
        CLog::WarningArgs(format, static_cast<const wchar_t*>(name.wc_str()));
}

// Opens a location of the toolkit's virtual file system and decodes it.
// False when nothing is there; opened but undecodable gives an invalid image.
bool LoadResource(const wxString& archive, const wxString& entry, wxImage& image)
{
    std::unique_ptr<wxInputStream> stream = ResourceArchive::Open(archive, entry);
    if (!stream)
        return false;
    wxLogNull quiet; // a broken file is reported below, once
    // The result is not checked here; callers learn of a decoding failure from image.IsOk().
    image.LoadFile(*stream, wxBITMAP_TYPE_ANY);
    return true;
}

// One debug line per row; each pixel as red, green, blue and alpha through
// the format.
void LogPixels(const wxBitmap& bitmap, const char* format)
{
    if (!bitmap.IsOk())
        return;
    wxAlphaPixelData data(Unconst(bitmap));
    const Pixels p(data);
    if (!p.Ok())
        return;
    for (int y = 0; y < p.height; ++y)
    {
        wxString line;
        for (int x = 0; x < p.width; ++x)
        {
            const unsigned char* s = p.At(x, y);
            // Channels are printed as stored, so colours are not divided by alpha.
            line += wxString::Format(format, s[R], s[G], s[B], s[A]);
        }
        CLog::Debug(line);
    }
}
} // namespace

void CImageTools::DrawAlphaPoint(unsigned char* dst, const unsigned char* src)
{
    // A threshold of 0 means the destination's alpha does not prevent drawing. Both pointers must
    // be to four-byte pixels in the platform's channel order.
    Composite(dst, src, 0);
}

void CImageTools::AlphaBlit(const wxBitmap& src, const wxRect& srcRect, wxBitmap& dst, const wxRect& dstRect,
                            int minAlpha)
{
    AlphaBlit(src, srcRect, dst, dstRect, minAlpha, ModeFromSettings());
}

void CImageTools::AlphaBlit(const wxBitmap& src, const wxRect& srcRect, wxBitmap& dst, const wxRect& dstRect,
                            int minAlpha, int mode)
{
    if (!src.IsOk() || !dst.IsOk())
        return;
    // These two objects keep the raw access open and must outlive s and d, which only hold
    // pointers into it.
    wxAlphaPixelData srcData(Unconst(src));
    wxAlphaPixelData dstData(dst);
    const Pixels s(srcData);
    const Pixels d(dstData);
    if (!s.Ok() || !d.Ok())
        return;

    // Differing sizes ask for scaling. Premultiplied pixels can be averaged directly, because a
    // transparent pixel brings no colour of its own into the sum.
    if (srcRect.GetSize() != dstRect.GetSize())
    {
        ScaledLoop(BitmapSource{s}, s.width, s.height, srcRect, d.width, d.height, dstRect, mode,
                   [&](int x, int y, const int sample[4])
                   {
                       // Composite expects the platform's byte order, so the sample is put back
                       // into it. The cast is harmless, as both scaling modes deliver 0 to 255.
                       unsigned char px[4];
                       px[R] = static_cast<unsigned char>(sample[0]);
                       px[G] = static_cast<unsigned char>(sample[1]);
                       px[B] = static_cast<unsigned char>(sample[2]);
                       px[A] = static_cast<unsigned char>(sample[3]);
                       Composite(d.At(x, y), px, minAlpha);
                   });
        return;
    }

    // The loops would do nothing for an empty rectangle; leaving here also keeps it out of the
    // bounds test.
    if (srcRect.width < 1 || srcRect.height < 1)
        return;
    // The conditions stand in for the tests left out of the loop. Dropping one would let the
    // pointers run outside a bitmap or draw past the clip.
    if (Inside(srcRect, s.width, s.height) && Inside(dstRect, d.width, d.height) && !ClipInForce())
    {
        // The path every redraw takes: no bounds tests inside the loop.
        for (int i = 0; i < srcRect.height; ++i)
        {
            const unsigned char* sp = s.At(srcRect.x, srcRect.y + i);
            unsigned char* dp = d.At(dstRect.x, dstRect.y + i);
            for (int j = 0; j < srcRect.width; ++j, sp += 4, dp += 4)
                Composite(dp, sp, minAlpha);
        }
        return;
    }
    // Rectangles that are partly outside, or a clip in force, need the tests for each pixel.
    CopyLoopChecked(s.width, s.height, srcRect, d.width, d.height, dstRect,
                    [&](int sx, int sy, int dx, int dy) { Composite(d.At(dx, dy), s.At(sx, sy), minAlpha); });
}

void CImageTools::AlphaBlit(const wxImage& src, const wxRect& srcRect, wxImage& dst, const wxRect& dstRect,
                            int minAlpha)
{
    AlphaBlit(src, srcRect, dst, dstRect, minAlpha, ModeFromSettings());
}

void CImageTools::AlphaBlit(const wxImage& src, const wxRect& srcRect, wxImage& dst, const wxRect& dstRect,
                            int minAlpha, int mode)
{
    // An image without alpha takes part as opaque and does not gain an alpha plane here.
    const ImagePlanes s(src);
    ImagePlanes d(dst);
    if (!s.Ok() || !d.Ok())
        return;
    // The same choice between scaling and copying as for bitmaps, on straight colours.
    if (srcRect.GetSize() != dstRect.GetSize())
    {
        ScaledLoop(s, s.width, s.height, srcRect, d.width, d.height, dstRect, mode,
                   [&](int x, int y, const int sample[4]) { CompositeStraight(d, x, y, sample, minAlpha); });
        return;
    }
    if (srcRect.width < 1 || srcRect.height < 1)
        return;
    // One buffer serves the whole copy, as each pixel is composited before the next is read.
    int sample[4];
    CopyLoopChecked(s.width, s.height, srcRect, d.width, d.height, dstRect,
                    [&](int sx, int sy, int dx, int dy)
                    {
                        s.Get(sx, sy, sample);
                        CompositeStraight(d, dx, dy, sample, minAlpha);
                    });
}

wxRect CImageTools::RotateBlit(double angle, const wxBitmap& src, const wxPoint& pivot, wxBitmap& dst,
                               const wxPoint& position, int mode)
{
    // An empty rectangle tells the caller that nothing was drawn.
    if (!src.IsOk() || !dst.IsOk())
        return wxRect();
    wxAlphaPixelData srcData(Unconst(src));
    wxAlphaPixelData dstData(dst);
    const Pixels s(srcData);
    const Pixels d(dstData);
    if (!s.Ok() || !d.Ok())
        return wxRect();

    const int w = s.width;
    const int h = s.height;
    // The angle is in radians. Rows count downwards, so a positive angle turns the picture
    // clockwise.
    const double ca = std::cos(angle);
    const double sa = std::sin(angle);
    const double px = pivot.x;
    const double py = pivot.y;

    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    // The corners are rotated forwards to find the area to visit. A 10 by 4 picture turned a
    // quarter about (0, 0) spans x from -4 to 0 and y from 0 to 10.
    const double corners[4][2] = {{0, 0}, {double(w), 0}, {0, double(h)}, {double(w), double(h)}};
    for (int k = 0; k < 4; ++k)
    {
        const double x = ca * (corners[k][0] - px) - sa * (corners[k][1] - py) + px;
        const double y = sa * (corners[k][0] - px) + ca * (corners[k][1] - py) + py;
        // The first corner seeds all four limits, so that the initial zeros do not count as a
        // corner.
        if (k == 0 || x < minX)
            minX = x;
        if (k == 0 || x > maxX)
            maxX = x;
        if (k == 0 || y < minY)
            minY = y;
        if (k == 0 || y > maxY)
            maxY = y;
    }
    // Rounded outwards, so that pixels the picture only partly touches are visited too.
    const int x0 = static_cast<int>(std::floor(minX));
    const int y0 = static_cast<int>(std::floor(minY));
    const int x1 = static_cast<int>(std::ceil(maxX));
    const int y1 = static_cast<int>(std::ceil(maxY));
    // The pivot is a point of the source and lands on position in the destination. With pivot (5,
    // 5) and position (100, 50) the offsets are 95 and 45.
    const int offX = position.x - pivot.x;
    const int offY = position.y - pivot.y;

    for (int y = y0; y <= y1; ++y)
    {
        const int dy = y + offY;
        if (dy < 0)
            continue;
        // Rows only grow from here, so the rest lies below the bitmap.
        if (dy >= d.height)
            break;
        for (int x = x0; x <= x1; ++x)
        {
            const int dx = x + offX;
            if (dx < 0)
                continue;
            if (dx >= d.width)
                break;
            // The inverse rotation leads from the destination pixel back to its source point.
            // Walking the destination this way leaves no holes, which rotating source pixels
            // forwards would.
            const double sx = ca * (x - px) + sa * (y - py) + px;
            const double sy = ca * (y - py) - sa * (x - px) + py;
            unsigned char* dp = d.At(dx, dy);
            if (mode != MODE_SMOOTH)
            {
                // The nearest pixel is taken, and a point that rounds to a position outside the
                // source draws nothing.
                const long ix = std::lround(sx);
                const long iy = std::lround(sy);
                if (ix >= 0 && ix < w && iy >= 0 && iy < h)
                    DrawAlphaPoint(dp, s.At(ix, iy));
                continue;
            }
            // Pixel centres lie at 0 to w - 1, and a quarter pixel beyond them is still accepted.
            // With w 10 that is -0.25 to 9.25, which limits how far the edge pixels spread.
            if (!(sx > -0.25 && sx < w - 0.75 && sy > -0.25 && sy < h - 0.75))
                continue;
            // The neighbours on either side, held inside the source. With w 10, 3.4 gives 3 and 4,
            // -0.1 gives 0 and 0, and 9.1 gives 9 and 9. A whole number also gives the same pixel
            // twice.
            const int left = sx <= 0 ? 0 : (sx < w - 1 ? static_cast<int>(std::floor(sx)) : w - 1);
            const int right = sx <= 0 ? 0 : (sx < w - 1 ? static_cast<int>(std::ceil(sx)) : w - 1);
            const int top = sy <= 0 ? 0 : (sy < h - 1 ? static_cast<int>(std::floor(sy)) : h - 1);
            const int bottom = sy <= 0 ? 0 : (sy < h - 1 ? static_cast<int>(std::ceil(sy)) : h - 1);
            const int cornerX[4] = {left, right, right, left};
            const int cornerY[4] = {top, top, bottom, bottom};
            bool hit = false;
            for (int k = 0; k < 4 && !hit; ++k)
            {
                const double ex = sx - cornerX[k];
                const double ey = sy - cornerY[k];
                // A point on top of a pixel takes that pixel as it is. This must come before the
                // weighting, which divides by the squared distance and would meet 0. The limit
                // 1e-10 is squared: it stands for 0.00001 of a pixel.
                if (ex * ex + ey * ey < 1e-10)
                {
                    DrawAlphaPoint(dp, s.At(cornerX[k], cornerY[k]));
                    hit = true;
                }
            }
            if (hit)
                continue;
            // Each neighbour is weighted by its own distance to the sample
            // point. At the edges the neighbour pair collapses onto one
            // pixel (left == right); the blend then stays on that pixel
            // rather than reaching one pixel further in.
            const int tapX[4] = {left, right, left, right};
            // Paired with tapX this names each combination of side and row, so a collapsed pair
            // simply counts its pixel twice.
            const int tapY[4] = {top, top, bottom, bottom};
            double sum[4] = {0, 0, 0, 0};
            double total = 0;
            for (int k = 0; k < 4; ++k)
            {
                const double ex = sx - tapX[k];
                const double ey = sy - tapY[k];
                // The weight falls with the square of the distance. For a point a quarter pixel
                // from one neighbour and three quarters from the other, on the same row, the
                // weights are 16 and 1.78, so the nearer pixel supplies 90 percent.
                const double wgt = 1.0 / (ex * ex + ey * ey);
                const unsigned char* sp = s.At(tapX[k], tapY[k]);
                sum[0] += sp[R] * wgt;
                sum[1] += sp[G] * wgt;
                sum[2] += sp[B] * wgt;
                sum[3] += sp[A] * wgt;
                total += wgt;
            }
            unsigned char avg[4];
            // Dividing by the total makes the weights sum to 1. The tolerance keeps a flat 200
            // from being cut to 199 when the quotient comes out slightly low.
            avg[R] = Min255(static_cast<int>(sum[0] / total + c_Tolerance));
            avg[G] = Min255(static_cast<int>(sum[1] / total + c_Tolerance));
            avg[B] = Min255(static_cast<int>(sum[2] / total + c_Tolerance));
            avg[A] = Min255(static_cast<int>(sum[3] / total + c_Tolerance));
            Over(dp, avg, avg[A]);
        }
    }
    // The box around the rotated picture in destination coordinates. It is not cut to the bitmap,
    // so it may reach outside; the + 1 is there because the loops include both ends.
    return wxRect(x0 + offX, y0 + offY, x1 - x0 + 1, y1 - y0 + 1);
}

wxColour CImageTools::ChangeColor(const wxColour& colour, double hue, double saturation, double value,
                                  double brightness, double contrast)
{
    unsigned char r = colour.Red();
    unsigned char g = colour.Green();
    unsigned char b = colour.Blue();
    // The conversion is left out when nothing asks for it, so that its rounding cannot shift the
    // colour.
    if (hue != 0.0 || saturation != 0.0 || value != 0.0)
        AdjustHsv(r, g, b, hue, saturation, value);
    if (brightness != 0.0 || contrast != 0.0)
    {
        // HSV comes first and the levels second. ChangeImage keeps the same order, so a colour and
        // a picture given the same settings match.
        const double br = Clamp1(brightness);
        const double co = Clamp1(contrast);
        r = static_cast<unsigned char>(AdjustChannel(r, br, co));
        g = static_cast<unsigned char>(AdjustChannel(g, br, co));
        b = static_cast<unsigned char>(AdjustChannel(b, br, co));
    }
    // Alpha passes through unchanged.
    return wxColour(r, g, b, colour.Alpha());
}

void CImageTools::ChangeImage(wxImage& image, double hue, double saturation, double value, double brightness,
                              double contrast)
{
    if (!image.IsOk())
        return;
    const bool hsv = hue != 0.0 || saturation != 0.0 || value != 0.0;
    const bool levels = brightness != 0.0 || contrast != 0.0;
    // With all settings at 0 the pixels are not touched at all.
    if (!hsv && !levels)
        return;
    // Contrast and brightness depend on the channel value alone: one table.
    unsigned char table[256];
    // Without levels the table maps each value to itself, so the loop below can use it in either
    // case.
    for (int x = 0; x < 256; ++x)
        table[x] =
            static_cast<unsigned char>(levels ? AdjustChannel(x, Clamp1(brightness), Clamp1(contrast)) : x);
    unsigned char* c = image.GetData();
    const size_t count = static_cast<size_t>(image.GetWidth()) * image.GetHeight();
    for (size_t i = 0; i < count; ++i, c += 3)
    {
        // Must come before the table lookup to match ChangeColor. The image is changed in place
        // and its alpha plane is left alone.
        if (hsv)
            AdjustHsv(c[0], c[1], c[2], hue, saturation, value);
        c[0] = table[c[0]];
        c[1] = table[c[1]];
        c[2] = table[c[2]];
    }
}

void CImageTools::MultiplyAlpha(double factor, wxImage& image)
{
    // An image without alpha is left as it is; it does not gain a plane to fade with.
    if (!image.IsOk() || !image.HasAlpha())
        return;
    unsigned char* a = image.GetAlpha();
    const size_t count = static_cast<size_t>(image.GetWidth()) * image.GetHeight();
    for (size_t i = 0; i < count; ++i)
    {
        const double v = a[i] * factor;
        // The limits are tested before the cast, since a double outside the byte range has no
        // defined conversion. Alpha 200 times 1.5 gives 255, and 255 times 0.5 gives 127.
        a[i] = v <= 0.0 ? 0 : (v >= 255.0 ? 255 : static_cast<unsigned char>(v));
    }
}

void CImageTools::Invert(wxImage& image)
{
    if (!image.IsOk())
        return;
    unsigned char* c = image.GetData();
    // Three colour bytes per pixel. Alpha sits in a plane of its own and keeps its values.
    const size_t count = static_cast<size_t>(image.GetWidth()) * image.GetHeight() * 3;
    for (size_t i = 0; i < count; ++i)
        c[i] = static_cast<unsigned char>(255 - c[i]);
}

wxImage* CImageTools::Mirror(bool horizontal, const wxImage& image)
{
    // The result is not null even for an invalid input; the caller owns it and must delete it.
    if (!image.IsOk())
        return new wxImage;
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    // Neither plane is cleared, because the loop writes each of their bytes.
    wxImage* copy = new wxImage(w, h, false);
    copy->SetAlpha();
    const unsigned char* inRgb = image.GetData();
    const unsigned char* inAlpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    unsigned char* outRgb = copy->GetData();
    unsigned char* outAlpha = copy->GetAlpha();
    for (int y = 0; y < h; ++y)
    {
        // The horizontal form swaps left and right, the other swaps top and bottom. In a picture 4
        // wide, column 0 is then read from column 3.
        const int fromY = horizontal ? y : h - 1 - y;
        for (int x = 0; x < w; ++x)
        {
            const int fromX = horizontal ? w - 1 - x : x;
            const size_t from = static_cast<size_t>(fromY) * w + fromX;
            const size_t to = static_cast<size_t>(y) * w + x;
            std::memcpy(outRgb + to * 3, inRgb + from * 3, 3);
            // An image without alpha is opaque.
            outAlpha[to] = inAlpha ? inAlpha[from] : 255;
        }
    }
    return copy;
}

wxImage CImageTools::Blur(int radius, wxImage& image)
{
    // Hands back the input itself, which as a wxImage shares its pixels with the caller's picture.
    if (radius <= 0 || !image.IsOk())
        return image;
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    // BlurPass needs an output separate from its input; the copy supplies one of the right size.
    wxImage rows = CopyImage(image);
    // Lines are rows here: they start w pixels apart and their pixels are neighbours. Blurring
    // rows and then columns gives nearly the average of the whole square, with radius 2 from 5 + 5
    // samples instead of 25.
    BlurPass(image.GetData(), rows.GetData(), h, w, w, 1, radius);
    // The caller's image takes the row pass; its alpha plane stays.
    std::memcpy(image.GetData(), rows.GetData(), static_cast<size_t>(w) * h * 3);
    // The copy also carries the alpha plane over, which the blur does not soften.
    wxImage result = CopyImage(image);
    // Lines are columns now, so the two steps change places. The caller's image is left blurred by
    // rows only; copy it first if the original is still needed.
    BlurPass(image.GetData(), result.GetData(), w, h, 1, w, radius);
    return result;
}

wxImage CImageTools::FadedCopy(const wxImage& image)
{
    // The copy needs a buffer of its own. Plain wxImage assignment shares the pixels, and
    // ChangeImage would then fade the caller's picture too.
    wxImage faded = CopyImage(image);
    if (faded.IsOk())
        ChangeImage(faded, 0, 0, 0, 0.5, 0);
    return faded;
}

wxImage CImageTools::CopyImage(const wxImage& image)
{
    if (!image.IsOk())
        return wxImage();
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    // Left uncleared, as the next step fills it completely.
    wxImage copy(w, h, false);
    std::memcpy(copy.GetData(), image.GetData(), static_cast<size_t>(w) * h * 3);
    if (image.HasAlpha())
    {
        copy.SetAlpha();
        std::memcpy(copy.GetAlpha(), image.GetAlpha(), static_cast<size_t>(w) * h);
    }
    return copy;
}

wxBitmap CImageTools::CopyDesktop(const wxRect& rect)
{
    wxBitmap bitmap = CreateBitmap(rect.width, rect.height, 255);
    if (!bitmap.IsOk())
        return bitmap;
    {
        // The inner block ends the drawing contexts before the pixels are accessed below; a bitmap
        // should not be read directly while it is selected into one.
        wxScreenDC screen;
        wxMemoryDC memory(bitmap);
        memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    }
    // The screen has no alpha: the copy is opaque, and opaque colours are the
    // same premultiplied or not.
    wxAlphaPixelData data(bitmap);
    // If raw access fails, width and height stay 0 and the loop does nothing.
    const Pixels p(data);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.At(x, y)[A] = 255;
    return bitmap;
}

wxBitmap CImageTools::CreateBitmap(int width, int height, int alpha)
{
    // The toolkit asserts on an empty size.
    if (width < 1 || height < 1)
        return wxBitmap();
    // A depth of 32 is what provides the alpha channel that raw access needs.
    wxBitmap bitmap(width, height, 32);
    wxAlphaPixelData data(bitmap);
    const Pixels p(data);
    if (!p.Ok())
        return wxBitmap();
    const unsigned char a = ClampByte(alpha);
    for (int y = 0; y < p.height; ++y)
    {
        unsigned char* row = p.At(0, y);
        // New bitmap memory has no defined content. Black with any alpha is a valid premultiplied
        // pixel, since no colour exceeds the alpha.
        std::memset(row, 0, static_cast<size_t>(p.width) * 4);
        for (int x = 0; x < p.width; ++x)
            row[x * 4 + A] = a;
    }
    return bitmap;
}

wxImage CImageTools::CreateImage(int width, int height, int alpha)
{
    if (width < 1 || height < 1)
        return wxImage();
    wxImage image;
    // The last argument clears the colours to black; alpha is added and filled separately.
    if (!image.Create(width, height, true))
        return wxImage();
    image.SetAlpha();
    if (!image.HasAlpha())
        return wxImage();
    std::memset(image.GetAlpha(), ClampByte(alpha), static_cast<size_t>(width) * height);
    return image;
}

void CImageTools::SetAlpha(wxBitmap& bitmap, const wxBitmap& mask)
{
    // A larger mask is accepted and its top left part used. A smaller one would be read outside
    // its buffer, so the bitmap is left unchanged.
    if (!bitmap.IsOk() || !mask.IsOk() || mask.GetWidth() < bitmap.GetWidth() ||
        mask.GetHeight() < bitmap.GetHeight())
        return;
    wxAlphaPixelData data(bitmap);
    wxAlphaPixelData maskData(Unconst(mask));
    const Pixels p(data);
    const Pixels m(maskData);
    if (!p.Ok() || !m.Ok())
        return;
    for (int y = 0; y < p.height; ++y)
    {
        for (int x = 0; x < p.width; ++x)
        {
            unsigned char* d = p.At(x, y);
            // The mask's red channel serves as its grey level; its own alpha is ignored.
            const int a = m.At(x, y)[R];
            // The colours are scaled along with the new alpha to keep the pixel premultiplied: 200
            // under a mask of 128 becomes 100. The bitmap's former alpha is replaced, not
            // combined.
            d[R] = static_cast<unsigned char>((d[R] * a) >> 8);
            d[G] = static_cast<unsigned char>((d[G] * a) >> 8);
            d[B] = static_cast<unsigned char>((d[B] * a) >> 8);
            d[A] = static_cast<unsigned char>(a);
        }
    }
}

void CImageTools::PreMultiplyAlpha(wxBitmap& bitmap)
{
    if (!bitmap.IsOk())
        return;
    // Must run once per bitmap, on straight colours. A second run would darken the translucent
    // pixels again, and BitmapFromImage has already done it for its result.
    wxAlphaPixelData data(bitmap);
    const Pixels p(data);
    if (!p.Ok())
        return;
    // Divided by 255 with rounding, so that opaque pixels come through
    // unchanged: every picture loaded into a bitmap passes here.
    for (int y = 0; y < p.height; ++y)
    {
        unsigned char* d = p.At(0, y);
        for (int x = 0; x < p.width; ++x, d += 4)
        {
            const int a = d[A];
            if (a == 255)
                continue;
            // Adding 127 rounds to the nearest value: 200 with alpha 128 gives 25727 / 255 = 100.
            // With alpha 0 the colour becomes 0, which clears whatever was hidden under a
            // transparent pixel.
            d[R] = static_cast<unsigned char>((d[R] * a + 127) / 255);
            d[G] = static_cast<unsigned char>((d[G] * a + 127) / 255);
            d[B] = static_cast<unsigned char>((d[B] * a + 127) / 255);
        }
    }
}

void CImageTools::AddRectangle(const wxRect& rect, const wxColour& colour, wxBitmap& bitmap)
{
    if (!bitmap.IsOk() || rect.width < 1 || rect.height < 1)
        return;
    wxAlphaPixelData data(bitmap);
    const Pixels p(data);
    if (!p.Ok())
        return;
    // The edges are inclusive: x 10 and width 5 draw columns 10 and 14. Only the one-pixel outline
    // is drawn, not the inside.
    const int left = rect.x;
    const int right = rect.x + rect.width - 1;
    const int top = rect.y;
    const int bottom = rect.y + rect.height - 1;
    auto put = [&](int x, int y)
    {
        // Tested for each pixel, so a rectangle partly outside the bitmap shows the part that is
        // inside.
        if (x < 0 || y < 0 || x >= p.width || y >= p.height)
            return;
        unsigned char* d = p.At(x, y);
        d[R] = colour.Red();
        d[G] = colour.Green();
        d[B] = colour.Blue();
        // The outline is opaque whatever alpha the colour has, so its bytes need no
        // premultiplying.
        d[A] = 255;
    };
    for (int y = top; y <= bottom; ++y)
    {
        put(left, y);
        put(right, y);
    }
    // The corners are written a second time, which changes nothing because pixels are replaced,
    // not blended.
    for (int x = left; x <= right; ++x)
    {
        put(x, top);
        put(x, bottom);
    }
}

namespace
{
wxSize ScaledForDPI(int width, int height)
{
    const double scale = CUtil::GetDPIScale();
    // Fractions are cut: 15 pixels at scale 1.5 give 22. Loading and ResourceImageSize both use
    // this, so the size foretold matches the picture loaded.
    return wxSize(static_cast<int>(width * scale), static_cast<int>(height * scale));
}

// The archive the built-in pictures are read from; empty without services.
wxString ResourcePictures()
{
    const ICoreServices* services = GetCoreServices();
    return services ? services->GetPath(PATH_RESOURCES) + "resources.zrc" : wxString();
}

// The name of a picture's dark variant ("map.png": "map-dark.png"); empty
// for a name without an extension.
wxString DarkVariantOf(const wxString& name)
{
    // Searches from the end, so "a.b.png" becomes "a.b-dark.png".
    const int dot = name.Find('.', true);
    return dot == wxNOT_FOUND ? wxString() : name.Left(dot) + "-dark." + name.Mid(dot + 1);
}
} // namespace

void CImageTools::RescaleForDPI(wxImage& image)
{
    const double scale = CUtil::GetDPIScale();
    // At scale 1 the picture is not resampled, which keeps its pixels exact.
    if (scale == 1.0 || !image.IsOk())
        return;
    const wxSize size = ScaledForDPI(image.GetWidth(), image.GetHeight());
    image.Rescale(size.GetWidth(), size.GetHeight(), wxIMAGE_QUALITY_BICUBIC);
}

wxSize CImageTools::ResourceImageSize(const wxString& name)
{
    if (!GetCoreServices())
        return wxSize(0, 0);
    const wxString archive = ResourcePictures();
    const wxString prefix = "res/";
    std::unique_ptr<wxInputStream> stream;
    // The dark variant is tried first, as in LoadImageFromResources; with another order the size
    // could belong to a different picture than the one shown.
    const wxString darkName = DarkVariantOf(name);
    if (CWindowImplOSX::IsDarkMode() && !darkName.empty())
        stream = ResourceArchive::Open(archive, prefix + darkName);
    if (!stream)
        stream = ResourceArchive::Open(archive, prefix + name);
    // The signature, the header's length and name, its width and height.
    unsigned char head[24];
    // Only the first 24 bytes are read, so asking for a size does not decode the picture. A
    // shorter entry counts as having no size.
    if (!stream || !stream->ReadAll(head, sizeof head))
        return wxSize(0, 0);
    static const unsigned char c_Signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Other picture formats give an empty size here, even where the loader could decode them.
    if (memcmp(head, c_Signature, sizeof c_Signature) != 0 || memcmp(head + 12, "IHDR", 4) != 0)
        return wxSize(0, 0);
    // PNG stores numbers with the highest byte first: the bytes 0, 0, 1, 44 give 256 + 44 = 300.
    auto number = [&head](int at)
    { return static_cast<int>((head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]); };
    if (number(16) <= 0 || number(20) <= 0)
        return wxSize(0, 0);
    return ScaledForDPI(number(16), number(20));
}

wxImage CImageTools::LoadImageFromResources(const wxString& name, bool invertInDarkMode)
{
    if (!GetCoreServices())
        return wxImage();
    const wxString archive = ResourcePictures();
    const wxString prefix = "res/";
    const bool dark = CWindowImplOSX::IsDarkMode();
    wxImage image;
    // Kept apart from opened, because a picture from the dark variant must not be inverted later.
    bool darkVariant = false;
    bool opened = false;
    if (dark)
    {
        const wxString darkName = DarkVariantOf(name);
        // A dark variant that opens but cannot be decoded still counts as opened. The plain
        // picture is then not tried, and the failure is reported below.
        if (!darkName.empty())
            opened = darkVariant = LoadResource(archive, prefix + darkName, image);
    }
    if (!opened)
        opened = LoadResource(archive, prefix + name, image);
    if (!opened)
    {
        ReportOnce(name, L"The built-in image %s was not found.");
        return wxImage();
    }
    if (!image.IsOk())
    {
        ReportOnce(name, L"The built-in image %s could not be read.");
        return wxImage();
    }
    // Inversion is the substitute for a missing dark variant, for callers that allow it.
    if (!darkVariant && invertInDarkMode && dark)
        Invert(image);
    RescaleForDPI(image);
    // Right-to-left layouts show each built-in picture mirrored, so callers must not mirror it
    // again.
    if (CUtil::GetLayoutDirection() == wxLayout_RightToLeft)
    {
        wxImage* mirrored = Mirror(true, image);
        // The assignment shares the mirrored pixels, so deleting the heap object afterwards does
        // not free them.
        image = *mirrored;
        delete mirrored;
    }
    return image;
}

wxBitmap CImageTools::LoadBitmapFromResources(const wxString& name, bool invertInDarkMode)
{
    return BitmapFromImage(LoadImageFromResources(name, invertInDarkMode));
}

namespace
{
// The key of a kept picture: what decides how LoadImageFromResources reads
// it besides its name.
wxString KeptKey(const wxString& name, bool invertInDarkMode)
{
    // The archive's path and version are in the key, so pictures kept from one version are not
    // returned for another.
    const wxString archive = ResourcePictures();
    // A change of dark mode, scale or direction leads to a new key. Entries under the old key stay
    // in the map and serve again if the setting returns.
    return wxString::Format("%s|%d|%d|%g|%d|%s|%s", name, invertInDarkMode ? 1 : 0,
                            CWindowImplOSX::IsDarkMode() ? 1 : 0, CUtil::GetDPIScale(), CUtil::GetLayoutDirection(),
                            archive, ResourceArchive::Version(archive));
}
} // namespace

wxImage CImageTools::LoadKeptImage(const wxString& name, bool invertInDarkMode)
{
    // The map has no lock, so other threads go round it and read the picture afresh.
    if (!wxIsMainThread())
        return LoadImageFromResources(name, invertInDarkMode);
    // Pictures that were not found are read again, and reported once.
    static std::map<wxString, wxImage> kept;
    const wxString key = KeptKey(name, invertInDarkMode);
    std::map<wxString, wxImage>::iterator found = kept.find(key);
    // The result shares its pixels with the kept image. Copy it with CopyImage before changing it
    // in place, or later callers receive the changed picture.
    if (found != kept.end())
        return found->second;
    const wxImage image = LoadImageFromResources(name, invertInDarkMode);
    if (image.IsOk())
        kept.emplace(key, image);
    return image;
}

wxBitmap CImageTools::LoadKeptBitmap(const wxString& name, bool invertInDarkMode)
{
    // The same rule as for images: the map belongs to the main thread.
    if (!wxIsMainThread())
        return LoadBitmapFromResources(name, invertInDarkMode);
    static std::map<wxString, wxBitmap> kept;
    const wxString key = KeptKey(name, invertInDarkMode);
    std::map<wxString, wxBitmap>::iterator found = kept.find(key);
    if (found != kept.end())
        return found->second;
    // Goes through the kept images, so the picture is decoded once even when both forms are asked
    // for.
    const wxBitmap bitmap = BitmapFromImage(LoadKeptImage(name, invertInDarkMode));
    if (bitmap.IsOk())
        kept.emplace(key, bitmap);
    return bitmap;
}

wxBitmap CImageTools::BitmapFromImage(wxImage image)
{
    if (!image.IsOk())
        return wxBitmap();
    // Without an alpha plane the toolkit makes a 24-bit bitmap, which has
    // no alpha buffer to composite with.
    if (!image.HasAlpha())
        image.InitAlpha();
    // The bitmap takes over straight colours, which the next step must premultiply before
    // AlphaBlit can use them.
    wxBitmap bitmap(image, 32);
    PreMultiplyAlpha(bitmap);
    return bitmap;
}

void CImageTools::DumpToLog(const wxBitmap& bitmap)
{
    // Half-transparent pure red stored as straight colour would read "FF 00 00 80".
    LogPixels(bitmap, "%02X %02X %02X %02X  ");
}

void CImageTools::DumpBitmap(const wxBitmap& bitmap)
{
    // The same row in a tighter form, with one group of eight digits per pixel.
    LogPixels(bitmap, "%02X%02X%02X%02X ");
}
