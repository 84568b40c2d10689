/*
 * Builds the list of variables for one skin window by copying the skin's definitions and laying
 * the user's stored values over the defaults. The caller owns the copies until it passes the list
 * to DeleteWindowVariables.
 */
#include "WindowVariables.h"

#include "Config.h"
#include "CoreServices.h"
#include "SkinInfo.h"
#include "Util.h"
#include "Variable.h"

#include <algorithm>

std::vector<Variable*> GetWindowVariables(const SkinInfo* info, const wxString& skin, const wxString& windowId,
                                          bool defaultsOnly)
{
    std::vector<Variable*> result;
    if (!info)
        return result;
    wxString section;
    CUtil::SplitWindowID(windowId, section, nullptr);
    const CVariableMapMap::const_iterator found = info->variables.find(section);
    if (found == info->variables.end())
        return result;
    CConfig* config = GetCoreConfig();
    for (const auto& entry : found->second)
    {
        if (!entry.second || entry.second->hidden)
            continue;
        // The changes below go to the copy, so the definitions in SkinInfo keep their defaults for
        // the next call.
        Variable* copy = new Variable(*entry.second);
        copy->skin = skin;
        copy->window = windowId;
        if (!defaultsOnly && config)
        {
            // An empty string counts as nothing stored, so the skin's default stays.
            const wxString stored = config->ReadVariable(skin, windowId, copy->name);
            if (!stored.empty())
                copy->value = stored;
        }
        result.push_back(copy);
    }
    std::sort(result.begin(), result.end(), [](const Variable* a, const Variable* b) { return a->name < b->name; });
    return result;
}

void DeleteWindowVariables(std::vector<Variable*>& variables)
{
    for (Variable* variable : variables)
        delete variable;
    // Without the clear, a second call would delete the same pointers again.
    variables.clear();
}
