// Skin packages: the archive check, and the skin reader on what the check
// lets through. Whatever passes the check, the toolkit's zip reader lists
// only safe names and unpacks no entry to more than it declares.
#include "FuzzSupport.h"
#include "SkinInfo.h"
#include "SkinXML.h"
#include "ZipCheck.h"

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <memory>
#include <vector>

namespace
{
void CheckWhatTheReaderSees(const wxString& path)
{
    wxLogNull quiet;
    wxFFileInputStream file(path);
    wxZipInputStream zip(file);
    std::vector<char> block(65536);
    while (wxZipEntry* raw = zip.GetNextEntry())
    {
        std::unique_ptr<wxZipEntry> entry(raw);
        const wxString name = entry->GetName(wxPATH_UNIX);
        if (name.StartsWith("/") || name == ".." || name.StartsWith("../") || name.Contains("/../") ||
            name.EndsWith("/.."))
            fuzz::Fail("an accepted archive lists an unsafe name", std::string(name.utf8_str()));
        const wxFileOffset declared = entry->GetSize();
        wxFileOffset read = 0;
        for (;;)
        {
            zip.Read(block.data(), block.size());
            if (zip.LastRead() == 0)
                break;
            read += static_cast<wxFileOffset>(zip.LastRead());
            if (read > declared)
                fuzz::Fail("an accepted archive unpacks an entry to more than it declares");
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FakeCoreServices& services = fuzz::Services();
    static const wxString path = services.GetPath(PATH_SKINS_SETTINGS) + "Fuzz.vtskin";
    static bool made = wxFileName::Mkdir(services.GetPath(PATH_SKINS_SETTINGS), 0700, wxPATH_MKDIR_FULL);
    if (!made || !WriteFile(path, fuzz::Bytes(data, size)))
        fuzz::Fail("cannot write the input");

    wxString problem;
    const bool accepted = CZipCheck::CheckArchive(path, &problem);
    if (accepted)
        CheckWhatTheReaderSees(path);

    CSkinXML skin(path, "Fuzz", true);
    const bool loaded = skin.LoadSkin(false);
    if (loaded && !accepted)
        fuzz::Fail("a refused package loaded", std::string(problem.utf8_str()));
    skin.ReadAddons(true);
    std::unique_ptr<SkinInfo> info(skin.GetSkinInfo());

    // The toolkit's archive handler keeps the catalogue of every archive it
    // opened, by its name, until the handlers go: the next input, written
    // under the same name, must be read afresh.
    wxFileSystem::CleanUpHandlers();
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    return 0;
}
