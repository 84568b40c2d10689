// The attributes every item tag shares, and those of the image, text and
// clock tags. Absent attributes take their defaults; no value stops the
// reader: unknown keywords fall back with their own warning, numbers fall
// back as the tables of each reader say, wrong-length lists are reported
// and ignored.

#include "SkinXMLItems.h"

#include "ItemButton.h"
#include "ItemImage.h"
#include "ItemText.h"
#include "ItemTime.h"
#include "Log.h"
#include "SkinXML.h"

#include <wx/translation.h>

namespace
{
// The reader's value forms.
class CAttributes
{
public:
    // Both pointers are borrowed. Each parser below makes its own instance on the stack and uses
    // it only while the node is being read.
    CAttributes(CSkinXML* reader, wxXmlNode* node) : m_Reader(reader), m_Node(node) {}

    // Variables and one conditional replaced, not evaluated.
    wxString Text(const char* name, const wxString& preset) const
    {
        return m_Reader->GetPropertyValue(m_Node, name, preset, false);
    }
    // As the skin wrote it.
    wxString Raw(const char* name, const wxString& preset) const { return m_Node->GetAttribute(name, preset); }
    // Evaluated, then read as a whole number; the fallback when it is none.
    long Number(const char* name, const wxString& preset, long fallback) const
    {
        return Whole(m_Reader->GetPropertyValue(m_Node, name, preset, true), fallback);
    }
    // The text form read as a whole number, without arithmetic.
    long PlainNumber(const char* name, const wxString& preset, long fallback) const
    {
        // Since nothing is calculated, "2+3" is not a whole number here and gives the fallback,
        // whereas Number has the reader evaluate it first.
        return Whole(Text(name, preset), fallback);
    }
    // The length is left as the skin gave it, so a caller that needs four values has to check the
    // size itself.
    std::vector<int> List(const char* name, const wxString& preset) const
    {
        return m_Reader->GetPropertyValueArray(m_Node, name, preset);
    }
    eAlign Align(const char* name, const wxString& preset) const { return CUtil::ParseAlign(Text(name, preset)); }
    eScaling Scaling(const char* name, const wxString& preset) const
    {
        return CUtil::ParseScaling(Text(name, preset));
    }

private:
    // The entire text has to convert: "12px" or a number too large for a long gives the fallback.
    // The preset covers a different case, the absent attribute, so the two may differ.
    static long Whole(const wxString& text, long fallback)
    {
        long value = 0;
        return text.ToLong(&value, 10) ? value : fallback;
    }

    CSkinXML* m_Reader;
    wxXmlNode* m_Node;
};

const wchar_t* W(const wxString& text)
{
    return static_cast<const wchar_t*>(text.wc_str());
}
} // namespace

void CSkinXMLItems::ParseCommonProperties(CSkinXML* reader, wxXmlNode* node, CItem* item)
{
    const CAttributes attributes(reader, node);
    // The id is set before anything else because the warnings here and in the parsers that call
    // this method name the item by it.
    item->SetID(attributes.Text("id", wxEmptyString));

    // An x1 that names an empty variable selects the position-and-size form.
    if (!attributes.Text("x1", wxEmptyString).empty())
    {
        // The order must follow the coordinate constants, since entry i is stored at COORD_X1 + i:
        // "x1" goes to offset 0 and "y2" to offset 3.
        static const char* const corners[] = {"x1", "y1", "x2", "y2"};
        for (int i = 0; i < 4; i++)
            item->SetCoordinate(CItem::COORD_X1 + i, attributes.Text(corners[i], wxEmptyString),
                                attributes.Raw(corners[i], wxEmptyString));
        item->SetOrigin1(attributes.Align("origin1", "TOP-LEFT"));
        item->SetOrigin2(attributes.Align("origin2", "TOP-LEFT"));
    }
    else
    {
        // Each coordinate is handed over twice, once with variables replaced and once as written
        // in the skin. Position defaults to "0" but width and height to empty text, so a missing
        // size stays distinct from a written 0.
        item->SetCoordinate(CItem::COORD_X1, attributes.Text("x", "0"), attributes.Raw("x", "0"));
        item->SetCoordinate(CItem::COORD_Y1, attributes.Text("y", "0"), attributes.Raw("y", "0"));
        item->SetCoordinate(CItem::COORD_W, attributes.Text("w", wxEmptyString), attributes.Raw("w", wxEmptyString));
        item->SetCoordinate(CItem::COORD_H, attributes.Text("h", wxEmptyString), attributes.Raw("h", wxEmptyString));
        // This form has a single origin attribute, so both corners are given the same one.
        const eAlign origin = attributes.Align("origin", "TOP-LEFT");
        item->SetOrigin1(origin);
        item->SetOrigin2(origin);
    }

    // Both an absent value and an unreadable one give 1, so an item is hidden only when the
    // attribute really evaluates to 0.
    item->SetVisible(attributes.Number("visible", "1", 1) != 0);
    item->SetZOrder(static_cast<int>(attributes.Number("zorder", "0", 0)));
    // Exactly four numbers are required. For "1,2,3" the setter is not called and the item keeps
    // the extra area it had before.
    const std::vector<int> extra = attributes.List("extraarea", "0,0,0,0");
    if (extra.size() == 4)
        item->SetExtraArea(extra[0], extra[1], extra[2], extra[3]);
    else
        CLog::WarningArgs(L"Unable to parse the extraarea for the item \"%s\".", W(item->GetID()));
}

// Besides plain images this also fills buttons and the calendar's event box. Everything is applied
// to the item before the result is known, so a caller may ignore a false result and still hold a
// filled item, as ReadButton does.
bool CSkinXMLItems::ParseImage(CSkinXML* reader, CWindowContainer*, wxXmlNode* node, CItemImage* item)
{
    ParseCommonProperties(reader, node, item);
    const CAttributes attributes(reader, node);

    item->SetElement(attributes.Text("element", wxEmptyString));
    item->SetScaling(attributes.Scaling("scaling", "STRETCH"));
    // An absent frame is 0, but a value that is not a whole number becomes 1.
    item->SetFrame(static_cast<int>(attributes.Number("frame", "0", 1)));
    const std::vector<int> margins = attributes.List("margins", "0,0,0,0");
    if (margins.size() == 4)
    {
        wxArrayInt values;
        for (int value : margins)
            values.push_back(value);
        item->SetMargins(values);
    }
    else
        CLog::WarningArgs(L"Unable to parse the margins for the item \"%s\".", W(item->GetID()));
    item->SetTooltip(attributes.Text("tooltip", wxEmptyString));
    // These two flags count as set only at exactly 1. When absent, the minimum is on and the
    // maximum off; an unreadable value falls back to 1 and switches either of them on.
    item->SetMinSizeFromImage(attributes.Number("minsizefromimage", "1", 1) == 1);
    item->SetMaxSizeFromImage(attributes.Number("maxsizefromimage", "0", 1) == 1);
    item->SetAlign(attributes.Align("align", "TOP-LEFT"));
    item->SetAlphaThreshold(static_cast<int>(attributes.PlainNumber("alphathreshold", "0", 0)));

    // The item arrives as a CItemImage pointer, so the cast finds out at run time whether it is a
    // button, which may do without an element.
    return !item->GetElement().empty() || dynamic_cast<CItemButton*>(item) != nullptr;
}

bool CSkinXMLItems::ParseText(CSkinXML* reader, CWindowContainer*, wxXmlNode* node, CItemText* item)
{
    ParseCommonProperties(reader, node, item);
    const CAttributes attributes(reader, node);

    // This is a reference into the item, so the assignments and the font effect below change the
    // item directly and need no storing back.
    AppearanceItem& appearance = item->GetAppearance();
    appearance.element = attributes.Text("element", wxEmptyString);
    appearance.color = attributes.Text("color", "255,255,255,255");
    appearance.linkcolor = attributes.Text("linkcolor", "200,200,200,255");
    appearance.align = attributes.Align("align", "BOTTOM-RIGHT");
    item->Set("text", attributes.Text("text", wxEmptyString));
    // The number is evaluated first and then stored as decimal text, so the item receives a plain
    // number and not the skin's expression.
    item->Set("lines", wxString::Format("%li", attributes.Number("lines", "0", 0)));
    reader->ParseFontEffect(node, &appearance, wxEmptyString);

    // The check comes last, when the item is already filled. On false ReadAccepted deletes the
    // item, so the partly useful contents are not kept.
    if (appearance.element.empty())
    {
        CLog::WarningArgs(L"The text with id \"%s\" doesn't have an element.", W(item->GetID()));
        return false;
    }
    return true;
}

bool CSkinXMLItems::ParseTime(CSkinXML* reader, CWindowContainer*, wxXmlNode* node, CItemTime* item)
{
    ParseCommonProperties(reader, node, item);
    const CAttributes attributes(reader, node);

    const wxString element = attributes.Text("element", wxEmptyString);
    const wxString color = attributes.Text("color", "255,255,255,255");
    const eAlign align = attributes.Align("align", "BOTTOM-RIGHT");
    const wxString format = attributes.Text("format", "%X");
    // The default is the translation of "Local", so its text depends on the language in use; the
    // word itself is passed on when there is no translation.
    const wxString zone = attributes.Text("timezone", wxGetTranslation("Local"));
    // Daylight saving is on when the attribute is absent, yet off when its value is not a whole
    // number. The antialias flag below follows the same pattern.
    const bool dst = attributes.Number("dst", "1", 0) != 0;
    const long remainder = attributes.Number("remainder", "60", 60);
    const long cx = attributes.Number("cx", "0", 0);
    const long cy = attributes.Number("cy", "0", 0);
    const bool antialias = attributes.Number("antialias", "1", 0) != 0;
    const wxString showMonth = attributes.Text("showmonth", wxEmptyString);

    AppearanceItem& appearance = item->GetAppearance();
    appearance.element = element;
    appearance.align = align;
    item->SetFormat(format);
    // Zone and daylight flag go in together in one call, which is why both are read before the
    // item is touched.
    item->SetTimeZone(zone, dst);
    item->Set("remainder", wxString::Format("%li", remainder));
    item->Set("cx", wxString::Format("%li", cx));
    item->Set("cy", wxString::Format("%li", cy));
    item->Set("antialias", antialias ? "1" : "0");
    appearance.color = color;
    item->Set("showmonth", showMonth);
    reader->ParseFontEffect(node, &appearance, wxEmptyString);

    // A clock without an element is refused just like a text, and ReadAccepted then frees it.
    if (element.empty())
    {
        CLog::WarningArgs(L"The time with id \"%s\" doesn't have an element.", W(item->GetID()));
        return false;
    }
    return true;
}
