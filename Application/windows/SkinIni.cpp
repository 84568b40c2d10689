// The INI skin reader's frame: the passes over the file, the windows made
// from the section readers' templates, and the category settings.
#include "SkinIni.h"

#include "Appearance.h"
#include "CategoryManager.h"
#include "Config.h"
#include "CoreServices.h"
#include "Item.h"
#include "ItemCalendar.h"
#include "ItemGroupItem.h"
#include "ItemImage.h"
#include "ItemList.h"
#include "ItemMonth.h"
#include "ItemYear.h"
#include "Log.h"
#include "SkinInfo.h"
#include "SkinXML.h"
#include "TrayIcon.h"
#include "WindowAlarm.h"
#include "WindowContainer.h"
#include "WindowTooltip.h"

#include <wx/ffile.h>
#include <wx/fileconf.h>
#include <wx/sstream.h>
#include <wx/translation.h>

#include <cwchar>
#include <memory>
#include <vector>

namespace
{
const wchar_t* W(const wxString& text)
{
    return text.wc_str();
}

const wchar_t c_MainSection[] = L"Vantorelle";

// Bits of the sections read in the first pass.
enum eParsed
{
    PARSED_BACKGROUND = 1,
    PARSED_DAYS = 2,
    PARSED_TODAY = 4,
    PARSED_WEEKDAYS = 8,
    PARSED_MONTH = 16,
    PARSED_YEAR = 32,
    PARSED_EVENT = 64,
    PARSED_WEEKNUMBERS = 128,
    PARSED_TOOLTIP = 256,
    PARSED_TODO = 512,
    PARSED_MESSAGEBOX = 1024,
    PARSED_EVENTLIST = 2048,
};

typedef void (CSkinIni::*SectionReader)(wxFileConfig&);

struct FixedSection
{
    const wchar_t* name;
    SectionReader reader;
    int bit;
    // Adds to the calendar item that [Days] makes, so [Days] goes first.
    bool daysFirst;
};

// The sections of the first pass, by name (ignoring case).
const FixedSection c_FixedSections[] = {
    {L"Background", &CSkinIni::ParseBackground, PARSED_BACKGROUND, false},
    {L"Days", &CSkinIni::ParseDays, PARSED_DAYS, false},
    {L"Today", &CSkinIni::ParseToday, PARSED_TODAY, true},
    {L"Weekdays", &CSkinIni::ParseWeekdays, PARSED_WEEKDAYS, true},
    {L"Month", &CSkinIni::ParseMonth, PARSED_MONTH, false},
    {L"Year", &CSkinIni::ParseYear, PARSED_YEAR, false},
    {L"Event", &CSkinIni::ParseEvent, PARSED_EVENT, true},
    {L"WeekNumbers", &CSkinIni::ParseWeekNumbers, PARSED_WEEKNUMBERS, true},
    {L"ToolTip", &CSkinIni::ParseTooltip, PARSED_TOOLTIP, false},
    {L"Todo", &CSkinIni::ParseTodo, PARSED_TODO, false},
    {L"MessageBox", &CSkinIni::ParseMessageBox, PARSED_MESSAGEBOX, false},
    {L"EventList", &CSkinIni::ParseEventList, PARSED_EVENTLIST, false},
};

// The sections of the free kinds, by the start of their name (ignoring
// case: '[Time2]' and '[time 3]' are both clocks).
struct FreeSection
{
    const wchar_t* prefix;
    SectionReader reader;
};

const FreeSection c_FreeSections[] = {
    {L"Time", &CSkinIni::ParseTime},
    {L"Button", &CSkinIni::ParseButton},
    {L"Image", &CSkinIni::ParseImage},
};

// What the main section stands in for when the file lacks a section, in
// the order the readers run there.
struct MainReader
{
    SectionReader reader;
    int bit;
};

const MainReader c_MainReaders[] = {
    {&CSkinIni::ParseBackground, PARSED_BACKGROUND}, {&CSkinIni::ParseYear, PARSED_YEAR},
    {&CSkinIni::ParseMonth, PARSED_MONTH},           {&CSkinIni::ParseDays, PARSED_DAYS},
    {&CSkinIni::ParseToday, PARSED_TODAY},           {&CSkinIni::ParseWeekdays, PARSED_WEEKDAYS},
    {&CSkinIni::ParseEvent, PARSED_EVENT},           {&CSkinIni::ParseWeekNumbers, PARSED_WEEKNUMBERS},
    {&CSkinIni::ParseTodo, PARSED_TODO},             {&CSkinIni::ParseTooltip, PARSED_TOOLTIP},
    {&CSkinIni::ParseMessageBox, PARSED_MESSAGEBOX}, {&CSkinIni::ParseEventList, PARSED_EVENTLIST},
};

CCategoryManager* GetCategoryStore()
{
    ICategoryServices* services = GetCategoryServices();
    return services ? services->GetCategoryManager() : nullptr;
}

bool IsMainSection(const wxString& name)
{
    return name.IsSameAs(c_MainSection, false);
}

// The skin file's bytes as text in the local 8-bit encoding. Where the
// local encoding cannot read them (a UTF-8 locale and a Latin-1 file, or
// the C locale), Latin-1 reads every byte. False when the file cannot be
// read, or holds more than an XML skin may.
bool ReadSkinText(const wxString& path, wxString& text)
{
    wxFFile file;
    {
        wxLogNull quiet;
        if (!file.Open(path, "rb"))
            return false;
    }
    char buffer[4096];
    std::string raw;
    size_t count;
    while ((count = file.Read(buffer, sizeof(buffer))) > 0)
    {
        if (raw.size() + count > CSkinXML::c_MaxDocumentBytes)
        {
            CLog::ErrorArgs(L"The skin file \"%s\" holds more than %i MiB.", W(path),
                            static_cast<int>(CSkinXML::c_MaxDocumentBytes / (1024 * 1024)));
            return false;
        }
        raw.append(buffer, count);
    }
    if (file.Error())
        return false;
    text = wxString(raw.data(), wxConvLocal, raw.size());
    if (!raw.empty() && text.empty())
        text = wxString(raw.data(), wxConvISO8859_1, raw.size());
    return true;
}

// One section of the file as it stands there: its name (the header line
// without its first and its last character, whatever that is: '[Days] '
// names "Days]") and its lines up to the next header.
struct IniSection
{
    wxString name;
    wxString text;
};

// Every line whose first character is "[" starts a section; the sections
// in file order, duplicates kept.
std::vector<IniSection> SplitSections(const wxString& text)
{
    std::vector<IniSection> sections;
    size_t start = 0;
    const size_t length = text.length();
    while (start < length)
    {
        size_t end = start;
        while (end < length && text[end] != '\n' && text[end] != '\r')
            ++end;
        if (end > start && text[start] == '[')
            sections.push_back({end - start >= 2 ? text.Mid(start + 1, end - start - 2) : wxString(), wxString()});
        if (!sections.empty())
            sections.back().text += text.Mid(start, end - start) + "\n";
        start = end + 1;
    }
    return sections;
}

// The toolkit's INI reader over one section, positioned on it. Each
// section gets a reader of its own: one reader over the whole file would
// merge a section that occurs twice into one group (and the toolkit
// asserts on such files), where each occurrence is to be read with its own
// keys.
class SectionReaderConfig
{
public:
    SectionReaderConfig(const wxString& name, const wxString& text)
    {
        wxStringInputStream stream(text);
        // A key written twice in a section: the later one holds, quietly.
        wxLogNull quiet;
        m_Config.reset(new wxFileConfig(stream, wxConvUTF8));
        // Values are the skin's own: "$NAME" is text, not the environment.
        m_Config->SetExpandEnvVars(false);
        // Absolute, so a name holding "/" still finds its group.
        m_Config->SetPath("/" + name);
    }
    wxFileConfig& Get() { return *m_Config; }

private:
    std::unique_ptr<wxFileConfig> m_Config;
};

// A list width from a section: the width key, or the margins' left plus
// right when they are larger.
int ReadListWidth(wxFileConfig& config, const wxString& marginsKey, const wxString& widthKey)
{
    const std::vector<int> margins = CSkinIni::ParseNumberList(config.Read(marginsKey, wxEmptyString), 4);
    long width = -1;
    if (!config.Read(widthKey, &width, -1L))
        width = -1;
    return std::max(static_cast<int>(width), margins[0] + margins[2]);
}

void AppendDuplicates(const std::vector<CItem*>& templates, CWindowContainer* window, const wxString& month)
{
    for (const CItem* item : templates)
    {
        CItem* copy = item->Duplicate();
        if (!copy)
            continue;
        if (!month.IsEmpty() && (dynamic_cast<CItemCalendar*>(copy) || dynamic_cast<CItemMonth*>(copy) ||
                                 dynamic_cast<CItemYear*>(copy)))
            copy->Set("showmonth", month);
        copy->SetWindow(window);
        window->AddItem(copy);
    }
}

// The decimal number a variable holds; 0 when it is no number.
int ToWidth(const wxString& text)
{
    long width = 0;
    if (!text.ToLong(&width, 10))
        return 0;
    return static_cast<int>(width);
}
} // namespace

CSkinIni::CSkinIni(const wxString& path, const wxString& name) : CSkin(name), m_SkinFile(path) {}

CSkinIni::~CSkinIni()
{
    for (std::vector<CItem*>* items :
         {&m_CalendarItems, &m_TodoItems, &m_EventListItems, &m_AlarmItems, &m_TooltipItems})
    {
        for (CItem* item : *items)
            delete item;
        items->clear();
    }
    delete m_ListHeader;
    delete m_ListHeaderRow;
}

// ---- loading ----

bool CSkinIni::LoadSkin(bool infoOnly)
{
    wxString text;
    const bool readable = ReadSkinText(m_SkinFile, text);
    const std::vector<IniSection> sections = SplitSections(text);

    CreateVariableValue("Calendar", "Visible_month", "0",
                        _("Defines the month that the calendar shows. Set to +1 for the next month, -1 for the "
                          "previous month or a value from 0 to 11 for a specific month in the current year."),
                        wxEmptyString, wxEmptyString, false);

    bool result = false;
    if (!readable)
        CLog::WarningArgs(L"Unable to open file: %s", W(m_SkinFile));
    else if (infoOnly)
    {
        // Old skins keep everything in the main section; once a
        // [Background] or a main section was seen it is not read again.
        bool mainHandled = false;
        for (const IniSection& section : sections)
        {
            const wxString& name = section.name;
            if (IsMainSection(name))
            {
                if (mainHandled)
                    continue;
                SectionReaderConfig config(name, section.text);
                m_EventListWidth = ReadListWidth(config.Get(), "EventListBitmapMargins", "EventListW");
                m_TodoListWidth = ReadListWidth(config.Get(), "TodoBitmapMargins", "TodoW");
                if (config.Get().HasEntry("MessageBoxFont") || config.Get().HasEntry("MessageBoxBitmapName"))
                    m_HasMessageBox = true;
                if (config.Get().HasEntry("EventListW") || config.Get().HasEntry("EventListBitmapName"))
                    m_HasEventList = true;
                if (config.Get().HasEntry("TodoW") || config.Get().HasEntry("TodoBitmapName"))
                    m_HasTodo = true;
                result = true;
                mainHandled = true;
            }
            else if (name.IsSameAs("Background", false))
            {
                result = true;
                mainHandled = true;
            }
            else if (name.IsSameAs("MessageBox", false))
                m_HasMessageBox = true;
            else if (name.IsSameAs("EventList", false))
            {
                SectionReaderConfig config(name, section.text);
                m_EventListWidth = ReadListWidth(config.Get(), "EventListBitmapMargins", "EventListW");
                m_HasEventList = true;
            }
            else if (name.IsSameAs("Todo", false))
            {
                SectionReaderConfig config(name, section.text);
                m_TodoListWidth = ReadListWidth(config.Get(), "TodoBitmapMargins", "TodoW");
                m_HasTodo = true;
            }
        }
    }
    else
    {
        // The days come from the file's first [Days] section, in whatever
        // case it is written; without one from an empty [Days] group (every
        // key at its default).
        IniSection days{"Days", "[Days]\n"};
        for (const IniSection& section : sections)
            if (section.name.IsSameAs("Days", false))
            {
                days = section;
                break;
            }

        int parsed = 0;
        for (const IniSection& section : sections)
        {
            const wxString& name = section.name;
            for (const FixedSection& fixed : c_FixedSections)
            {
                if (!name.IsSameAs(fixed.name, false))
                    continue;
                if (fixed.bit == PARSED_DAYS && (parsed & PARSED_DAYS))
                    break;
                if (fixed.daysFirst && !(parsed & PARSED_DAYS))
                {
                    SectionReaderConfig daysConfig(days.name, days.text);
                    ParseDays(daysConfig.Get());
                    parsed |= PARSED_DAYS;
                }
                SectionReaderConfig config(name, section.text);
                (this->*fixed.reader)(config.Get());
                parsed |= fixed.bit;
                break;
            }
            for (const FreeSection& free : c_FreeSections)
                if (name.Left(wcslen(free.prefix)).IsSameAs(free.prefix, false))
                {
                    SectionReaderConfig config(name, section.text);
                    (this->*free.reader)(config.Get());
                    break;
                }
        }

        // The main section stands in for every section the file lacks;
        // profiles come last, in file order.
        for (const IniSection& section : sections)
        {
            if (IsMainSection(section.name))
            {
                SectionReaderConfig config(section.name, section.text);
                for (const MainReader& main : c_MainReaders)
                    if (!(parsed & main.bit))
                        (this->*main.reader)(config.Get());
            }
            else if (section.name.Left(7).IsSameAs("Profile", false))
            {
                SectionReaderConfig config(section.name, section.text);
                ParseProfile(config.Get());
            }
        }
        result = !sections.empty();
    }

    CreateVariableValue("Event List", "Eventlist_width", wxString::Format("%i", m_EventListWidth),
                        _("Defines the width of the event list."), wxEmptyString, wxEmptyString, false);
    CreateVariableValue("Todo List", "Todolist_width", wxString::Format("%i", m_TodoListWidth),
                        _("Defines the width of the to do list."), wxEmptyString, wxEmptyString, false);
    return result;
}

bool CSkinIni::ReadElements()
{
    m_TrayIconElement = CreateDefaultTray();
    return CSkin::ReadElements();
}

void CSkinIni::ReadCategories(bool settingsOnly)
{
    CCategoryManager* store = GetCategoryStore();
    if (!store)
        return;
    store->ClearCategorySettings(m_Name);
    struct Declared
    {
        const char* name;
        const char* value;
        wxString description;
    };
    const Declared declared[] = {
        {"Text_color", "255,255,255", _("The color of the text in calendar and in the lists.")},
        {"Tooltip_color", "0,0,0", _("The color of the text in the tooltip.")},
    };
    for (const Declared& entry : declared)
    {
        CustomCategorySetting* setting = new CustomCategorySetting;
        setting->name = entry.name;
        setting->type = "color";
        setting->defaultValue = entry.value;
        setting->description = entry.description;
        store->AddCategorySetting(m_Name, setting);
    }
    if (settingsOnly)
        return;

    const wxString element = "ini.eventlist.item.font";
    const wxArrayString categories = store->GetCustomCategories(m_Name);
    for (const wxString& category : categories)
    {
        const wxString textColour = store->GetValue(m_Name, category, "Text_color", nullptr);
        AppearanceItem* tooltip = new AppearanceItem();
        tooltip->target = 16;
        tooltip->element = element;
        tooltip->color = store->GetValue(m_Name, category, "Tooltip_color", nullptr);
        tooltip->align = ALIGN_TOP_LEFT;

        CAppearanceItemArray records{tooltip};
        const struct
        {
            int target;
            const int* padding;
        } lists[] = {{2, m_EventListPadding}, {4, m_TodoListPadding}};
        for (const auto& list : lists)
        {
            AppearanceItem* row = new AppearanceItem();
            row->target = list.target;
            row->element = element;
            row->color = textColour;
            row->align = m_ListTextAlign;
            row->padding.assign(list.padding, list.padding + 4);
            records.push_back(row);
        }
        m_CategoryAppearances.OverwriteAppearanceItems(category, records);
    }
}

// ---- windows ----

CWindowContainer* CSkinIni::CreateWindow(const wxString& windowId)
{
    wxString base;
    CUtil::SplitWindowID(windowId, base, nullptr);

    CWindowContainer* window = nullptr;
    if (base == "Calendar")
    {
        window = new CWindowContainer(windowId, this);
        window->Create();
        window->SetSkinSize(wxSize(m_CalendarWidth, m_CalendarHeight));
        window->SetAlphaThreshold(64);
        AppendDuplicates(m_CalendarItems, window, GetVariableValue(windowId, "Visible_month"));
    }
    else if (base == "Event List" || base == "Todo List")
    {
        const bool events = base == "Event List";
        window = new CWindowContainer(windowId, this);
        window->Create();
        window->SetSkinSize(
            wxSize(ToWidth(GetVariableValue(windowId, events ? "Eventlist_width" : "Todolist_width")), -1));
        window->SetAlphaThreshold(64);
        AppendDuplicates(events ? m_EventListItems : m_TodoItems, window, wxEmptyString);
    }
    else
        CLog::WarningArgs(L"Unable to create window \"%s\".", W(windowId));
    return window;
}

CWindowTooltip* CSkinIni::CreateTooltip()
{
    if (m_TooltipItems.size() != 2)
        return nullptr;
    std::unique_ptr<CItem> background(m_TooltipItems[0]->Duplicate());
    std::unique_ptr<CItem> list(m_TooltipItems[1]->Duplicate());
    CItemImage* image = dynamic_cast<CItemImage*>(background.get());
    CItemList* tooltipList = dynamic_cast<CItemList*>(list.get());
    if (!image || !tooltipList)
        return nullptr;

    CWindowTooltip* window = new CWindowTooltip(this);
    window->Create();
    window->SetSkinSize(wxSize(m_CalendarWidth, m_CalendarHeight));
    window->SetAlphaThreshold(64);
    window->SetOffset(wxPoint(10, 0));
    window->SetTextMargins({{0, 0, 0, 10}});

    background.release();
    image->SetWindow(window);
    window->SetTooltipBackground(image);

    list.release();
    tooltipList->SetWindow(window);
    CConfig* config = GetCoreConfig();
    tooltipList->SetFitWidth(config ? config->m_MaxTooltipWidth.m_Value : 400);
    window->SetTooltipList(tooltipList);
    window->AddItem(tooltipList);
    return window;
}

CWindowAlarm* CSkinIni::CreateAlarm()
{
    CWindowAlarm* window = new CWindowAlarm(this);
    window->Create();
    window->SetSkinSize(wxSize(-1, -1));
    window->SetAlphaThreshold(64);
    AppendDuplicates(m_AlarmItems, window, wxEmptyString);
    return window;
}

void CSkinIni::InitializeTrayIcon(CTrayIcon& trayIcon)
{
    trayIcon.Initialize(this);
    trayIcon.SetElementName(m_TrayIconElement);
}

SkinInfo* CSkinIni::GetSkinInfo()
{
    SkinInfo* info = new SkinInfo();
    info->windows.Add("Calendar");
    if (m_HasTodo)
        info->windows.Add("Todo List");
    if (m_HasEventList)
        info->windows.Add("Event List");
    info->defaultWindows = info->windows;
    info->support = SKIN_SUPPORT_INI | SKIN_SUPPORT_TOOLTIP | SKIN_SUPPORT_BOTH;
    if (m_HasMessageBox)
        info->support |= SKIN_SUPPORT_ALARM;
    CopyVariableMap(m_Variables, info->variables);
    return info;
}

void CSkinIni::LoadScripts(lua_State* /*state*/) {}
