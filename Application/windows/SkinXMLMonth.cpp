/*
 * Turns the month and year tags of a skin into items. Both readers build the item first and let
 * one shared helper set the common attributes and report whether an element was given. The
 * remaining attributes are read before that answer is used, and an item without an element is
 * logged by its id, deleted and reported as null.
 */
#include "SkinXMLMonth.h"

#include "ItemMonth.h"
#include "ItemYear.h"
#include "Log.h"
#include "SkinXML.h"
#include "SkinXMLItems.h"
#include "WindowContainer.h"

namespace
{
// The attributes both tags share, into the item's appearance; false when
// the item has no element.
bool ReadAppearance(CSkinXML* reader, wxXmlNode* node, CItem* item, AppearanceItem& appearance)
{
    CSkinXMLItems::ParseCommonProperties(reader, node, item);
    item->Set("element", reader->GetPropertyValue(node, "element", wxEmptyString, false));
    item->Set("color", reader->GetPropertyValue(node, "color", "255,255,255,255", false));
    item->Set("showmonth", reader->GetPropertyValue(node, "showmonth", "0", false));
    item->Set("align", reader->GetPropertyValue(node, "align", "BOTTOM-RIGHT", false));
    // The appearance is the item's own, so this test has to come after "element" was set.
    return !appearance.element.empty();
}
} // namespace

CItem* CSkinXMLMonth::ReadMonth(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node)
{
    CItemMonth* month = new CItemMonth(reader, window);
    const bool usable = ReadAppearance(reader, node, month, month->GetAppearance());
    // The lowest bit of the number is the flag: 2 is off, 3 on.
    long abbreviate = 0;
    // The whole text must be a number here: "3x" fails and counts as 0, so the flag is off.
    if (!reader->GetPropertyValue(node, "abbreviate", "0", true).ToLong(&abbreviate))
        abbreviate = 0;
    month->Set("abbreviate", (abbreviate & 1) ? "1" : "0");
    reader->ParseFontEffect(node, &month->GetAppearance(), wxEmptyString);
    if (usable)
        return month;
    // The id is read from the item, so the warning must come before the delete.
    CLog::WarningArgs(L"The month with id \"%s\" doesn't have an element.", month->GetID().wc_str());
    delete month;
    return nullptr;
}

CItem* CSkinXMLMonth::ReadYear(CSkinXML* reader, CWindowContainer* window, wxXmlNode* node)
{
    CItemYear* year = new CItemYear(reader, window);
    const bool usable = ReadAppearance(reader, node, year, year->GetAppearance());
    reader->ParseFontEffect(node, &year->GetAppearance(), wxEmptyString);
    if (usable)
        return year;
    CLog::WarningArgs(L"The year with id \"%s\" doesn't have an element.", year->GetID().wc_str());
    delete year;
    return nullptr;
}
