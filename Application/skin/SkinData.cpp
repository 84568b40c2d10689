#include "SkinData.h"

#include "Skin.h"
#include "SkinServices.h"

namespace
{
ISkinWindowDeleter* g_WindowDeleter = nullptr;
} // namespace

ISkinWindowDeleter* GetSkinWindowDeleter()
{
    return g_WindowDeleter;
}

void SetSkinWindowDeleter(ISkinWindowDeleter* deleter)
{
    g_WindowDeleter = deleter;
}

SkinData::~SkinData()
{
    // A window must not outlive the skin it draws with, whoever ends it.
    ISkinServices* services = GetSkinServices();
    ISkinWindowDeleter* deleter = GetSkinWindowDeleter();
    auto end = [services, deleter](auto* window) {
        if (!window)
            return;
        if (services)
            services->DestroyWindow(window);
        else if (deleter)
            deleter->DeleteWindow(window);
    };
    end(m_Tooltip);
    end(m_Alarm);
    end(m_Today);
    for (CWindowContainer* window : m_Windows)
        end(window);
    for (auto& skin : m_Skins)
        delete skin.second;
}
