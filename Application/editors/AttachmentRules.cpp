/*
 * Derives, from plain strings and sizes and without touching any file, the name an attachment is
 * shown or saved under and the dimensions of its thumbnail.
 */
#include "AttachmentRules.h"

#include <algorithm>

namespace AttachmentRules
{
wxString DisplayName(const wxString& fullName)
{
    wxString shown;
    for (size_t i = 0; i < fullName.length(); i++)
    {
        const wxUniChar c = fullName[i];
        // The escaped pair is consumed here so that its "~" does not end the name: "a\~b~3" gives
        // "a~b", while "~3" leaves nothing and falls back to the full name.
        if (c == '\\' && i + 1 < fullName.length() && fullName[i + 1] == '~')
        {
            shown += '~';
            i++;
            continue;
        }
        if (c == '~')
            break;
        shown += c;
    }
    return shown.empty() ? fullName : shown;
}

wxString SafeFileName(const wxString& name)
{
    wxString safe = name;
    safe.Replace("/", "_");
    safe.Replace("\\", "_");
    safe.Replace("..", "_");
    safe.Replace(wxString(wxUniChar(0)), "_");
    // "." would name the folder itself, and an empty name no file.
    if (safe.empty() || safe == ".")
        safe = "attachment";
    return safe;
}

int ThumbnailEdge(int setting)
{
    switch (setting)
    {
    case 0:
        return 32;
    case 2:
        return 128;
    case 3:
        return 256;
    default:
        return 64;
    }
}

wxSize ThumbnailSize(const wxSize& image, int edge)
{
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    if (w <= 0 || h <= 0)
        return wxSize(0, 0);
    if (w > h)
    {
        // For 4000 x 3000 and an edge of 64 this gives 64 x 48; 20 x 10 stays as it is.
        const int width = std::min(w, edge);
        // A very long strip keeps at least one pixel across.
        return wxSize(width, std::max(1, static_cast<int>(static_cast<double>(h) / w * width)));
    }
    const int height = std::min(h, edge);
    return wxSize(std::max(1, static_cast<int>(static_cast<double>(w) / h * height)), height);
}

bool HasThumbnail(const wxString& extension)
{
    const wxString lower = extension.Lower();
    return lower == "png" || lower == "jpg" || lower == "jpeg";
}
} // namespace AttachmentRules
