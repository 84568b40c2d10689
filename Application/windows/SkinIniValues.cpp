// Value conversions and bang commands of the INI skin reader: the INI
// format's colours, alignment codes, font texts, image strips and commands
// turned into the skin model's own forms.
#include "SkinIni.h"

#include "Action.h"
#include "Appearance.h"
#include "Config.h"
#include "CoreServices.h"
#include "ElementBitmap.h"
#include "ElementBitmapFont.h"
#include "ElementFont.h"
#include "ImageTools.h"
#include "ItemGroupItem.h"
#include "ItemListTodo.h"
#include "Log.h"

#include <wx/dcmemory.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/tokenzr.h>

#include <climits>
#include <cstdlib>
#include <memory>

namespace
{
const wchar_t* W(const wxString& text)
{
    return text.wc_str();
}

// What a bang command becomes: the script function and how its arguments
// are formed from the command's second word.
enum eArgument
{
    ARG_NONE,     // no arguments
    ARG_FIXED,    // the fixed text
    ARG_SIGNED,   // the fixed sign followed by the second word, else the sign and "1"
    ARG_OPTIONAL, // the second word when there is one
};

struct BangCommand
{
    const wchar_t* command;
    const wchar_t* function;
    eArgument argument;
    const wchar_t* text;
};

const BangCommand c_BangCommands[] = {
    {L"!VantorelleShowNext", L"Global_ShowMonth", ARG_SIGNED, L"+"},
    {L"!VantorelleShowPrev", L"Global_ShowMonth", ARG_SIGNED, L"-"},
    {L"!VantorelleShow", L"Global_ShowWindow", ARG_NONE, L""},
    {L"!VantorelleHide", L"Global_HideWindow", ARG_NONE, L""},
    {L"!VantorelleToggle", L"Global_ToggleWindow", ARG_NONE, L""},
    {L"!VantorelleShowMonth", L"Global_ShowMonth", ARG_OPTIONAL, L""},
    {L"!VantorelleShowCurrent", L"Global_ShowMonth", ARG_FIXED, L"0"},
    {L"!VantorelleShowTodo", L"Global_ShowWindow", ARG_FIXED, L"Todo List"},
    {L"!VantorelleHideTodo", L"Global_HideWindow", ARG_FIXED, L"Todo List"},
    {L"!VantorelleToggleTodo", L"Global_ToggleWindow", ARG_FIXED, L"Todo List"},
    {L"!VantorelleShowEventList", L"Global_ShowWindow", ARG_FIXED, L"Event List"},
    {L"!VantorelleHideEventList", L"Global_HideWindow", ARG_FIXED, L"Event List"},
    {L"!VantorelleToggleEventList", L"Global_ToggleWindow", ARG_FIXED, L"Event List"},
    {L"!VantorelleShowCalendar", L"Global_ShowWindow", ARG_FIXED, L"Calendar"},
    {L"!VantorelleHideCalendar", L"Global_HideWindow", ARG_FIXED, L"Calendar"},
    {L"!VantorelleToggleCalendar", L"Global_ToggleWindow", ARG_FIXED, L"Calendar"},
    {L"!VantorelleAbout", L"Global_ShowAboutDialog", ARG_NONE, L""},
    {L"!VantorelleEditTodo", L"Global_ShowTodoDialog", ARG_NONE, L""},
    {L"!VantorelleAddEvent", L"Global_ShowEventDialog", ARG_NONE, L""},
};

// A name given by the skin, relative to its folder, that stays inside the
// folder: not absolute, and no ".." that climbs above the folder.
bool StaysInFolder(const wxString& name)
{
    if (name.StartsWith("/"))
        return false;
    int depth = 0;
    wxStringTokenizer parts(name, "/", wxTOKEN_STRTOK);
    while (parts.HasMoreTokens())
    {
        const wxString part = parts.GetNextToken();
        if (part == "..")
        {
            if (--depth < 0)
                return false;
        }
        else if (part != ".")
            ++depth;
    }
    return true;
}

// A file that exists must also stay inside the folder once symbolic links
// are followed.
bool ResolvesInFolder(const wxString& folder, const wxString& name)
{
    const wxString path = folder + "/" + name;
    if (!wxFileName::Exists(path))
        return true;
    std::unique_ptr<char, decltype(&std::free)> realFolder(realpath(folder.fn_str(), nullptr), &std::free);
    std::unique_ptr<char, decltype(&std::free)> realFile(realpath(path.fn_str(), nullptr), &std::free);
    if (!realFolder || !realFile)
        return false;
    wxString base = wxString(realFolder.get(), wxConvFile);
    if (!base.EndsWith("/"))
        base += "/";
    return wxString(realFile.get(), wxConvFile).StartsWith(base);
}

// The bubble outline: a rounded body and the tail at its bottom left.
void DrawBubble(wxDC& dc, int shiftX, int shiftY, bool body)
{
    if (body)
        dc.DrawRoundedRectangle(0, 0, 50, 30, 10);
    const wxPoint tail[] = {wxPoint(10 + shiftX, 29 + shiftY), wxPoint(10 + shiftX, 39 + shiftY),
                            wxPoint(20 + shiftX, 29 + shiftY)};
    dc.DrawPolygon(3, tail);
}

// A program bitmap (32 bits, premultiplied) of a straight-alpha image.
wxBitmap* ToProgramBitmap(const wxImage& image)
{
    wxBitmap* bitmap = new wxBitmap(image, 32);
    CImageTools::PreMultiplyAlpha(*bitmap);
    return bitmap;
}
} // namespace

eAlign CSkinIni::ConvertAlign(int code)
{
    switch (code)
    {
    case 1:
        return ALIGN_TOP_RIGHT;
    case 2:
        return ALIGN_TOP_CENTER;
    case 16:
        return ALIGN_CENTER_LEFT;
    case 17:
        return ALIGN_CENTER_RIGHT;
    case 18:
        return ALIGN_CENTER;
    case 32:
        return ALIGN_BOTTOM_LEFT;
    case 33:
        return ALIGN_BOTTOM_RIGHT;
    case 34:
        return ALIGN_BOTTOM_CENTER;
    default:
        return ALIGN_TOP_LEFT;
    }
}

wxColour CSkinIni::ParseColor(const wxString& text)
{
    // One hexadecimal number as the C library reads it (leading blanks and
    // "0x" allowed), in blue-green-red order from the lowest byte.
    const wxScopedCharBuffer ascii = text.ToAscii();
    const unsigned long long value = std::strtoull(ascii.data(), nullptr, 16);
    return wxColour(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF, 255);
}

wxString CSkinIni::ParseColorString(const wxString& text)
{
    return CUtil::CreateColor(ParseColor(text));
}

wxString CSkinIni::Decimal(int value)
{
    return wxString::Format("%i", value);
}

std::vector<int> CSkinIni::ParseNumberList(const wxString& text, size_t count)
{
    std::vector<int> numbers;
    const wxArrayInt parsed = CUtil::ParseInts(text, ',');
    for (size_t i = 0; i < parsed.size() && i < count; ++i)
        numbers.push_back(parsed[i]);
    numbers.resize(count, 0);
    return numbers;
}

bool CSkinIni::LoadImage(const wxString& fileName, int imageCount, int separation, const wxString& id)
{
    wxString name = fileName;
    name.Trim(true);
    if (name.empty())
        return false;

    // Skins are shared as files: what one names must stay in its folder.
    const wxString folder = wxFileName(m_SkinFile).GetPath(wxPATH_GET_VOLUME);
    if (!StaysInFolder(name) || !ResolvesInFolder(folder, name))
    {
        CLog::WarningArgs(L"The image \"%s\" lies outside the skin's folder.", W(name));
        return false;
    }

    const wxString location = CUtil::EncodePath(folder) + "/" + CUtil::EncodePath(name);
    CElementBitmap* element;
    if (imageCount == 10)
    {
        CElementBitmapFont* font = new CElementBitmapFont(id);
        font->Set("file", location);
        font->SetAlphabet("0123456789");
        font->Set("separation", wxString::Format("%i", separation));
        element = font;
    }
    else
    {
        element = new CElementBitmap(id);
        element->Set("file", location);
        element->Set("frames", wxString::Format("%i", imageCount));
        element->SetIgnoreFirstFrame(imageCount == 32);
    }
    AddElement(element, false);
    return true;
}

bool CSkinIni::LoadFont(const wxString& fontText, const wxString& id)
{
    // Height, width, escapement, orientation, weight, italic, underline and
    // six more that are not used. Numbers the text lacks keep the font
    // element's defaults.
    int values[13] = {0};
    const wxScopedCharBuffer text = fontText.ToAscii();
    const int count = sscanf(text.data(), "%i/%i/%i/%i/%i/%i/%i/%i/%i/%i/%i/%i/%i", &values[0], &values[1],
                             &values[2], &values[3], &values[4], &values[5], &values[6], &values[7], &values[8],
                             &values[9], &values[10], &values[11], &values[12]);

    const int slash = fontText.Find('/', true);
    if (slash == wxNOT_FOUND)
        return false;

    CElementFont* element = new CElementFont(id);
    if (count >= 1)
    {
        // Negative heights are pixels at 96 dots per inch.
        long long height = values[0];
        if (height < 0)
            height = (-height * 72) / 96;
        CConfig* config = GetCoreConfig();
        const int scale = config ? config->m_FontScale.Get(m_Name, wxEmptyString) : 100;
        const long long size = height * scale / 100;
        element->Set("size", wxString::Format("%lli", std::max(0LL, std::min<long long>(size, INT_MAX))));
    }
    if (count >= 5)
    {
        const int weight = values[4];
        element->Set("weight", weight <= 399 ? "300" : (weight <= 500 ? "400" : "700"));
    }
    if (count >= 6)
        element->Set("style", values[5] == 1 ? "93" : "90");
    if (count >= 7)
        element->Set("underlined", values[6] == 1 ? "1" : "0");
    element->Set("face", fontText.Mid(slash + 1));
    AddElement(element, false);
    return true;
}

void CSkinIni::CreateTooltipBackground(const wxString& id, const wxColour& colour)
{
    const wxColour opaque(colour.Red(), colour.Green(), colour.Blue());

    // Both are drawn on cleared bitmaps so that outside the bubble the
    // picture is black and the mask (and with it the alpha) is 0.
    wxBitmap picture(50, 40, 24);
    {
        wxMemoryDC dc(picture);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        dc.SetBrush(wxBrush(opaque));
        dc.SetPen(wxPen(*wxBLACK, 1));
        DrawBubble(dc, 0, 0, true);
        // The tail once more in the fill colour, one pixel right and two
        // up, hides the black line where the tail meets the body.
        dc.SetPen(wxPen(opaque, 1));
        DrawBubble(dc, 1, -2, false);
    }
    wxBitmap mask(50, 40, 24);
    {
        wxMemoryDC dc(mask);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.SetPen(*wxWHITE_PEN);
        DrawBubble(dc, 0, 0, true);
    }

    wxImage image = picture.ConvertToImage();
    const wxImage maskImage = mask.ConvertToImage();
    if (!image.IsOk() || !maskImage.IsOk())
        return;
    image.SetAlpha();
    unsigned char* alpha = image.GetAlpha();
    const unsigned char* maskData = maskImage.GetData();
    for (int i = 0; i < 50 * 40; ++i)
        alpha[i] = maskData[i * 3];

    // Frames 1 to 4: the tail bottom left, bottom right, top left, top right.
    std::unique_ptr<wxImage> right(CImageTools::Mirror(true, image));
    std::unique_ptr<wxImage> top(CImageTools::Mirror(false, image));
    std::unique_ptr<wxImage> topRight(CImageTools::Mirror(false, *right));

    CElementBitmap* element = new CElementBitmap(id);
    element->SetBitmap(ToProgramBitmap(image), 1);
    element->SetBitmap(ToProgramBitmap(*right), 2);
    element->SetBitmap(ToProgramBitmap(*top), 3);
    element->SetBitmap(ToProgramBitmap(*topRight), 4);
    AddElement(element, false);
}

void CSkinIni::SetTodoHeader(CItemListTodo* todoList)
{
    if (!todoList)
        return;
    if (m_ListHeader)
    {
        AppearanceItem* header = new AppearanceItem();
        header->priority = 0;
        header->element = m_ListHeader->element;
        header->align = m_ListHeader->align;
        header->color = m_ListHeader->color;
        if (m_ListHeader->padding.size() >= 4)
        {
            header->padding.assign(4, 0);
            header->padding[3] = m_ListHeader->padding[3];
        }
        todoList->GetGroupAppearances().AddAppearanceItem(1, header);
    }
    if (m_ListHeaderRow)
        todoList->SetGroupItem(1, static_cast<CItemGroupItem*>(m_ListHeaderRow->Duplicate()));
}

Action* CSkinIni::CreateAction(const wxString& command)
{
    wxArrayString words = wxStringTokenize(command + " ", " ", wxTOKEN_STRTOK);
    Action* action = new Action();
    if (words.empty())
        return action;

    const wxString second = words.size() > 1 ? words[1] : wxString();
    for (const BangCommand& bang : c_BangCommands)
    {
        if (!words[0].IsSameAs(bang.command, false))
            continue;
        action->m_Name = bang.function;
        switch (bang.argument)
        {
        case ARG_NONE:
            break;
        case ARG_FIXED:
            action->m_Arguments.Add(bang.text);
            break;
        case ARG_SIGNED:
            action->m_Arguments.Add(wxString(bang.text) + (second.empty() ? wxString("1") : second));
            break;
        case ARG_OPTIONAL:
            if (!second.empty())
                action->m_Arguments.Add(second);
            break;
        }
        return action;
    }
    delete action;
    CLog::WarningArgs(L"Unable to parse command \"%s\".", W(command));
    return nullptr;
}

int CSkinIni::ReadInteger(wxFileConfig& config, const wxString& key, int fallback)
{
    wxString text;
    if (!config.Read(key, &text))
        return fallback;
    long value = 0;
    if (!text.Trim(true).Trim(false).ToLong(&value, 10) || value < INT_MIN || value > INT_MAX)
    {
        CLog::WarningArgs(L"The value \"%s\" of the key \"%s\" is not a number; %i is used instead.", W(text),
                          W(key), fallback);
        return fallback;
    }
    return static_cast<int>(value);
}

wxString CSkinIni::ReadString(wxFileConfig& config, const wxString& key)
{
    wxString text;
    config.Read(key, &text, wxString());
    return text;
}
