/*
 * Holds one registered ICategorySettings pointer, null until set and not deleted here.
 */
#include "CategorySettings.h"

namespace
{
ICategorySettings* g_CategorySettings = nullptr;
}

ICategorySettings* GetCategorySettings()
{
    return g_CategorySettings;
}

void SetCategorySettings(ICategorySettings* settings)
{
    g_CategorySettings = settings;
}
