#pragma once

// Where pixels live
// -----------------
// Every bitmap the program draws into is a 32-bit wxBitmap whose raw pixel
// buffer (wxAlphaPixelData) holds PREMULTIPLIED colours. On wxGTK 3 that
// buffer is the bitmap's GdkPixbuf: bytes R, G, B, A per pixel (the channel
// offsets of wxAlphaPixelFormat), which GTK itself reads as straight alpha.
// Measured on this build:
//  - raw access costs nothing while the bitmap stays in pixbuf form;
//  - drawing into the bitmap with a wxMemoryDC moves it to a cairo surface
//    and the next raw access converts it back: a per-pixel premultiply and
//    unpremultiply each way (about 40 ms a round trip at 800 x 600, and lossy
//    for low alpha);
//  - copies of a wxBitmap share their pixels and raw access does NOT unshare
//    them: writing through a copy writes the original too.
// So: program bitmaps are only ever touched through CImageTools (raw access)
// and never handed to a wxDC as they are; the window layer copies the buffer
// into its cairo ARGB32 surface (premultiplied too, native-endian words:
// bytes B, G, R, A here) with a byte swap only, once per present. Pictures
// that must be drawn with a DC (text) are drawn into a scratch bitmap, which
// is brought over once with PreMultiplyAlpha and kept.
// wxImage holds straight colours, as everywhere in the toolkit; an image
// becomes a program bitmap through LoadBitmapFromResources or wxBitmap(image,
// 32) followed by PreMultiplyAlpha.
//
// All of this runs on the main thread only.

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

class CImageTools
{
public:
    // Scaling modes of AlphaBlit and RotateBlit: 4 samples smoothly (cubic
    // B-spline, or four-point blend when rotating), anything else is nearest.
    enum
    {
        MODE_NEAREST = 0,
        MODE_SMOOTH = 4,
    };

    // Composites src's srcRect over dst's dstRect (scaled when the sizes
    // differ); destination pixels whose alpha is below minAlpha stay as they
    // are. This form takes the scaling mode from the ScaleQuality setting.
    static void AlphaBlit(const wxBitmap& src, const wxRect& srcRect, wxBitmap& dst, const wxRect& dstRect,
                          int minAlpha);
    static void AlphaBlit(const wxBitmap& src, const wxRect& srcRect, wxBitmap& dst, const wxRect& dstRect,
                          int minAlpha, int mode);
    // The same for images with straight colours. An image without an alpha
    // plane counts as opaque.
    static void AlphaBlit(const wxImage& src, const wxRect& srcRect, wxImage& dst, const wxRect& dstRect,
                          int minAlpha);
    static void AlphaBlit(const wxImage& src, const wxRect& srcRect, wxImage& dst, const wxRect& dstRect,
                          int minAlpha, int mode);

    // Draws src rotated by angle radians (clockwise on screen) about pivot so
    // that the pivot lands on position; returns the destination rectangle
    // that the rotated source covers.
    static wxRect RotateBlit(double angle, const wxBitmap& src, const wxPoint& pivot, wxBitmap& dst,
                             const wxPoint& position, int mode);

    static wxColour ChangeColor(const wxColour& colour, double hue, double saturation, double value,
                                double brightness, double contrast);
    static void ChangeImage(wxImage& image, double hue, double saturation, double value, double brightness,
                            double contrast);
    static void MultiplyAlpha(double factor, wxImage& image);
    static void Invert(wxImage& image);
    // Left-right when horizontal, else top-bottom. The caller owns the copy.
    static wxImage* Mirror(bool horizontal, const wxImage& image);
    // Box blur of the colour planes. The row pass is left in image (callers
    // pass a temporary); the result carries image's alpha plane.
    static wxImage Blur(int radius, wxImage& image);
    static wxImage CopyImage(const wxImage& image);
    // A copy at half brightness, as a disabled button shows its picture; an
    // invalid picture for an invalid one.
    static wxImage FadedCopy(const wxImage& image);
    static wxBitmap CopyDesktop(const wxRect& rect);
    static wxBitmap CreateBitmap(int width, int height, int alpha);
    static wxImage CreateImage(int width, int height, int alpha);
    // Alpha of bitmap from the red channel of mask.
    static void SetAlpha(wxBitmap& bitmap, const wxBitmap& mask);
    static void PreMultiplyAlpha(wxBitmap& bitmap);
    static void AddRectangle(const wxRect& rect, const wxColour& colour, wxBitmap& bitmap);
    static void RescaleForDPI(wxImage& image);
    static wxImage LoadImageFromResources(const wxString& name, bool invertInDarkMode);
    static wxBitmap LoadBitmapFromResources(const wxString& name, bool invertInDarkMode);
    // The size LoadImageFromResources gives a PNG picture, read from its
    // header without decoding it; 0 x 0 when it is missing or no PNG.
    static wxSize ResourceImageSize(const wxString& name);
    // The same, read once for the process and kept for each look the
    // program can take (dark mode, display scale, layout direction): the
    // dialogs that are opened again and again show the same pictures. On
    // the main thread only; elsewhere they are read anew.
    static wxImage LoadKeptImage(const wxString& name, bool invertInDarkMode);
    static wxBitmap LoadKeptBitmap(const wxString& name, bool invertInDarkMode);
    // A program bitmap (32 bits, premultiplied) of a picture; an invalid
    // bitmap for an invalid picture.
    static wxBitmap BitmapFromImage(wxImage image);
    static void DumpToLog(const wxBitmap& bitmap);
    static void DumpBitmap(const wxBitmap& bitmap);

    // Destination clip of AlphaBlit, in force while its width and height are
    // both above 0. Set by scrolling groups around their children.
    static wxRect c_ClipRect;

private:
    static void DrawAlphaPoint(unsigned char* dst, const unsigned char* src);
};
