// The export that lists every category. The category store and the skins it
// reads belong to the main thread, so a call from any other thread is
// answered there.
#include "PluginInterface.h"

#include "Log.h"
#include "MainThreadCall.h"
#include "StoreServices.h"

extern "C" void Vantorelle_GetAllCategories(CStringMap& categories)
{
    CStringMap all;
    const bool ran = RunOnMainThread(
        [&]
        {
            if (IStoreServices* services = GetStoreServices())
                all = services->GetAllCategories();
        });
    if (!ran)
        CLog::Warning("The categories could not be read: no window to read them on");
    categories = all;
}
