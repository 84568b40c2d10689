/*
 * Finds out which parts of a calendar item two sides changed from a common base, and merges the
 * wanted ones. PartOf maps a property name to its part, ReadParts collects the rendered texts
 * under those parts, and ChangedParts compares two such maps. Conflicts builds on two of these
 * comparisons, while TakeParts uses the same mapping to copy whole parts from one item to another.
 * FieldNames turns the resulting set into words for the user. No state is kept between calls, but
 * reading an item moves the cursor that libical keeps inside it.
 */
#include "EditConflict.h"

#include <wx/intl.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace
{
// Properties that one field of the editor writes together.
struct PartName
{
    const char* m_Property;
    const char* m_Part;
};
// Several properties share a part because they only make sense together: taking DTSTART from one
// copy and DTEND from the other could give an end before the start.
const PartName c_Parts[] = {
    {"DTSTART", "TIMES"},         {"DTEND", "TIMES"},        {"DUE", "TIMES"},
    {"DURATION", "TIMES"},        {"RRULE", "RECURRENCE"},   {"RDATE", "RECURRENCE"},
    {"EXDATE", "RECURRENCE"},     {"EXRULE", "RECURRENCE"},  {"STATUS", "STATUS"},
    {"COMPLETED", "STATUS"},      {"PERCENT-COMPLETE", "STATUS"}, {"ATTACH", "ATTACH"},
    {"X-VANTORELLE-THUMBNAIL", "ATTACH"},
};
const char* const c_Stamps[] = {"LAST-MODIFIED", "DTSTAMP", "SEQUENCE", "X-VANTORELLE-LASTALARMACK",
                                "X-MOZ-LASTACK"};

// Takes over the buffer. The libical functions ending in _r hand out memory that the caller has to
// free, so their results go straight through here.
std::string Text(char* rendered)
{
    std::string text = rendered ? rendered : "";
    free(rendered);
    return text;
}

// Each part with the texts of its properties (and alarms), sorted: the
// order in which a program writes them is no change.
std::map<std::string, std::vector<std::string>> ReadParts(icalcomponent* component)
{
    std::map<std::string, std::vector<std::string>> parts;
    if (!component)
        return parts;
    for (icalproperty* property = icalcomponent_get_first_property(component, ICAL_ANY_PROPERTY); property;
         property = icalcomponent_get_next_property(component, ICAL_ANY_PROPERTY))
    {
        const std::string part = EditConflict::PartOf(icalproperty_get_property_name(property));
        if (!part.empty())
            parts[part].push_back(Text(icalproperty_as_ical_string_r(property)));
    }
    // An alarm counts as one text with everything inside it, so a change to its trigger or its
    // description alone marks VALARM as changed.
    for (icalcomponent* alarm = icalcomponent_get_first_component(component, ICAL_VALARM_COMPONENT); alarm;
         alarm = icalcomponent_get_next_component(component, ICAL_VALARM_COMPONENT))
        parts["VALARM"].push_back(Text(icalcomponent_as_ical_string_r(alarm)));
    for (auto& part : parts)
        std::sort(part.second.begin(), part.second.end());
    return parts;
}

// The result refers into the map, or to the static empty list, so the map must outlive it. A part
// that is absent thus compares equal to one without texts.
const std::vector<std::string>& Of(const std::map<std::string, std::vector<std::string>>& parts,
                                   const std::string& name)
{
    static const std::vector<std::string> none;
    const auto found = parts.find(name);
    return found == parts.end() ? none : found->second;
}
} // namespace

namespace EditConflict
{
std::string PartOf(const char* propertyName)
{
    if (!propertyName)
        return std::string();
    for (const char* stamp : c_Stamps)
        if (strcmp(stamp, propertyName) == 0)
            return std::string();
    for (const PartName& part : c_Parts)
        if (strcmp(part.m_Property, propertyName) == 0)
            return part.m_Part;
    return propertyName;
}

// A null copy reads as an item without parts, so everything in the other copy counts as changed.
std::set<std::string> ChangedParts(icalcomponent* before, icalcomponent* after)
{
    const auto first = ReadParts(before);
    const auto second = ReadParts(after);
    std::set<std::string> changed;
    for (const auto& part : first)
        if (part.second != Of(second, part.first))
            changed.insert(part.first);
    // The first loop catches parts altered or removed; this one adds those that exist only in the
    // later copy. Parts found twice do no harm in a set.
    for (const auto& part : second)
        if (part.second != Of(first, part.first))
            changed.insert(part.first);
    return changed;
}

// With the summary "A" in the base, "B" in mine and "C" in theirs, SUMMARY is a conflict; with "B"
// on both sides, or "A" still in one, it is not.
std::set<std::string> Conflicts(icalcomponent* base, icalcomponent* mine, icalcomponent* theirs)
{
    const std::set<std::string> ours = ChangedParts(base, mine);
    const std::set<std::string> others = ChangedParts(base, theirs);
    const auto minePart = ReadParts(mine);
    const auto theirPart = ReadParts(theirs);
    std::set<std::string> both;
    for (const std::string& part : ours)
        // The same change made on both sides is none to choose between.
        if (others.count(part) && Of(minePart, part) != Of(theirPart, part))
            both.insert(part);
    return both;
}

// A named part that theirs lacks disappears from the item. The two must be different components,
// since the old properties are freed before the new ones are read.
void TakeParts(icalcomponent* item, icalcomponent* theirs, const std::set<std::string>& parts)
{
    if (!item || !theirs || parts.empty())
        return;
    // Collected first and removed afterwards, because removing a property during the walk would
    // disturb the cursor libical steps with.
    std::vector<icalproperty*> leaving;
    for (icalproperty* property = icalcomponent_get_first_property(item, ICAL_ANY_PROPERTY); property;
         property = icalcomponent_get_next_property(item, ICAL_ANY_PROPERTY))
        if (parts.count(PartOf(icalproperty_get_property_name(property))))
            leaving.push_back(property);
    for (icalproperty* property : leaving)
    {
        // Removing only detaches the property from the item; its memory is released separately.
        icalcomponent_remove_property(item, property);
        icalproperty_free(property);
    }
    for (icalproperty* property = icalcomponent_get_first_property(theirs, ICAL_ANY_PROPERTY); property;
         property = icalcomponent_get_next_property(theirs, ICAL_ANY_PROPERTY))
        if (parts.count(PartOf(icalproperty_get_property_name(property))))
            icalcomponent_add_property(item, icalproperty_new_clone(property));
    if (!parts.count("VALARM"))
        return;
    // Each round asks for the first alarm again, so no cursor has to survive the removal.
    while (icalcomponent* alarm = icalcomponent_get_first_component(item, ICAL_VALARM_COMPONENT))
    {
        icalcomponent_remove_component(item, alarm);
        icalcomponent_free(alarm);
    }
    for (icalcomponent* alarm = icalcomponent_get_first_component(theirs, ICAL_VALARM_COMPONENT); alarm;
         alarm = icalcomponent_get_next_component(theirs, ICAL_VALARM_COMPONENT))
        icalcomponent_add_component(item, icalcomponent_new_clone(alarm));
}

wxArrayString FieldNames(const std::set<std::string>& parts)
{
    // Built anew in each call, so that the names follow the language active at that moment.
    const struct
    {
        const char* m_Part;
        wxString m_Name;
    } names[] = {
        {"SUMMARY", _("Summary")},     {"LOCATION", _("Location")},     {"DESCRIPTION", _("Description")},
        {"URL", _("URL")},             {"CATEGORIES", _("Category")},   {"CLASS", _("Sensitivity")},
        {"TIMES", _("Start and end")}, {"RECURRENCE", _("Recurrence")}, {"VALARM", _("Alarms")},
        {"ATTACH", _("Attachment")},   {"STATUS", _("Status")},         {"PRIORITY", _("Priority")},
    };
    wxArrayString shown;
    // Erasing the known parts keeps the order of the table and leaves the unknown ones for the
    // end: URL, X-FOO and SUMMARY come out as Summary, URL, X-FOO.
    std::set<std::string> left = parts;
    for (const auto& name : names)
        if (left.erase(name.m_Part))
            shown.Add(name.m_Name);
    // Properties no field shows are named as they are written.
    for (const std::string& part : left)
        shown.Add(wxString::FromUTF8(part.c_str()));
    return shown;
}
} // namespace EditConflict
