#include "DialogTimeZoneSelector.h"

#include "CustomEvent.h"
#include "Log.h"
#include "LongChoice.h"
#include "TimeConverter.h"
#include "TimeZoneMap.h"

#include <wx/choice.h>
#include <wx/eventfilter.h>
#include <wx/ffile.h>
#include <wx/propgrid/propgrid.h>
#include <wx/sizer.h>

#include <libical/ical.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

wxArrayString CDialogTimeZoneSelector::c_Choices;

wxBEGIN_EVENT_TABLE(CDialogTimeZoneSelector, wxDialog)
    EVT_COMMAND(CUSTOM_EVENT_TIMEZONE_SELECTED, wxEVT_CUSTOM_EVENT, CDialogTimeZoneSelector::OnTimezoneSelected)
    EVT_COMMAND(CUSTOM_EVENT_TIMEZONE_CLOSE, wxEVT_CUSTOM_EVENT, CDialogTimeZoneSelector::OnTimezoneClose)
    EVT_CHOICE(wxID_ANY, CDialogTimeZoneSelector::OnChoiceChanged)
    EVT_ACTIVATE(CDialogTimeZoneSelector::OnActivate)
    EVT_CHAR_HOOK(CDialogTimeZoneSelector::OnCharHook)
wxEND_EVENT_TABLE()

// Sees every press of the mouse in the program while a selector is open:
// one on a window outside the popup counts as a click outside it. On a
// desktop whose window manager sends no activation changes this is what
// closes the popup.
class COutsideClickFilter : public wxEventFilter
{
public:
    explicit COutsideClickFilter(CDialogTimeZoneSelector* selector) : m_Selector(selector)
    {
        wxEvtHandler::AddFilter(this);
    }
    ~COutsideClickFilter() override { wxEvtHandler::RemoveFilter(this); }

    int FilterEvent(wxEvent& event) override { return m_Selector->FilterEvent(event); }

private:
    CDialogTimeZoneSelector* m_Selector;
};

namespace
{
// Half a year: the two samples lie in winter and in summer, in either
// hemisphere, whatever day it is.
const int c_HalfYearSeconds = 15724800;

long long BigEndian(const unsigned char* bytes, int size)
{
    unsigned long long value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | bytes[i];
    // Sign-extended: the file's numbers are two's complement.
    if (size < 8 && (bytes[0] & 0x80))
        value |= ~0ULL << (size * 8);
    return static_cast<long long>(value);
}

// The UTC offsets of a zone at UTC instants, read from the compiled zone
// file in the folder libical reads its zones from (the same tzdata). Asking
// libical instead makes it build every zone's rules first: about half a
// second for the whole list. False when the file cannot be read, or an
// instant lies past the file's last change where a rule of its own goes on
// (libical then answers).
bool ReadZoneOffsets(const wxString& location, const long long* instants, int count, int* offsets)
{
    const char* folder = icaltzutil_get_zone_directory();
    if (!folder || location.empty() || location.Contains(".."))
        return false;
    wxFFile file(wxString::FromUTF8(folder) + "/" + location, "rb");
    if (!file.IsOpened())
        return false;
    std::vector<unsigned char> data(static_cast<size_t>(std::max<wxFileOffset>(file.Length(), 0)));
    if (data.empty() || file.Read(data.data(), data.size()) != data.size())
        return false;
    const size_t headerSize = 44;
    auto header = [&data](size_t at, long long* counts) {
        if (at + headerSize > data.size() || std::memcmp(&data[at], "TZif", 4) != 0)
            return false;
        for (int i = 0; i < 6; ++i)
            counts[i] = BigEndian(&data[at + 20 + 4 * i], 4);
        for (int i = 0; i < 6; ++i)
            if (counts[i] < 0 || counts[i] > 100000)
                return false;
        return true;
    };
    // isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt
    long long counts[6];
    if (!header(0, counts))
        return false;
    size_t at = headerSize;
    int timeSize = 4;
    if (data[4] >= '2')
    {
        // The second part, with 64-bit times, follows the first.
        at += counts[3] * 4 + counts[3] + counts[4] * 6 + counts[5] + counts[2] * 8 + counts[1] + counts[0];
        if (!header(at, counts))
            return false;
        at += headerSize;
        timeSize = 8;
    }
    const long long times = counts[3];
    const long long types = counts[4];
    const size_t transitions = at;
    const size_t indexes = transitions + times * timeSize;
    const size_t infos = indexes + times;
    const size_t end = infos + types * 6 + counts[5] + counts[2] * (timeSize + 4) + counts[1] + counts[0];
    if (types <= 0 || end > data.size())
        return false;
    // A zone that changes on by a rule after the listed changes carries the
    // rule, with a ",", in the footer.
    const std::string footer(data.begin() + end, data.end());
    const bool ruleGoesOn = footer.find(',') != std::string::npos;
    for (int i = 0; i < count; ++i)
    {
        long long last = -1;
        for (long long t = 0; t < times; ++t)
            if (BigEndian(&data[transitions + t * timeSize], timeSize) <= instants[i])
                last = t;
        if (last == times - 1 && times > 0 && ruleGoesOn)
            return false;
        long long type = 0;
        if (last >= 0)
            type = data[indexes + last];
        else
            for (long long t = 0; t < types; ++t)
                if (data[infos + t * 6 + 4] == 0)
                {
                    type = t;
                    break;
                }
        if (type >= types)
            return false;
        offsets[i] = static_cast<int>(BigEndian(&data[infos + type * 6], 4));
    }
    return true;
}
// The id of the changed event the grid's owner receives.
const int c_ChangedEventId = 115;
} // namespace

CDialogTimeZoneSelector::CDialogTimeZoneSelector(wxWindow* parent, wxPGProperty* property)
    : wxDialog(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0), m_Property(property)
{
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    m_Map = new CTimeZoneMap(this, wxID_ANY);
    sizer->Add(m_Map, 0, wxALL, 5);
    m_Entries = GetChoices();
    // The list is as wide as the map: measuring its hundreds of entries for
    // a width of its own would be most of the popup's opening. They go in
    // at once: one by one, each would have the toolkit look through all
    // those before it.
    CLongChoice* list = new CLongChoice(this, wxID_ANY);
    list->AppendAll(m_Entries);
    m_List = list;
    sizer->Add(m_List, 0, wxEXPAND | wxALL, 5);
    m_List->SetSelection(0);
    SetSizerAndFit(sizer);
    Centre();
    m_Filter = new COutsideClickFilter(this);
}

CDialogTimeZoneSelector::~CDialogTimeZoneSelector()
{
    delete m_Filter;
    m_Filter = nullptr;
}

wxString CDialogTimeZoneSelector::FormatOffset(int seconds)
{
    const int magnitude = std::abs(seconds);
    return wxString::Format("%s%i:%02i", seconds < 0 ? "-" : "+", magnitude / 3600, (magnitude / 60) % 60);
}

wxString CDialogTimeZoneSelector::MakeChoice(const wxString& location, int january, int july)
{
    wxString offsets = FormatOffset(january);
    if (january != july)
        offsets = FormatOffset(std::min(january, july)) + "/" + FormatOffset(std::max(january, july));
    return location + " - [" + offsets + "]";
}

const wxArrayString& CDialogTimeZoneSelector::GetChoices()
{
    if (!c_Choices.empty())
        return c_Choices;
    icaltimetype january = icaltime_today();
    january.month = 1;
    const icaltimetype july = icaltime_add(january, icaldurationtype_from_int(c_HalfYearSeconds));
    const long long instants[2] = {static_cast<long long>(icaltime_as_timet(january)),
                                   static_cast<long long>(icaltime_as_timet(january)) + c_HalfYearSeconds};
    wxArrayString entries;
    for (const CTimeConverter::BuiltinZone& builtin : CTimeConverter::GetBuiltinZones())
    {
        int offsets[2] = {0, 0};
        if (ReadZoneOffsets(builtin.m_Location, instants, 2, offsets))
        {
            entries.push_back(MakeChoice(builtin.m_Location, offsets[0], offsets[1]));
            continue;
        }
        // The program's registered copy: the registry makes it under its
        // lock, as calendar threads may ask for the same zone meanwhile.
        icaltimezone* zone = CTimeConverter::FindTimeZone(builtin.m_Location, false);
        if (!zone)
        {
            CLog::DebugArgs(L"The time zone %s could not be read.", builtin.m_Location.wc_str());
            continue;
        }
        icaltimetype winter = january;
        icaltimetype summer = july;
        int daylight = 0;
        const int winterOffset = icaltimezone_get_utc_offset(zone, &winter, &daylight);
        const int summerOffset = icaltimezone_get_utc_offset(zone, &summer, &daylight);
        entries.push_back(MakeChoice(builtin.m_Location, winterOffset, summerOffset));
    }
    entries.Sort();
    entries.Insert(_("Local"), 0);
    c_Choices = entries;
    return c_Choices;
}

int CDialogTimeZoneSelector::FindString(const wxString& prefix) const
{
    if (!m_List)
        return -1;
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (m_Entries[i].StartsWith(prefix))
            return static_cast<int>(i);
    return -1;
}

void CDialogTimeZoneSelector::SetTimeZone(const wxString& id)
{
    const int index = FindString(id);
    if (index >= 0)
    {
        m_List->SetSelection(index);
        m_Map->SelectCity(id);
    }
    else
    {
        m_List->SetSelection(0);
        m_Map->SelectCity(wxEmptyString);
    }
}

wxString CDialogTimeZoneSelector::GetTimeZone() const
{
    const int index = m_List ? m_List->GetSelection() : wxNOT_FOUND;
    if (index == wxNOT_FOUND)
        return wxEmptyString;
    return m_List->GetString(index).BeforeFirst(' ');
}

void CDialogTimeZoneSelector::SelectTimeZone()
{
    if (!m_Property)
        return;
    const wxVariant value(GetTimeZone());
    m_Property->SetValue(value);
    wxWindow* parent = GetParent();
    if (!parent || parent->IsBeingDeleted())
        return;
    // Queued as made: a copy of the event would lose the value.
    wxPropertyGridEvent* changed = new wxPropertyGridEvent(wxEVT_PG_CHANGED, c_ChangedEventId);
    changed->SetPropertyGrid(dynamic_cast<wxPropertyGrid*>(parent));
    changed->SetProperty(m_Property);
    changed->SetPropertyValue(m_Property->GetValue());
    changed->SetEventObject(parent);
    parent->GetEventHandler()->QueueEvent(changed);
}

void CDialogTimeZoneSelector::CommitAndClose()
{
    if (m_Closing)
        return;
    // A grid that is going away takes the popup with it; its row may be
    // gone already.
    if (!IsBeingDeleted() && !(GetParent() && GetParent()->IsBeingDeleted()))
        SelectTimeZone();
    Dismiss();
}

void CDialogTimeZoneSelector::Dismiss()
{
    if (m_Closing)
        return;
    m_Closing = true;
    delete m_Filter;
    m_Filter = nullptr;
    Hide();
    Destroy();
}

void CDialogTimeZoneSelector::OnTimezoneSelected(wxCommandEvent& event)
{
    if (event.GetString().empty())
        return;
    const int index = FindString(event.GetString());
    if (index >= 0)
        m_List->SetSelection(index);
}

void CDialogTimeZoneSelector::OnTimezoneClose(wxCommandEvent&)
{
    CommitAndClose();
}

void CDialogTimeZoneSelector::OnChoiceChanged(wxCommandEvent&)
{
    m_Map->SelectCity(GetTimeZone());
}

void CDialogTimeZoneSelector::OnActivate(wxActivateEvent& event)
{
    if (event.GetActive())
        m_WasActive = true;
    else if (m_WasActive && IsShown())
        CommitAndClose();
    event.Skip();
}

void CDialogTimeZoneSelector::OnCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE)
    {
        Dismiss();
        return;
    }
    event.Skip();
}

int CDialogTimeZoneSelector::FilterEvent(wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (m_Closing || !IsShown() ||
        (type != wxEVT_LEFT_DOWN && type != wxEVT_RIGHT_DOWN && type != wxEVT_MIDDLE_DOWN))
        return wxEventFilter::Event_Skip;
    wxWindow* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (window && wxGetTopLevelParent(window) != this)
    {
        // After the press is handled: the popup must not go while the
        // toolkit is still dispatching to it.
        CallAfter([this]() { CommitAndClose(); });
    }
    return wxEventFilter::Event_Skip;
}
