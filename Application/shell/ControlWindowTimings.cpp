// Developer timings of the image operations every window redraw uses:
// alpha blending of images and bitmaps, plain and scaled, and rotated
// drawing. Each result goes to a plain message box.
#include "ControlWindow.h"

#include "CoreServices.h"
#include "DialogMessage.h"
#include "ImageTools.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/time.h>

namespace
{
// Blends the first picture into the second the given number of times and
// gives the milliseconds it took.
template <class Picture>
int RunAlphaBlitTest(Picture first, Picture second, int mode, int repetitions)
{
    const wxLongLong start = wxGetLocalTimeMillis();
    for (int i = 0; i < repetitions; ++i)
        CImageTools::AlphaBlit(first, wxRect(0, 0, first.GetWidth(), first.GetHeight()), second,
                               wxRect(0, 0, second.GetWidth(), second.GetHeight()), 0, mode);
    return static_cast<int>((wxGetLocalTimeMillis() - start).GetValue());
}

void ShowTimes(const wxString& text)
{
    CDialogMessage::ToolkitMessageBox(text, wxMessageBoxCaptionStr, wxOK | wxCENTRE);
}
} // namespace

void CControlWindow::AlphaBlitTest()
{
    const int image = RunAlphaBlitTest(CImageTools::CreateImage(1000, 1000, 128),
                                       CImageTools::CreateImage(1000, 1000, 255), 0, 5);
    const int scaledImage = RunAlphaBlitTest(CImageTools::CreateImage(1000, 1000, 128),
                                             CImageTools::CreateImage(2000, 2000, 128), 0, 50);
    const int scaledImageHQ = RunAlphaBlitTest(CImageTools::CreateImage(1000, 1000, 128),
                                               CImageTools::CreateImage(2000, 2000, 128), CImageTools::MODE_SMOOTH, 1);
    const int bitmap = RunAlphaBlitTest(CImageTools::CreateBitmap(1000, 1000, 128),
                                        CImageTools::CreateBitmap(1000, 1000, 255), 0, 50);
    const int scaledBitmap = RunAlphaBlitTest(CImageTools::CreateBitmap(1000, 1000, 128),
                                              CImageTools::CreateBitmap(2000, 2000, 128), 0, 50);
    const int scaledBitmapHQ = RunAlphaBlitTest(CImageTools::CreateBitmap(1000, 1000, 128),
                                                CImageTools::CreateBitmap(2000, 2000, 128), CImageTools::MODE_SMOOTH, 1);

    wxString text;
    text << wxString::Format("Image time: %i\n", image) << wxString::Format("Bitmap time: %i\n", bitmap)
         << wxString::Format("Scaled image time: %i\n", scaledImage)
         << wxString::Format("Scaled bitmap time: %i\n", scaledBitmap)
         << wxString::Format("Scaled image time (HQ): %i\n", scaledImageHQ)
         << wxString::Format("Scaled bitmap time (HQ): %i\n", scaledBitmapHQ);
    ShowTimes(text);
}

void CControlWindow::RotateBlitTest()
{
    // The developer sample picture lives two folders above the program, in
    // the source tree when the program runs from its build folder. When it
    // cannot be loaded the runs work on empty pictures.
    ICoreServices* services = GetCoreServices();
    const wxString folder = services ? services->GetPath(PATH_PROGRAM) : wxString();
    const wxString sep = wxFileName::GetPathSeparator();
    wxImage picture;
    const wxString path = folder + ".." + sep + ".." + sep + "SampleFiles" + sep + "Months-English.png";
    if (wxFileName::FileExists(path))
        picture.LoadFile(path, wxBITMAP_TYPE_ANY);
    wxBitmap source = picture.IsOk() ? wxBitmap(picture, 32, 1.0) : wxBitmap();
    const int width = source.IsOk() ? source.GetWidth() : 0;
    const int height = source.IsOk() ? source.GetHeight() : 0;
    wxBitmap target = CImageTools::CreateBitmap(static_cast<int>(width * 1.5), static_cast<int>(height * 1.5), 0);

    const wxLongLong start = wxGetLocalTimeMillis();
    if (source.IsOk() && target.IsOk())
        for (int i = 0; i < 200; ++i)
            CImageTools::RotateBlit(i * 0.1, source, wxPoint(width / 2, height / 2), target,
                                    wxPoint(target.GetWidth() / 2, target.GetHeight() / 2), CImageTools::MODE_SMOOTH);
    const int elapsed = static_cast<int>((wxGetLocalTimeMillis() - start).GetValue());
    ShowTimes(wxString::Format("Time: %i", elapsed));
}
