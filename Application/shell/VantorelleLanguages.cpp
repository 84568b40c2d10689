// Languages, the help book, the one-time release notice and the drawing
// self-test of the application object.
#include "Vantorelle.h"

#include "Config.h"
#include "CoreServices.h"
#include "ElementBitmap.h"
#include "ImageTools.h"
#include "Log.h"

#include <wx/config.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/html/helpctrl.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/rawbmp.h>

#include <cstring>

namespace
{
struct AddedLanguage
{
    const char* canonicalName;
    const char* description;
};

// Languages the toolkit's table lacks. Their ids follow the toolkit's first
// id for languages of its users; the settings keep the canonical name, which
// outlives any id.
const AddedLanguage c_AddedLanguages[] = {
    {"bs", "Bosnian"},       {"ast_ES", "Asturian"}, {"chr", "Cherokee"},
    {"fil", "Filipino"},     {"l33t", "Leet-Speak"}, {"de_DE2", "German (Sonnabend)"},
    {"cv_RU", "Chuvash"},    {"sr_SR", "Serbian"},   {"fur_IT", "Friulian"},
};

const wchar_t* W(const wxString& text)
{
    return text.wc_str();
}

// The size and the creation time (as the toolkit reads it) of a file;
// false when it does not exist.
bool FileFacts(const wxString& path, wxULongLong& size, wxDateTime& created)
{
    if (!wxFileName::FileExists(path))
        return false;
    wxFileName name(path);
    size = name.GetSize();
    wxLogNull quiet;
    if (!name.GetTimes(nullptr, nullptr, &created))
        created = wxDateTime();
    return true;
}
} // namespace

void CVantorelle::AddLanguages()
{
    // The toolkit keeps every added record: adding the table twice would
    // list each language twice.
    static bool added = false;
    if (added)
        return;
    added = true;
    int id = wxLANGUAGE_USER_DEFINED;
    for (const AddedLanguage& language : c_AddedLanguages)
    {
        // Each keeps its place in the table as its id; one the toolkit knows
        // already (newer versions know most) is looked up there.
        const int languageId = id++;
        if (wxLocale::FindLanguageInfo(language.canonicalName))
            continue;
        wxLanguageInfo info;
        info.Language = languageId;
        info.CanonicalName = language.canonicalName;
        info.Description = language.description;
        info.LayoutDirection = wxLayout_LeftToRight;
        wxLocale::AddLanguage(info);
    }
}

void CVantorelle::CleanOldLanguages()
{
    CleanOldLanguages(GetPath(PATH_LOCALE_SETTINGS), GetPath(PATH_LOCALE_PROGRAM));
}

void CVantorelle::CleanOldLanguages(const wxString& settingsLocale, const wxString& programLocale)
{
    // Portable use: one folder serves both.
    if (settingsLocale == programLocale)
        return;
    wxString settingsFolder = settingsLocale;
    wxString programFolder = programLocale;
    CUtil::AddPathSeparator(settingsFolder);
    CUtil::AddPathSeparator(programFolder);
    if (!wxDir::Exists(settingsFolder))
        return;
    wxArrayString entries;
    {
        wxLogNull quiet;
        wxDir folder(settingsFolder);
        if (!folder.IsOpened())
            return;
        wxString entry;
        for (bool found = folder.GetFirst(&entry, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN); found;
             found = folder.GetNext(&entry))
            entries.push_back(entry);
    }
    for (const wxString& entry : entries)
    {
        const wxString settingsLanguage = settingsFolder + entry;
        CLog::DebugArgs(L"Found locale folder: %s", W(settingsLanguage));
        const wxString programLanguage = programFolder + entry;
        if (!wxDir::Exists(programLanguage))
            continue;
        const wxString settingsCatalogue = settingsLanguage + "/vantorelle2.mo";
        const wxString programCatalogue = programLanguage + "/vantorelle2.mo";
        wxULongLong settingsSize = 0;
        wxULongLong programSize = 0;
        wxDateTime settingsCreated;
        wxDateTime programCreated;
        // A catalogue that does not exist has no creation time, so nothing
        // is deleted for it.
        FileFacts(settingsCatalogue, settingsSize, settingsCreated);
        FileFacts(programCatalogue, programSize, programCreated);
        CLog::DebugArgs(L"Config lang size: %i", static_cast<int>(settingsSize.GetValue()));
        CLog::DebugArgs(L"Program lang size: %i", static_cast<int>(programSize.GetValue()));
        CLog::DateTime(LOG_DEBUG, "Config lang created:", settingsCreated, false);
        CLog::DateTime(LOG_DEBUG, "Program lang created:", programCreated, false);
        if (settingsSize < programSize && settingsCreated.IsValid() && programCreated.IsValid() &&
            settingsCreated.IsEarlierThan(programCreated))
        {
            CLog::Debug("There is a newer file in the program folder -> delete");
            wxLogNull quiet;
            wxRemoveFile(settingsCatalogue);
            wxRemoveFile(settingsLanguage + "/vantorelle2.po");
            // Goes only when nothing else is left in it.
            wxFileName::Rmdir(settingsLanguage);
        }
    }
}

void CVantorelle::ShowReleaseNotes()
{
    ICoreServices* services = GetCoreServices();
    CConfig* config = GetCoreConfig();
    wxConfigBase* file = wxConfigBase::Get(false);
    if (!config || !file || config->m_GoogleCalendarCheck.m_Value)
        return;

    bool affected = false;
    const long count = file->ReadLong("/Calendars/Count", 0);
    for (long i = 1; i <= count && !affected; ++i)
    {
        const wxString group = wxString::Format("/Calendars/Calendar%ld/", i);
        const wxString plugin = file->Read(group + "Plugin", wxEmptyString);
        bool enabled = true;
        file->Read(group + "Enabled", &enabled, true);
        affected = plugin == "Google Calendar" && enabled;
    }
    if (affected)
        services->ShowMessage(nullptr, wxOK | wxICON_INFORMATION,
                              _("Google Calendar support has been changed") + "\n" +
                                  _("The Google Calender support uses now a different calendar type. To show the "
                                    "Google events again you need to create a new calendar and choose 'Google "
                                    "Calendar (v3)' as the calendar type."));
    // Set also when no calendar was affected: the notice concerns settings
    // made before this version only. Only the flag is written at once: a
    // save of the whole model here would undo what scripts wrote into the
    // settings file during the start (the model reads it at the next
    // refresh).
    config->m_GoogleCalendarCheck.m_Value = true;
    file->Write("/GlobalSettings/GoogleCalendarCheck", true);
    file->Flush();
}

wxString CVantorelle::GetHelpLanguage() const
{
    if (!m_Config)
        return wxString();
    if (!m_Config->m_SkinLanguage.m_Value.empty())
        return m_Config->m_SkinLanguage.m_Value;
    return wxLocale::GetLanguageName(m_Config->GetLanguage());
}

wxHtmlHelpController* CVantorelle::GetHelpController()
{
    const wxString language = GetHelpLanguage();
    if (m_HelpController && language != m_HelpLanguage)
    {
        m_HelpController->Quit();
        delete m_HelpController;
        m_HelpController = nullptr;
    }
    m_HelpLanguage = language;
    if (!m_HelpController)
    {
        m_HelpController = new wxHtmlHelpController(wxHF_DEFAULT_STYLE, nullptr);
        // The books lie with the program's data (beside the executable in
        // the build tree).
        wxString folder = m_DataPath.empty() ? GetPath(PATH_PROGRAM) : m_DataPath;
        CUtil::AddPathSeparator(folder);
        wxString book = folder + "vantorelle2-" + language + ".htb";
        if (language.empty() || !wxFileName::FileExists(book))
            book = folder + "vantorelle2.htb";
        wxLogNull quiet;
        m_HelpController->AddBook(wxFileName(book), false);
    }
    return m_HelpController;
}

void CVantorelle::GradientTest()
{
    wxInitAllImageHandlers();
    CElementBitmap first("1");
    CElementBitmap second("2");
    first.Set("file", "../Testers/gradient.png");
    second.Set("file", "../Testers/gradient.png");
    wxBitmap* target = first.GetBitmap(0);
    wxBitmap* source = second.GetBitmap(0);
    if (!target || !source || !target->IsOk() || !source->IsOk())
        return;
    CLog::Debug("Original:");
    CImageTools::DumpToLog(*target);
    const wxRect whole(0, 0, target->GetWidth(), target->GetHeight());
    CImageTools::AlphaBlit(*source, wxRect(0, 0, source->GetWidth(), source->GetHeight()), *target, whole, 0);
    CLog::Debug("AlphaBlit:");
    CImageTools::DumpToLog(*target);

    // The blended picture, in straight colours, goes to the settings folder
    // (the command line is not read yet: the portable or the default one).
    wxImage picture(target->GetWidth(), target->GetHeight());
    picture.InitAlpha();
    wxAlphaPixelData data(*target);
    if (data)
    {
        wxAlphaPixelData::Iterator row(data);
        for (int y = 0; y < target->GetHeight(); ++y)
        {
            wxAlphaPixelData::Iterator pixel = row;
            for (int x = 0; x < target->GetWidth(); ++x, ++pixel)
            {
                const int alpha = pixel.Alpha();
                auto straight = [alpha](int channel) { return alpha ? std::min(255, channel * 255 / alpha) : 0; };
                picture.SetRGB(x, y, straight(pixel.Red()), straight(pixel.Green()), straight(pixel.Blue()));
                picture.SetAlpha(x, y, static_cast<unsigned char>(alpha));
            }
            row.OffsetY(data, 1);
        }
    }
    const wxString program = CoreFolders::ExecutableFolder();
    wxString folder = wxFileName::FileExists(wxFileName(program, "vantorelle2.ini").GetFullPath())
                          ? program
                          : CoreFolders::DefaultSettingsFolder();
    CUtil::AddPathSeparator(folder);
    wxLogNull quiet;
    picture.SaveFile(folder + "gradienttest.png", wxBITMAP_TYPE_PNG);
}

int CVantorelle::RunDrawingTest(int argc, char** argv)
{
    if (!wxEntryStart(argc, argv))
        return 1;
    GradientTest();
    wxEntryCleanup();
    return 0;
}
