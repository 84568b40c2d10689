// Skin documents: "skin.xml" with an include and an add-on document (all
// three are the input), the walk over their definitions, attribute values
// with variables, conditionals and arithmetic, and the description.
#include "FuzzSupport.h"
#include "SkinInfo.h"
#include "SkinXML.h"

#include <wx/filename.h>

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FakeCoreServices& services = fuzz::Services();
    static const wxString folder = services.GetPath(PATH_SKINS_SETTINGS) + "Fuzz/";
    static bool made = wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
    if (!made)
        fuzz::Fail("cannot make the skin folder");
    const std::string bytes = fuzz::Bytes(data, size);
    for (const char* name : {"skin.xml", "part.xml", "fuzz.addon.xml"})
        if (!WriteFile(folder + name, bytes))
            fuzz::Fail("cannot write the input");

    CSkinXML skin(folder + "skin.xml", "Fuzz", false);
    skin.LoadSkin(false);
    for (const auto& window : skin.GetWindowNodes())
    {
        skin.SetVariableSection(window.first);
        for (wxXmlAttribute* attribute = window.second->GetAttributes(); attribute;
             attribute = attribute->GetNext())
        {
            skin.GetPropertyValue(window.second, attribute->GetName(), wxEmptyString, true);
            skin.GetPropertyValueArray(window.second, attribute->GetName(), wxEmptyString);
        }
        skin.SetVariableSection(wxEmptyString);
    }
    std::unique_ptr<SkinInfo> info(skin.GetSkinInfo());
    return 0;
}
