// Every file the program asks the built resource archive ("resources.zrc")
// for is in it, and every file it asks the data folder for is there.
//
// The names are read from the program's sources when the test runs, so a
// new name in the code is checked without editing this file. Each string
// literal that looks like a resource file is placed by the statement it
// stands in:
//   "res/<path>"                      the archive entry itself
//   "resources/<file>"                a file of the data folder
//   in a call of ReadIcon or Append*  a menu icon, "res/icons/<name>"
//   in a call that loads a built-in
//   image (Load*FromResources,
//   Set*Image of the bitmap panel)    "res/<name>"
// A literal that no rule places must be listed in c_Placed below (with the
// reason), or the test fails and names it: so a name the rules cannot see
// is never skipped without a decision.
#include "SourceScan.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Literals the rules cannot place: where the name is used, and what it
// needs. An empty list of entries means the file does not come from the
// archive or the data folder.
struct Placed
{
    const char* literal;
    std::vector<std::string> entries;
    const char* why;
};

std::vector<std::string> Months(const char* format)
{
    std::vector<std::string> names;
    for (int month = 1; month <= 12; ++month)
    {
        char name[64];
        snprintf(name, sizeof(name), format, month);
        names.push_back(std::string("res/icons/") + name);
    }
    return names;
}

// The time-zone map's layers, numbered as its index picture numbers them
// (00 to 36).
std::vector<std::string> ZoneLayers()
{
    std::vector<std::string> names;
    for (int layer = 0; layer <= 36; ++layer)
    {
        char name[64];
        snprintf(name, sizeof(name), "res/zones/layer-%02d.png", layer);
        names.push_back(name);
    }
    return names;
}

// The pictures of the dialogs' picture buttons with one ending.
std::vector<std::string> ButtonPictures(const char* ending, bool icons, bool backgrounds)
{
    std::vector<std::string> names;
    if (icons)
        for (const char* icon : {"button-editor-general", "button-editor-additional", "button-editor-recurrence",
                                 "button-settings-general", "button-settings-calendars", "button-settings-skins",
                                 "button-settings-advanced", "button-settings-help", "button-settings-reset",
                                 "button-manager-events", "button-manager-tasks", "search-clear"})
            names.push_back(std::string("res/") + icon + ending);
    // The manager's tool buttons (their pictures have the same two endings).
    if (icons)
        for (const char* tool : {"original", "current", "upcoming", "sort", "add", "edit", "delete", "copy", "move",
                                 "change"})
            names.push_back(std::string("res/toolbutton-") + tool + ending);
    if (backgrounds)
        for (const char* background : {"button-settings-bg", "button-settings-smallbg"})
            names.push_back(std::string("res/") + background + ending);
    return names;
}

const std::vector<Placed> c_Placed = {
    {"icon-warning.png", {"res/icon-warning.png"}, "message box picture, read by kind from a table"},
    {"icon-error.png", {"res/icon-error.png"}, "message box picture, read by kind from a table"},
    {"icon-question.png", {"res/icon-question.png"}, "message box picture, read by kind from a table"},
    {"icon-information.png", {"res/icon-information.png"}, "message box picture, read by kind from a table"},
    {"date_%d.png", Months("date_%d.png"), "the months menu's icons, one a month"},
    {"zones/layer-%02d.png", ZoneLayers(), "the time-zone map's layers, one picture a layer"},
    {"Months-English.png", {}, "a sample picture of the source tree (timing self-test)"},
    {"user/main.html", {}, "a page of the help book"},
    {"user/options.html", {}, "a page of the help book, with the anchor of the options page shown"},
    {"-normal.png", ButtonPictures("-normal.png", true, true), "picture buttons: icon and background names"},
    {"-hover.png", ButtonPictures("-hover.png", true, false), "picture buttons: icon names"},
    {"-top.png", ButtonPictures("-top.png", false, true), "picture buttons: background names"},
    {"../Testers/gradient.png", {}, "the drawing test's picture, from the working folder"},
    {"gradienttest.png", {}, "written by the drawing test into the settings folder"},
    {"disk.png", {"res/icons/disk.png"}, "the editor's menu items, from a table"},
    {"disk_add.png", {"res/icons/disk_add.png"}, "the editor's menu items, from a table"},
    {"printer.png", {"res/icons/printer.png"}, "the editor's menu items, from a table"},
    {"delete.png", {"res/icons/delete.png"}, "the editor's menu items, from a table"},
    {"tick.png", {"res/icons/tick.png"}, "the editor's menu items, from a table"},
    {"cross.png", {"res/icons/cross.png"}, "the editor's menu items, from a table"},
    {"skin-xml.png", {"res/icons/skin-xml.png"}, "the skin trees' icons, from a table"},
    {"skin-ini.png", {"res/icons/skin-ini.png"}, "the skin trees' icons, from a table"},
    {"clock.png", {"res/icons/clock.png"}, "the skin trees' icons, from a table"},
    {"date.png", {"res/icons/date.png"}, "the skin trees' icons, from a table"},
    {"comment.png", {"res/icons/comment.png"}, "the skin trees' icons, from a table"},
    {"calendar_view_day.png", {"res/icons/calendar_view_day.png"}, "the skin trees' icons, from a table"},
    {"application.png", {"res/icons/application.png"}, "the skin trees' icons, from a table"},
    {"application_filtered.png", {"res/icons/application_filtered.png"}, "the skin trees' icons, from a table"},
    {"arrow-left.png", {"res/arrow-left.png"}, "the Skins page's arrow buttons, from a table"},
    {"arrow-right.png", {"res/arrow-right.png"}, "the Skins page's arrow buttons, from a table"},
    {"logo-large.png", {"res/logo-large.png"}, "the About page's logo, an address inside its HTML"},
    {"about-artwork.png", {"res/about-artwork.png"}, "the About page's artwork mark, an address inside its HTML"},
    {"arrow-up.png", {"res/arrow-up.png"}, "the Calendars page's arrow buttons, through a helper"},
    {"arrow-down.png", {"res/arrow-down.png"}, "the Calendars page's arrow buttons, through a helper"},
    {"throbber.gif", {}, "the wizard's busy animation, a file of the data folder shown only when it is there"},
};

struct Use
{
    std::string literal;
    std::string file; // relative to the source tree
};

// What the sources ask for: archive entries and data-folder files, each
// with the first place that asks for it; the literals no rule placed.
struct Demands
{
    std::map<std::string, Use> archive;
    std::map<std::string, Use> data;
    std::vector<Use> unplaced;
};

Demands CollectDemands()
{
    static const std::regex c_ResourceName(
        R"(^[A-Za-z0-9_%./-]+\.(png|gif|jpg|jpeg|ico|bmp|xpm|html|htm|wav)$)");
    static const std::regex c_MenuIconCall(R"(\b(ReadIcon|Append\w*)\s*\()");
    static const std::regex c_BuiltInImageCall(
        R"(\b(Load(Image|Bitmap)FromResources|ResourceImageSize|Set(Start|Center|End)Image)\s*\()");

    Demands demands;
    const wxString root = VT_SOURCE_DIR "/";
    for (const wxString& path : source_scan::SourceFiles(root, {"Application", "Platform", "Plugins"}))
    {
        const std::string relative = path.Mid(root.length()).ToStdString();
        for (const source_scan::Statement& statement :
             source_scan::Statements(source_scan::StripComments(source_scan::ReadText(path))))
            for (const std::string& literal : statement.literals)
            {
                if (!std::regex_match(literal, c_ResourceName))
                    continue;
                const Use use{literal, relative};
                if (literal.compare(0, 4, "res/") == 0)
                    demands.archive.emplace(literal, use);
                else if (literal.compare(0, 10, "resources/") == 0)
                    demands.data.emplace(literal, use);
                else if (std::regex_search(statement.text, c_MenuIconCall) &&
                         literal.find('%') == std::string::npos)
                    demands.archive.emplace("res/icons/" + literal, use);
                else if (std::regex_search(statement.text, c_BuiltInImageCall) &&
                         literal.find('%') == std::string::npos)
                    demands.archive.emplace("res/" + literal, use);
                else
                {
                    bool placed = false;
                    for (const Placed& known : c_Placed)
                        if (literal == known.literal)
                        {
                            placed = true;
                            for (const std::string& entry : known.entries)
                                demands.archive.emplace(entry, use);
                        }
                    if (!placed)
                        demands.unplaced.push_back(use);
                }
            }
    }
    return demands;
}

// The entries of the built archive with their bytes.
std::map<std::string, std::string> ReadArchive(const wxString& path)
{
    std::map<std::string, std::string> entries;
    wxFFileInputStream file(path);
    if (!file.IsOk())
        return entries;
    wxZipInputStream zip(file);
    while (wxZipEntry* entry = zip.GetNextEntry())
    {
        std::unique_ptr<wxZipEntry> owned(entry);
        if (entry->IsDir())
            continue;
        std::string bytes;
        char buffer[4096];
        while (zip.Read(buffer, sizeof(buffer)).LastRead() > 0)
            bytes.append(buffer, zip.LastRead());
        entries[entry->GetName(wxPATH_UNIX).ToStdString()] = bytes;
    }
    return entries;
}

wxImage DecodeImage(const std::string& bytes)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    wxLogNull quiet;
    wxImage image;
    image.LoadFile(stream, wxBITMAP_TYPE_ANY);
    return image;
}

const wxString c_Archive = VT_BIN_DIR "/resources/resources.zrc";
} // namespace

TEST(ResourceNames, EveryLiteralThatLooksLikeAResourceIsPlaced)
{
    const Demands demands = CollectDemands();
    // The rules see the names the program is known to use; an empty
    // collection would mean the scan itself is broken.
    EXPECT_TRUE(demands.archive.count("res/icons/add.png"));
    EXPECT_TRUE(demands.archive.count("res/trayicon-large.png"));
    EXPECT_TRUE(demands.archive.count("res/resize-area.png"));
    EXPECT_TRUE(demands.data.count("resources/alarm.wav"));
    for (const Use& use : demands.unplaced)
        ADD_FAILURE()
            << use.file << " names \"" << use.literal
            << "\", which no rule of this test places: add it to c_Placed with the archive entries it needs";
}

TEST(ResourceNames, EveryArchiveEntryTheCodeAsksForExistsAndIsReadable)
{
    const std::map<std::string, std::string> archive = ReadArchive(c_Archive);
    ASSERT_FALSE(archive.empty()) << "no archive at " << c_Archive;
    for (const auto& demand : CollectDemands().archive)
    {
        const std::string& entry = demand.first;
        const auto found = archive.find(entry);
        if (found == archive.end())
        {
            ADD_FAILURE() << entry << " is missing from resources.zrc (asked for by " << demand.second.file
                          << ")";
            continue;
        }
        const wxString name(entry);
        if (name.EndsWith(".png") || name.EndsWith(".gif"))
            EXPECT_TRUE(DecodeImage(found->second).IsOk()) << entry << " is not a picture the toolkit reads";
        else
            EXPECT_FALSE(found->second.empty()) << entry << " is empty";
    }
}

TEST(ResourceNames, BuiltInElementPicturesHoldTheirFrames)
{
    // The built-in skin elements name a picture and a frame count; frames
    // lie side by side, so the width is the count times the height (the
    // tray icons' frames are square) or at least a multiple of the count.
    static const std::regex c_MakeBitmap(R"re(MakeBitmap\(\s*"([^"]+)"\s*,\s*"(res/[^"]+)"\s*,\s*(\d+)\s*\))re");
    const std::string source = source_scan::ReadText(VT_SOURCE_DIR "/Application/skin/SkinElements.cpp");
    const std::map<std::string, std::string> archive = ReadArchive(c_Archive);
    int elements = 0;
    for (std::sregex_iterator it(source.begin(), source.end(), c_MakeBitmap), end; it != end; ++it)
    {
        ++elements;
        const std::string id = (*it)[1];
        const std::string entry = (*it)[2];
        const int frames = std::stoi((*it)[3]);
        const auto found = archive.find(entry);
        ASSERT_NE(found, archive.end()) << entry;
        const wxImage image = DecodeImage(found->second);
        ASSERT_TRUE(image.IsOk()) << entry;
        EXPECT_EQ(image.GetWidth() % frames, 0)
            << id << ": " << image.GetWidth() << " px in " << frames << " frames";
        if (id.find("trayicon") != std::string::npos)
        {
            EXPECT_EQ(image.GetWidth(), frames * image.GetHeight()) << id;
        }
        EXPECT_TRUE(image.HasAlpha()) << id;
    }
    EXPECT_GE(elements, 6);
}

TEST(ResourceNames, DataFolderFilesExist)
{
    for (const auto& demand : CollectDemands().data)
    {
        const wxString path = VT_BIN_DIR "/" + wxString(demand.first);
        ASSERT_TRUE(wxFileName::FileExists(path)) << path << " (asked for by " << demand.second.file << ")";
        const std::string bytes = source_scan::ReadText(path);
        if (path.EndsWith(".wav"))
        {
            // A RIFF/WAVE file of plain PCM samples with sound in it: what
            // the toolkit's sound player takes.
            ASSERT_GT(bytes.size(), 44u) << path;
            EXPECT_EQ(bytes.substr(0, 4), "RIFF");
            EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
            EXPECT_EQ(static_cast<unsigned char>(bytes[20]), 1) << "not PCM";
            size_t loud = 0;
            for (size_t i = 44; i + 1 < bytes.size(); i += 2)
            {
                const int16_t sample = static_cast<int16_t>(static_cast<unsigned char>(bytes[i]) |
                                                            (static_cast<unsigned char>(bytes[i + 1]) << 8));
                if (sample > 1000 || sample < -1000)
                    ++loud;
            }
            EXPECT_GT(loud, 1000u) << path << " is silent";
        }
    }
}
