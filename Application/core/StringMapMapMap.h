#pragma once

#include "Util.h"

// Tables of texts by three keys (a page, a row and a column; a skin, a
// category and a setting), declared once for every library that keeps them.
WX_DECLARE_STRING_HASH_MAP(CStringMapMap, CStringMapMapMap);
