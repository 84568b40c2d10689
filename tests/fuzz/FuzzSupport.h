#pragma once

// What every fuzz target shares: the toolkit started once, the program's
// services pointing into a private temporary folder, the log quiet, and a
// toolkit assertion treated as a finding (in the running program it would
// be a message box).

#include "TestSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz
{
// Starts the toolkit and the services on the first call; later calls only
// return them. With gui the toolkit's graphical part starts too (menus,
// bitmaps and windows need it): the target then runs on an X display
// (scripts/fuzz.sh gives it one). A target uses one kind throughout.
FakeCoreServices& Services(bool gui = false);

// The input as bytes.
inline std::string Bytes(const uint8_t* data, size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

// The input as text, decoded as UTF-8 where it is, byte by byte elsewhere:
// what a text typed or read from a file can be.
wxString Text(const uint8_t* data, size_t size);

// The texts, one a line.
std::string Lines(const std::vector<std::string>& texts);

// Calendar data registers the time zones it brings for the life of the
// program; each input starts without the last one's.
struct ScopedZones
{
    ~ScopedZones();
};

// Stops the run with a message: an expectation of the target failed.
[[noreturn]] void Fail(const char* what, const std::string& detail = std::string());
} // namespace fuzz
