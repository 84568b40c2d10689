#pragma once

// The attachment row's rules that need no window: the name a stored file
// is shown and saved under, and the size of its thumbnail.

#include <wx/gdicmn.h>
#include <wx/string.h>

namespace AttachmentRules
{
// The file's full name up to the first "~" that no backslash escapes
// (handlers keep several versions as "name~2"); an escaped "~" stays as
// "~". The full name when that leaves nothing.
wxString DisplayName(const wxString& fullName);
// A name from an item that may be used as a file name in a folder of the
// program's: no folder part, no path separators, no "..".
wxString SafeFileName(const wxString& name);
// The longest edge of a thumbnail for the ThumbnailSize setting: 0 32,
// 1 64, 2 128, 3 256 pixels, anything else 64.
int ThumbnailEdge(int setting);
// The thumbnail of an image of the size within an edge: the longer side
// shrinks to the edge (never grows), the other keeps the proportion.
wxSize ThumbnailSize(const wxSize& image, int edge);
// Whether a file of the extension (any case) gets a thumbnail: png, jpg
// and jpeg.
bool HasThumbnail(const wxString& extension);
} // namespace AttachmentRules
