#include "SkinData.h"

#include "Skin.h"
#include "SkinServices.h"

SkinData::~SkinData()
{
    ISkinServices* services = GetSkinServices();
    if (services)
    {
        if (m_Tooltip)
            services->DestroyWindow(m_Tooltip);
        if (m_Alarm)
            services->DestroyWindow(m_Alarm);
        if (m_Today)
            services->DestroyWindow(m_Today);
        for (CWindowContainer* window : m_Windows)
            services->DestroyWindow(window);
    }
    for (auto& skin : m_Skins)
        delete skin.second;
}
