/*
 * Frees the description's own copies of the variables with it.
 */
#include "SkinInfo.h"

#include "Skin.h"

SkinInfo::~SkinInfo()
{
    CSkin::DeleteVariableMap(variables);
}
