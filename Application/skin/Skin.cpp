/*
 * Holds a skin's declared variables and turns the texts of a skin into values ready for use.
 * ReplaceVariables puts variable values into a text through GetVariableValue, CheckForConditional
 * picks a branch, and RecalculateValue ends in an integer. A value the user has stored in the
 * configuration wins over the one in m_Variables. The skin owns its variables, elements and
 * colours, and the destructor deletes them.
 */
#include "Skin.h"

#include "Color.h"
#include "Element.h"
#include "Config.h"
#include "CoreServices.h"
#include "Log.h"
#include "MathParser.h"
#include "Util.h"

#include <wx/intl.h>
#include <wx/tokenzr.h>

namespace
{
// A format variable without a value of its own follows the program's
// format setting; an unset or "Default" setting means the built-in format.
wxString FormatOrDefault(const wxString& setting, const wchar_t* builtIn)
{
    // The word is compared in English and in the current language, so either spelling in the
    // setting selects the built-in format.
    if (setting.empty() || setting == "Default" || setting == wxGetTranslation("Default"))
        return builtIn;
    return setting;
}
} // namespace

CSkin::CSkin(const wxString& name) : m_Name(name) {}

CSkin::~CSkin()
{
    DeleteVariableMap(m_Variables);
    for (CElementMap::iterator it = m_Elements.begin(); it != m_Elements.end(); ++it)
        delete it->second;
    for (CColorMap::iterator it = m_Colors.begin(); it != m_Colors.end(); ++it)
        delete it->second;
}

const Variable* CSkin::FindVariable(const wxString& section, const wxString& name) const
{
    // Both lookups use find, because operator[] would add an empty section or a null record for
    // each unknown name.
    const CVariableMapMap::const_iterator found = m_Variables.find(section);
    if (found == m_Variables.end())
        return nullptr;
    const CVariableMap::const_iterator variable = found->second.find(name);
    return variable == found->second.end() ? nullptr : variable->second;
}

void CSkin::CreateVariableValue(const wxString& section, const wxString& name, const wxString& defaultValue,
                                const wxString& description, const wxString& values, const wxString& type,
                                bool hidden)
{
    Variable* variable = new Variable;
    variable->hidden = hidden;
    variable->name = name;
    variable->defaultValue = defaultValue;
    variable->value = defaultValue;
    variable->values = values;
    variable->description = description;
    variable->type = type;
    // The lookup makes a null slot for a new name, and deleting null does nothing. The new record
    // is complete before the old one goes, so the arguments may refer to texts of the old record.
    Variable*& slot = m_Variables[section][name];
    delete slot;
    slot = variable;
}

wxString CSkin::GetVariableValue(const wxString& windowId, const wxString& name) const
{
    wxString section;
    // Only the section part of the window id selects the declaration; the full id is still needed
    // below to find the user's value.
    CUtil::SplitWindowID(windowId, section, nullptr);
    const Variable* variable = FindVariable(section, name);
    if (!variable)
        return wxEmptyString;

    CConfig* config = GetCoreConfig();
    wxString value = config ? config->ReadVariable(m_Name, windowId, name) : wxString();
    // An empty stored value counts as not set, so the user cannot replace a skin's value with an
    // empty text.
    if (value.empty())
        value = variable->value;

    // Booleans become digits so that conditions and calculations can work with them.
    if (variable->type == "boolean")
    {
        if (value == "false")
            value = "0";
        else if (value == "true")
            value = "1";
    }
    else if (variable->type == "timeformat")
    {
        if (value.empty())
            value = FormatOrDefault(config ? config->m_TimeFormat.m_Value : wxString(), L"%#H:%M");
    }
    else if (variable->type == "dateformat")
    {
        if (value.empty())
            value = FormatOrDefault(config ? config->m_DateFormat.m_Value : wxString(), L"%#d.%#m.");
    }
    return value;
}

bool CSkin::SetVariableValue(const wxString& section, const wxString& name, const wxString& value)
{
    m_LookGeneration++;
    const CVariableMapMap::iterator found = m_Variables.find(section);
    if (found == m_Variables.end())
        return false;
    const CVariableMap::iterator variable = found->second.find(name);
    if (variable == found->second.end() || !variable->second)
        return false;
    // Logged before the assignment, while the old value can still be read.
    CLog::DebugArgs(L"Changed %s from %s to %s.", static_cast<const wchar_t*>(name.wc_str()),
                    static_cast<const wchar_t*>(variable->second->value.wc_str()),
                    static_cast<const wchar_t*>(value.wc_str()));
    variable->second->value = value;
    if (CConfig* config = GetCoreConfig())
        config->WriteVariable(m_Name, section, name, value);
    return true;
}

wxString CSkin::ReplaceVariables(const wxString& text, const wxString& windowId) const
{
    wxString result;
    // The escape character is switched off, so a backslash is ordinary text. "a%b%c" gives the
    // parts a, b, c; a reference needs two percent signs and therefore at least three parts.
    const wxArrayString parts = wxSplit(text, '%', 0);
    const size_t n = parts.size();
    if (n < 3)
        result = text;
    else
    {
        result = parts[0];
        size_t i = 1;
        // parts[i] is a candidate name and parts[i + 1] the text after its closing percent sign,
        // so the last part can never be a name.
        while (i < n - 1)
        {
            wxString value = GetVariableValue(windowId, parts[i]);
            // An empty value in the window's section is treated like an undeclared variable and
            // falls through to the global section.
            if (value.empty())
                value = GetVariableValue(wxEmptyString, parts[i]);
            if (value.empty())
            {
                // The "%" that closed the failed name may open the next one.
                result << '%' << parts[i];
                // Moves on by one part only. In "50% of %x%" the name " of " fails and is put back
                // as text, and the next round finds x.
                ++i;
                continue;
            }
            // GetVariableValue converts only variables of type "boolean"; this covers the same
            // words in variables of other types.
            if (value == "true")
                value = "1";
            else if (value == "false")
                value = "0";
            result << value << parts[i + 1];
            // Skips the name and the text after it, both used up by now.
            i += 2;
        }
        if (i < n && !parts[i].empty())
            result << '%' << parts[i];
    }

    // Runs on the finished text, so the token is also replaced where a variable's value brought it
    // in.
    if (result.Find('#') != wxNOT_FOUND)
    {
        CConfig* config = GetCoreConfig();
        const int fontScale = config ? config->m_FontScale.Get(wxEmptyString, wxEmptyString) : 0;
        // A font scale of 150 gives 1.5, and with a DPI scale of 2 the token becomes 3. Zero or
        // less counts as unscaled.
        double factor = fontScale > 0 ? fontScale / 100.0 : 1.0;
        factor *= CUtil::GetDPIScale();
        result.Replace("#SCALE#", CUtil::FromDouble(factor));
    }
    return result;
}

wxString CSkin::CheckForConditional(const wxString& text) const
{
    const int question = text.Find('?');
    if (question == wxNOT_FOUND)
        return text;
    // Both searches take the first match. In "1 ? 10 : 20" the question mark is at 2 and the colon
    // at 7, so the middle part is " 10 ", trimmed to "10". A colon before the question mark leaves
    // the text unchanged.
    const int colon = text.Find(':');
    if (colon == wxNOT_FOUND || colon < question)
        return text;
    const wxString condition = text.Left(question).Trim(true).Trim(false);
    wxString thenPart = text.Mid(question + 1, colon - question - 1);
    wxString elsePart = text.Mid(colon + 1);
    thenPart.Trim(true).Trim(false);
    elsePart.Trim(true).Trim(false);
    return CMathParser::Evaluate(condition) != 0 ? thenPart : elsePart;
}

wxString CSkin::RecalculateValue(const wxString& text, const wxString& windowId) const
{
    const wxString replaced = ReplaceVariables(text, windowId);
    // This also keeps an empty text empty instead of turning it into a number.
    if (replaced.length() <= 1)
        return replaced;
    return wxString::Format("%i", CMathParser::Evaluate(replaced));
}

wxString CSkin::GetVariableValues(const wxString& windowId, const wxString& name) const
{
    wxString section;
    CUtil::SplitWindowID(windowId, section, nullptr);
    const Variable* variable = FindVariable(section, name);
    return variable ? variable->values : wxString();
}

wxString CSkin::GetVariableDescriptions(const wxString& windowId, const wxString& name) const
{
    wxString section;
    CUtil::SplitWindowID(windowId, section, nullptr);
    const Variable* variable = FindVariable(section, name);
    return variable ? variable->description : wxString();
}

wxArrayString CSkin::GetAllVariables(const wxString& section) const
{
    wxArrayString names;
    const CVariableMapMap::const_iterator found = m_Variables.find(section);
    if (found != m_Variables.end())
        for (const auto& entry : found->second)
            if (entry.second)
                names.Add(entry.first);
    return names;
}

void CSkin::SetThemeVariableValue(const wxString&, const wxString&, const wxString&) {}

void CSkin::CopyVariableMap(const CVariableMapMap& from, CVariableMapMap& to)
{
    for (const auto& section : from)
    {
        for (const auto& entry : section.second)
        {
            if (!entry.second)
                continue;
            Variable*& slot = to[section.first][entry.first];
            // Without this test the record would be deleted and then copied from.
            if (slot == entry.second)
                continue; // copying a map onto itself
            delete slot;
            slot = new Variable(*entry.second);
        }
    }
}

void CSkin::DeleteVariableMap(CVariableMapMap& map)
{
    for (auto& section : map)
    {
        for (auto& entry : section.second)
        {
            delete entry.second;
            // Cleared so that a second call, or a lookup before the map is destroyed, does not
            // meet a deleted record.
            entry.second = nullptr;
        }
    }
}
