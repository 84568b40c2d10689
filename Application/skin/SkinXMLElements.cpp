// The XML reader's elements, colours, appearance records and categories.
#include "SkinXML.h"

#include "CategoryManager.h"
#include "Color.h"
#include "Config.h"
#include "CoreServices.h"
#include "ElementBitmap.h"
#include "ElementBitmapFont.h"
#include "ElementFont.h"
#include "ElementGradient.h"
#include "ElementSolid.h"
#include "Log.h"
#include "MathParser.h"
#include "Util.h"

#include <wx/filename.h>

#include <algorithm>

namespace
{
// The pointer belongs to the string passed in, so use it only while that string lives and stays
// unchanged. It is meant for the %s arguments of CLog's wide format strings.
const wchar_t* W(const wxString& text)
{
    return text.wc_str();
}

// The number at the start of the text (base 10, the rest ignored); the
// preset when the text does not start with one.
long LeadingLong(const wxString& text, long preset)
{
    long value = preset;
    // The result is deliberately not checked: ToLong also reports failure when other text follows
    // the number. Starting value at the preset covers text from which nothing is stored.
    text.ToLong(&value);
    return value;
}

// The same for a decimal number, with "." as the decimal point.
double LeadingDouble(const wxString& text)
{
    double value = 0;
    text.ToCDouble(&value);
    return value;
}

// Cut to count numbers, or padded with 0.
wxArrayInt Fit(wxArrayInt numbers, size_t count)
{
    // Callers index the result at fixed positions without checking its length, so this step must
    // come first. With a count of 2, "5" becomes {5, 0} and "1,2,3" becomes {1, 2}.
    numbers.resize(count, 0);
    return numbers;
}

// Returns null when the category services are absent or have no manager, so callers must test the
// result.
CCategoryManager* GetCategoryStore()
{
    ICategoryServices* services = GetCategoryServices();
    return services ? services->GetCategoryManager() : nullptr;
}

// names and values are parallel arrays paired by position, and count must not exceed the length of
// either. Case is ignored, the first match wins, and an unknown keyword gives otherwise instead of
// an error.
int KeywordValue(const wxString& keyword, const wchar_t* const* names, const int* values, size_t count,
                 int otherwise)
{
    for (size_t i = 0; i < count; ++i)
        if (keyword.IsSameAs(names[i], false))
            return values[i];
    return otherwise;
}
} // namespace

// ---- elements ----

void CSkinXML::ReadImageFilter(CElementBitmap* element, wxXmlNode* node)
{
    // Opacity has a preset, so it is normally set even when the skin leaves it out. Text that does
    // not start with a number counts as 0, not as the preset 100.
    const wxString opacity = GetPropertyValue(node, "opacity", "100", true);
    if (!opacity.empty())
        element->Set("opacity", wxString::Format("%li", LeadingLong(opacity, 0)));
    // These have no preset: a filter the skin omits is never set and the element keeps its own
    // starting value. A given one is evaluated by CMathParser, unlike opacity, which is read as a
    // plain whole number.
    for (const char* filter : {"hue", "saturation", "value", "brightness", "contrast"})
    {
        const wxString text = GetPropertyValue(node, filter, wxEmptyString, false);
        if (!text.empty())
            element->Set(filter, CUtil::FromDouble(CMathParser::EvaluateDouble(text)));
    }
}

// Turns each element node into an object by its tag and hands it to AddElement, then lets the base
// class run its own pass. Unknown tags are passed over silently, and the result is true whatever
// was found.
bool CSkinXML::ReadElements()
{
    for (wxXmlNode* node : m_ElementNodes)
    {
        if (node->GetType() != wxXML_ELEMENT_NODE)
            continue;
        const wxString id = GetPropertyValue(node, "id", wxEmptyString, false);
        const wxString tag = node->GetName();
        // Stays null for a tag that no branch below knows, which is what the test before
        // AddElement relies on.
        CElement* element = nullptr;
        if (tag.IsSameAs("bitmap", false) || tag.IsSameAs("bitmapfont", false))
        {
            // A bitmap font is also a CElementBitmap, so both tags share the file, frames and
            // image filter code and differ only in the part between.
            const bool font = tag.IsSameAs("bitmapfont", false);
            CElementBitmap* bitmap = font ? new CElementBitmapFont(id) : new CElementBitmap(id);
            bitmap->Set("file", GetFullPath(GetPropertyValue(node, "file", wxEmptyString, false)));
            // A frame count that is given never goes below 1: "0", "-3" and "abc" all end up as 1.
            // Without the attribute nothing is set.
            const wxString frames = GetPropertyValue(node, "frames", wxEmptyString, false);
            if (!frames.empty())
                bitmap->Set("frames", wxString::Format("%li", std::max(1L, LeadingLong(frames, 0))));
            if (font)
            {
                // The cast is valid because font also decided which class was constructed above.
                CElementBitmapFont* bitmapFont = static_cast<CElementBitmapFont*>(bitmap);
                bitmapFont->Set(
                    "separation",
                    wxString::Format("%li", LeadingLong(GetPropertyValue(node, "separation", "0", true), 0)));
                const wxString alphabet = GetPropertyValue(node, "alphabet", wxEmptyString, false);
                if (!alphabet.empty())
                    bitmapFont->SetAlphabet(alphabet);
            }
            else
            {
                // Only the exact text "1" turns this on; "true" or "01" leaves it off.
                bitmap->SetIgnoreFirstFrame(GetPropertyValue(node, "ignorefirstframe", "0", false) == "1");
                const wxString rotate = GetPropertyValue(node, "rotate", wxEmptyString, false);
                if (!rotate.empty())
                    bitmap->Set("rotate", CUtil::FromDouble(LeadingDouble(rotate)));
            }
            ReadImageFilter(bitmap, node);
            element = bitmap;
        }
        else if (tag.IsSameAs("font", false))
        {
            // Each name pairs with the number at the same position in the array after it, so
            // extend both together and adjust the count passed to KeywordValue. DEFAULT is not
            // listed: like any unknown word it falls through to 70.
            static const wchar_t* const families[] = {L"DECORATIVE", L"ROMAN",  L"SCRIPT",
                                                      L"SWISS",      L"MODERN", L"TELETYPE"};
            static const int familyValues[] = {71, 72, 73, 74, 75, 76};
            // The values follow the order of the names, not numeric order: SLANT is 94 and ITALIC
            // is 93. NORMAL falls through to 90.
            static const wchar_t* const styles[] = {L"SLANT", L"ITALIC"};
            static const int styleValues[] = {94, 93};
            static const wchar_t* const weights[] = {L"LIGHT", L"BOLD"};
            static const int weightValues[] = {300, 700};

            const long size = LeadingLong(GetPropertyValue(node, "size", "10", true), 0);
            const int family = KeywordValue(GetPropertyValue(node, "family", "DEFAULT", false), families,
                                            familyValues, 6, 70);
            const int style =
                KeywordValue(GetPropertyValue(node, "style", "NORMAL", false), styles, styleValues, 2, 90);
            const int weight = KeywordValue(GetPropertyValue(node, "weight", "NORMAL", false), weights,
                                            weightValues, 2, 400);
            const wxString line = GetPropertyValue(node, "line", "NOLINE", false);
            const long uppercase = LeadingLong(GetPropertyValue(node, "uppercase", "0", true), 0);
            const wxString face = GetPropertyValue(node, "facename", wxEmptyString, false);

            // Skin sizes are in units of 1.5 points at the user's font scale.
            CConfig* config = GetCoreConfig();
            // The scale is a percentage stored under the skin's name; without a configuration, 100
            // leaves sizes unscaled.
            const int scale = config ? config->m_FontScale.Get(m_Name, wxEmptyString) : 100;
            // The fraction is dropped twice, once after scaling and once after the factor 1.5, so
            // merging the steps would change sizes. Size 11 at scale 125 gives 1375 / 100 = 13,
            // then 19.5, hence 19; a single step would give 20.
            const int points = static_cast<int>(static_cast<int>(size * scale / 100) * 1.5);

            CElementFont* fontElement = new CElementFont(id);
            fontElement->Set("size", wxString::Format("%i", points));
            fontElement->Set("family", wxString::Format("%i", family));
            fontElement->Set("style", wxString::Format("%i", style));
            fontElement->Set("weight", wxString::Format("%i", weight));
            // Both flags come from the one "line" attribute, so a font is struck through or
            // underlined, never both.
            fontElement->Set("strikethrough", line.IsSameAs("STRIKETHROUGH", false) ? "1" : "0");
            fontElement->Set("underlined", line.IsSameAs("UNDERLINE", false) ? "1" : "0");
            fontElement->Set("uppercase", wxString::Format("%li", uppercase));
            fontElement->Set("face", face);
            element = fontElement;
        }
        else if (tag.IsSameAs("solid", false))
        {
            CElementSolid* solid = new CElementSolid(id);
            // The numbers go to the setter as parsed, without being cut or padded by Fit.
            solid->SetColor(CUtil::ParseInts(GetPropertyValue(node, "color", "255,255,255,255", false), ','));
            element = solid;
        }
        else if (tag.IsSameAs("gradient", false))
        {
            CElementGradient* gradient = new CElementGradient(id);
            gradient->SetColor1(CUtil::ParseInts(GetPropertyValue(node, "color1", "0,0,0,255", false), ','));
            gradient->SetColor2(
                CUtil::ParseInts(GetPropertyValue(node, "color2", "255,255,255,255", false), ','));
            gradient->SetDirection(GetPropertyValue(node, "direction", "HORIZONTAL", false));
            element = gradient;
        }
        if (element)
            AddElement(element, false);
    }
    // Runs after the skin's own elements have been added. Its result is not used.
    CSkin::ReadElements();
    return true;
}

// Builds one CColor per color node and passes it to AddColor. Other tags are skipped, and the
// result is true even when there are no colours.
bool CSkinXML::ReadColors()
{
    for (wxXmlNode* node : m_ColorNodes)
    {
        if (node->GetType() != wxXML_ELEMENT_NODE)
            continue;
        const wxString id = GetPropertyValue(node, "id", wxEmptyString, false);
        if (!node->GetName().IsSameAs("color", false))
            continue;
        CColor* color = new CColor(id);
        // Each Set recomputes the effective colour.
        const wxString rgba = GetPropertyValue(node, "rgba", wxEmptyString, false);
        if (!rgba.empty())
            color->Set("color", rgba);
        // Filters come after the base colour and are evaluated as for bitmaps. One that is absent
        // is not set, so it costs no recomputation.
        for (const char* filter : {"hue", "saturation", "value", "brightness", "contrast"})
        {
            const wxString text = GetPropertyValue(node, filter, wxEmptyString, false);
            if (!text.empty())
                color->Set(filter, CUtil::FromDouble(CMathParser::EvaluateDouble(text)));
        }
        AddColor(color);
    }
    return true;
}

// ---- appearance records ----

void CSkinXML::ParseFontEffect(wxXmlNode* node, AppearanceItem* item, const wxString& category)
{
    // The effect must be parsed before the offset, because the default offset depends on it.
    item->effect = CUtil::ParseEffect(GetCategoryPropertyValue(node, "effect", "NORMAL", false, category));
    item->effectcolor = GetCategoryPropertyValue(node, "effectcolor", "0,0,0,255", false, category);
    const wxString offset = GetCategoryPropertyValue(node, "effectoffset", wxEmptyString, false, category);
    if (!offset.empty())
    {
        // An explicit offset wins whatever the effect is, and "3" means (3, 0). Without one, a
        // shadow is moved by (1, 1), as it would otherwise lie exactly under the text, and other
        // effects stay at (0, 0).
        const wxArrayInt numbers = Fit(CUtil::ParseInts(offset, ','), 2);
        item->effectoffset = wxPoint(numbers[0], numbers[1]);
    }
    else
        item->effectoffset = item->effect == EFFECT_SHADOW ? wxPoint(1, 1) : wxPoint(0, 0);
    item->effectblur = LeadingLong(GetCategoryPropertyValue(node, "effectblur", "0", false, category), 0);
}

// Reads the appearance children of a node into newly allocated records, which the caller must pass
// on or delete. Every property is looked up with the category, so one template node can give
// different records for different categories. A null parent gives an empty array.
CAppearanceItemArray CSkinXML::ParseAppearance(wxXmlNode* parent, const wxString& category,
                                               const wxString& windowDefault, bool keepWithoutElement)
{
    CAppearanceItemArray records;
    if (!parent)
        return records;
    for (wxXmlNode* node = parent->GetChildren(); node; node = node->GetNext())
    {
        if (node->GetType() != wxXML_ELEMENT_NODE || !node->GetName().IsSameAs("appearance", false))
            continue;
        // The preset applies to a missing attribute only. One whose text does not start with a
        // number becomes 0, even for target, whose preset is -1.
        auto number = [&](const char* name, const char* preset) {
            return static_cast<int>(
                LeadingLong(GetCategoryPropertyValue(node, name, preset, true, category), 0));
        };
        auto text = [&](const char* name, const wxString& preset)
        { return GetCategoryPropertyValue(node, name, preset, false, category); };

        AppearanceItem* item = new AppearanceItem;
        item->target = number("target", "-1");
        item->window = text("window", windowDefault);
        item->priority = number("priority", "0");
        item->visible = number("visible", "1");
        item->showalways = number("showalways", "0");
        item->ignoredefault = number("ignoredefault", "0");
        item->element = text("element", wxEmptyString);
        item->align = CUtil::ParseAlign(text("align", "CENTER"));
        item->color = text("color", "255,255,255,255");
        item->linkcolor = text("linkcolor", "200,200,255,255");
        // Padding, offset and margins get a fixed length here, so a short list such as "5" is
        // stored as {5, 0, 0, 0}.
        item->padding = Fit(CUtil::ParseInts(text("padding", "0,0,0,0"), ','), 4);
        item->layer = number("layer", "0");
        item->offset = Fit(CUtil::ParseInts(text("offset", "0,0"), ','), 2);
        item->indent = number("indent", "0");
        item->scaling = CUtil::ParseScaling(text("scaling", "NONE"));
        item->margins = Fit(CUtil::ParseInts(text("margins", "0,0,0,0"), ','), 4);
        ParseFontEffect(node, item, category);

        // A record without an element is normally dropped with a warning. Templates ask to keep
        // theirs, since the element may depend on the category and the record still carries
        // colours and other settings.
        if (item->element.empty() && !keepWithoutElement)
        {
            CLog::WarningArgs(L"The appearance node for \"%s\" (%s) doesn't have any element.",
                              W(parent->GetName()), W(category));
            delete item;
            continue;
        }
        records.push_back(item);
    }
    return records;
}

// ---- categories ----

void CSkinXML::ReadCategories(bool templatesOnly)
{
    // The store may be null. Plain category nodes are still read then, but template settings are
    // discarded and no records are made for custom categories.
    CCategoryManager* store = GetCategoryStore();
    for (wxXmlNode* node : m_CategoryNodes)
    {
        if (node->GetType() != wxXML_ELEMENT_NODE)
            continue;
        if (node->GetName().IsSameAs("category", false))
        {
            // With templatesOnly just the setting declarations are collected; no appearance
            // records are built.
            if (templatesOnly)
                continue;
            const wxString id = GetPropertyValue(node, "id", wxEmptyString, false);
            const CAppearanceItemArray records = ParseAppearance(node, wxEmptyString, wxEmptyString, false);
            if (!records.empty())
                m_CategoryAppearances.AddAppearanceItems(id, records);
            continue;
        }
        if (!node->GetName().IsSameAs("template", false))
            continue;

        // Settings registered earlier under this skin's name are dropped first, so reading the
        // skin again does not pile them up.
        if (store)
            store->ClearCategorySettings(m_Name);
        for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
        {
            if (child->GetType() != wxXML_ELEMENT_NODE || !child->GetName().IsSameAs("setting", false))
                continue;
            const wxString name = GetPropertyValue(child, "name", wxEmptyString, false);
            // Tested before the allocation, so a nameless setting can be skipped with nothing to
            // free.
            if (name.empty())
                continue;
            CustomCategorySetting* setting = new CustomCategorySetting;
            setting->name = name;
            setting->type = GetPropertyValue(child, "type", "text", false);
            setting->defaultValue = GetPropertyValue(child, "default", wxEmptyString, false);
            setting->values = GetPropertyValue(child, "values", wxEmptyString, false);
            setting->description = GetPropertyValue(child, "description", wxEmptyString, false);
            setting->path = GetPropertyValue(child, "path", wxEmptyString, false);
            CUtil::AddPathSeparator(setting->path);
            // The store takes the setting over; without a store nobody else would free it.
            if (store)
                store->AddCategorySetting(m_Name, setting);
            else
                delete setting;
        }
        // The settings must all be registered before this point, because the records below are
        // parsed with each category's values for them.
        if (templatesOnly || !store)
            continue;

        const wxArrayString categories = store->GetCustomCategories(m_Name);
        for (const wxString& category : categories)
        {
            // The same template node is parsed once for every custom category of this skin,
            // keeping records without an element.
            const CAppearanceItemArray records = ParseAppearance(node, category, wxEmptyString, true);
            for (const AppearanceItem* record : records)
            {
                // Only an element name that CheckElement does not accept goes on; it is then taken
                // as the name of an icon file, and a bitmap element is made for it.
                if (record->element.empty() || CheckElement(record->element))
                    continue;
                wxString location;
                // The icon lies inside the skin's archive, so its location is a wxFileSystem one:
                // "file:", the encoded archive path, then the element text, which already starts
                // with "#zip:". It is no file on disk, so no existence test is made.
                if (record->element.StartsWith("#zip:"))
                    location = "file:" + CUtil::EncodePath(m_SkinFile) + record->element;
                else
                {
                    // The skin's own folder comes first, then the user's icon folder. For
                    // "work.png" the second location is used without checking that the file exists
                    // there.
                    location = GetSkinFolder() + record->element;
                    if (!wxFileName::FileExists(location))
                    {
                        CConfig* config = GetCoreConfig();
                        wxString folder = config ? config->m_CustomCategoryIconPath.m_Value : wxString();
                        CUtil::AddPathSeparator(folder);
                        location = folder + record->element;
                    }
                }
                // The element's id is the record's element text itself, so the record finds its
                // icon by that name without being changed.
                CElementBitmap* icon = new CElementBitmap(record->element);
                icon->Set("file", location);
                AddElement(icon, false);
            }
            // Custom categories overwrite their records, whereas the category nodes above add to
            // theirs. A category with no records is left untouched.
            if (!records.empty())
                m_CategoryAppearances.OverwriteAppearanceItems(category, records);
        }
    }
}
