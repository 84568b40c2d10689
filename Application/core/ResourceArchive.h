#pragma once

#include <wx/stream.h>
#include <wx/string.h>

#include <memory>

// Reads files out of a zip archive of the program (its resources) through
// an index of the archive's entries kept for the process: the toolkit's
// zip file system reads the archive's whole directory again for every file
// it opens, a millisecond for each picture a window loads. The index is
// read again when the archive's file changes. Any thread.
namespace ResourceArchive
{
// The whole of the entry (its path within the archive, such as
// "res/icons/add.png") as a stream that can seek; null when the archive or
// the entry is missing.
std::unique_ptr<wxInputStream> Open(const wxString& archive, const wxString& entry);
// A text that changes whenever the archive's file is written again (its
// size, file and time of change); empty when it is missing. What is kept
// from an archive is kept under it.
wxString Version(const wxString& archive);
} // namespace ResourceArchive
