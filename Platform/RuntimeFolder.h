#pragma once

#include <wx/string.h>

// The per-user runtime folder for sockets, lock files and opened
// attachments: $XDG_RUNTIME_DIR when it is set and usable, otherwise a
// folder of the user's own (mode 0700) under the temporary folder. Never a
// name shared with other users.
class CRuntimeFolder
{
public:
    // The folder, ending with "/", or an empty text when none could be made.
    static wxString Get();
};
