/*
 * Compares whole names, so "..." and ".a" still pass as usable.
 */
#include "ConfigBase.h"

bool CConfigBase::IsUsableGroupName(const wxString& encodedName)
{
    return !encodedName.empty() && encodedName != "." && encodedName != "..";
}
