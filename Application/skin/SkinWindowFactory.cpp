/*
 * Hands out the last factory set, never deleting it; null beforehand.
 */
#include "SkinWindowFactory.h"

namespace
{
ISkinWindowFactory* c_Factory = nullptr;
}

ISkinWindowFactory* GetSkinWindowFactory()
{
    return c_Factory;
}

void SetSkinWindowFactory(ISkinWindowFactory* factory)
{
    c_Factory = factory;
}
