#include "SkinData.h"

#include "Skin.h"
#include "SkinServices.h"

SkinData::~SkinData()
{
    // A window must not outlive the skin it draws with, whoever ends it.
    ISkinServices* services = GetSkinServices();
    ISkinWindowDeleter* deleter = GetSkinWindowDeleter();
    // Each window leaves its slot before it ends: the code that runs while
    // it ends (its items let go of their tooltips) finds the set through
    // the application and must not reach a window already gone.
    auto end = [services, deleter](auto*& slot)
    {
        auto* window = slot;
        slot = nullptr;
        if (!window)
            return;
        if (services)
            services->DestroyWindow(window);
        else if (deleter)
            deleter->DeleteWindow(window);
    };
    // The tooltip window goes last: the other windows' items hand their
    // tooltips back to it as they end.
    for (CWindowContainer*& window : m_Windows)
        end(window);
    end(m_Today);
    end(m_Alarm);
    end(m_Tooltip);
    for (auto& skin : m_Skins)
        delete skin.second;
}
