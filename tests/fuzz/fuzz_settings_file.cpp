// The settings file "vantorelle2.ini": opened as the program opens it and
// read into the settings model, which saves it again.
#include "Config.h"
#include "ConfigFile.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FakeCoreServices& services = fuzz::Services();
    const wxString path = services.GetPath(PATH_SETTINGS) + "vantorelle2.ini";
    if (!WriteFile(path, fuzz::Bytes(data, size)))
        fuzz::Fail("cannot write the input");
    CConfigFile* file = new CConfigFile(path);
    delete wxConfigBase::Set(file);
    {
        CConfig model(false);
        model.Load(true);
        model.Save(true);
    }
    delete wxConfigBase::Set(nullptr);
    return 0;
}
