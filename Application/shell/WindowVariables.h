#pragma once

#include <wx/string.h>

#include <vector>

struct SkinInfo;
struct Variable;

// The variables a skin offers for one of its windows (the skin's own ones
// for an empty window id), as new copies that carry the skin and window
// they were read for and, unless defaultsOnly, the user's stored value in
// place of the default. Hidden variables are left out. Sorted by name, so
// that every menu and command that counts them counts alike. The caller
// deletes the copies.
std::vector<Variable*> GetWindowVariables(const SkinInfo* info, const wxString& skin, const wxString& windowId,
                                          bool defaultsOnly);
// Deletes the copies and empties the list.
void DeleteWindowVariables(std::vector<Variable*>& variables);
