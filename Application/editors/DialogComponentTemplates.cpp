// The editor's templates: named presets of its fields, saved, applied,
// deleted and chosen as the default from the "Template" menu. The settings
// model keeps the records; the editor only reads and hands them over.
#include "DialogComponent.h"

#include "ComponentTemplate.h"
#include "Config.h"
#include "ContextMenu.h"
#include "CoreServices.h"
#include "DialogMessage.h"
#include "EditorServices.h"
#include "Vantorelle.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>

namespace
{
// Chooses between the two maps the settings keep, one for tasks and one for events. The pointer
// leads into the settings themselves, so nothing is copied, and a null config gives null, which
// FindTemplate treats as "not found".
CTemplateMap* TemplatesOf(CConfig* config, bool task)
{
    if (!config)
        return nullptr;
    return task ? &config->m_TodoTemplates : &config->m_EventTemplates;
}

// Lower-cases the name before the lookup, so "Work" and "WORK" lead to the same record; this
// relies on the map's keys being in lower case. The result is the map's own pointer, to be read
// and not deleted, and is null when there are no settings or no such template.
const ComponentTemplate* FindTemplate(CConfig* config, bool task, const wxString& name)
{
    CTemplateMap* templates = TemplatesOf(config, task);
    if (!templates)
        return nullptr;
    CTemplateMap::const_iterator found = templates->find(name.Lower());
    return found == templates->end() ? nullptr : found->second;
}

// Turns the time in a box into minutes after midnight: 13:45 gives 13 * 60 + 45 = 825. The date is
// only a carrier for the time of day, the same one SetFromTemplate uses for the way back.
int MinutesOf(wxComboBox* box, const CDialogComponent& editor)
{
    wxDateTime time(1, wxDateTime::Jan, 2000);
    editor.GetTimeFromControl(box, time);
    return time.GetHour() * 60 + time.GetMinute();
}
} // namespace

// Returns the message to show, or an empty string when the name can be used. A name made only of
// blanks passes the first test but fails the last one, because trimming leaves nothing of it.
wxString CDialogComponent::CheckTemplateName(const wxString& name)
{
    if (name.empty())
        return _("You must give a name for the template.");
    if (name.Contains("/"))
        return _("It's not allowed to use the '/'-character in the name.");
    // The name is also the name of the template's group in the settings
    // file: a dot name or blanks at either end would not come back as typed.
    if (name == "." || name == "..")
        return _("The name cannot be \".\" or \"..\".");
    // Trim changes the string it is called on, so a copy is trimmed and compared with the name as
    // typed.
    if (name != wxString(name).Trim(true).Trim(false))
        return _("The name cannot begin or end with a blank.");
    return wxString();
}

// Builds the menu anew from the settings instead of changing single entries. It has to run after
// each change to the list of templates, because an entry's id is its position in that list.
void CDialogComponent::RefreshTemplateMenu()
{
    wxMenuBar* bar = GetMenuBar();
    if (!bar)
        return;
    // Remove detaches the menu and gives it back to the caller, so it must be deleted here. A bar
    // with a single menu has nothing at position 1 yet.
    if (bar->GetMenuCount() > 1)
        delete bar->Remove(1);
    CConfig* config = EditorConfig();
    const wxArrayString names = config ? config->GetTemplateArray(m_IsTodo) : wxArrayString();
    wxMenu* menu = new wxMenu;
    // Ids past the range of the template commands would take those of the
    // editor's other commands: the menu lists the first hundred.
    const size_t count = std::min<size_t>(names.size(), c_LastTemplateId - c_FirstTemplateId + 1);
    // The id carries the index into GetTemplateArray, and OnTemplate subtracts the first id to get
    // it back. Both must therefore use the same list in the same order.
    for (size_t i = 0; i < count; i++)
        CContextMenu::AppendMenuItem(menu, c_FirstTemplateId + static_cast<int>(i), names[i], "brick.png", wxString(),
                                     false, nullptr);
    if (!names.empty())
        menu->AppendSeparator();
    CContextMenu::AppendMenuItem(menu, ID_MENU_SAVE_TEMPLATE, _("Save as template..."), "brick_add.png", wxString(),
                                 false, nullptr);
    CContextMenu::AppendMenuItem(menu, ID_MENU_DELETE_TEMPLATE, _("Delete template..."), "brick_delete.png",
                                 wxString(), false, nullptr);
    CContextMenu::AppendMenuItem(menu, ID_MENU_SET_TEMPLATE, _("Set the default template..."), "brick_go.png",
                                 wxString(), false, nullptr);
    // With no templates there is nothing to delete or to choose as the default; saving stays
    // possible.
    menu->Enable(ID_MENU_DELETE_TEMPLATE, !names.empty());
    menu->Enable(ID_MENU_SET_TEMPLATE, !names.empty());
    bar->Append(menu, _("Template"));
}

// Applies the default template by the same path as a click in the menu: it finds the name's index,
// say 2, and sends OnTemplate an event with the id c_FirstTemplateId + 2. The index is not held to
// the menu's limit, and OnTemplate tests it against the whole list, so a default too far down to
// be listed still applies.
void CDialogComponent::SetDefaultTemplate()
{
    CConfig* config = EditorConfig();
    if (!config)
        return;
    const wxString name = m_IsTodo ? config->m_DefaultTodoTemplate.m_Value : config->m_DefaultEventTemplate.m_Value;
    if (name.empty())
        return;
    // The comparison minds upper and lower case. A default whose template is no longer in the list
    // is passed over and the fields stay as they are.
    const int index = config->GetTemplateArray(m_IsTodo).Index(name, true);
    if (index == wxNOT_FOUND)
        return;
    // OnTemplate starts with SaveChanges, so the marks are cleared first: what the program has
    // filled in so far is not an edit by the user.
    m_Changes = 0;
    wxCommandEvent event(wxEVT_MENU, c_FirstTemplateId + index);
    OnTemplate(event);
}

void CDialogComponent::OnSaveTemplate(wxCommandEvent&)
{
    ICoreServices* services = GetCoreServices();
    CConfig* config = EditorConfig();
    if (!services || !config)
        return;
    // The template applied last is offered as the name, which makes changing it and saving it
    // again a short step.
    wxString name = m_LastTemplate;
    if (!CDialogMessage::ToolkitTextEntry(this, _("Please give a name for the template"),
                                          _("Enter text") + " .:. " + CVantorelle::GetApplicationTitle(), name))
        name.clear();
    const wxString problem = CheckTemplateName(name);
    if (!problem.empty())
    {
        services->ShowError(this, _("Unable to create the template!"), problem);
        return;
    }
    // The lookup ignores case, so saving "work" also asks when "Work" exists. Any answer but 5103
    // leaves the stored template alone.
    if (FindTemplate(config, m_IsTodo, name) &&
        services->ShowQuestion(this, _("Do you want to overwrite the template?"),
                               wxString::Format(_("A template called \"%s\" already exists."), name)) != 5103)
        return;
    // CreateTemplate allocates the record and the settings receive the pointer; it is not deleted
    // here.
    config->AddTemplate(CreateTemplate(name), m_IsTodo);
    RefreshTemplateMenu();
}

void CDialogComponent::OnDeleteTemplate(wxCommandEvent&)
{
    ICoreServices* services = GetCoreServices();
    CConfig* config = EditorConfig();
    if (!services || !config)
        return;
    const wxArrayString names = config->GetTemplateArray(m_IsTodo);
    const int chosen = services->ShowSingleChoice(this, _("Choose the template to delete:"),
                                                  _("Select") + " .:. " + CVantorelle::GetApplicationTitle(), names, 0);
    // A negative index means that nothing was chosen. The range is tested before the cast, since
    // -1 as a size_t would be a huge index.
    if (chosen < 0 || chosen >= static_cast<int>(names.size()))
        return;
    // The index belongs to the list that was shown, so the name is taken from that same array and
    // not from a newly read one.
    config->DeleteTemplate(names[static_cast<size_t>(chosen)], m_IsTodo);
    RefreshTemplateMenu();
}

// Stores the default as a name, not as a position, so it still points to the same template when
// others are added or deleted. "<None>" is stored as an empty name, at which SetDefaultTemplate
// returns at once.
void CDialogComponent::OnSetTemplate(wxCommandEvent&)
{
    ICoreServices* services = GetCoreServices();
    CConfig* config = EditorConfig();
    if (!services || !config)
        return;
    wxArrayString choices;
    choices.Add(_("<None>"));
    for (const wxString& name : config->GetTemplateArray(m_IsTodo))
        choices.Add(name);
    const int chosen = services->ShowSingleChoice(
        this,
        m_IsTodo ? _("Choose the template which is used for new tasks:")
                 : _("Choose the template which is used for new events:"),
        _("Select") + " .:. " + CVantorelle::GetApplicationTitle(), choices, 0);
    if (chosen < 0 || chosen >= static_cast<int>(choices.size()))
        return;
    // "<None>" is the first entry; a template of that very name comes later.
    const wxString name = chosen == 0 ? wxString() : choices[static_cast<size_t>(chosen)];
    (m_IsTodo ? config->m_DefaultTodoTemplate : config->m_DefaultEventTemplate).m_Value = name;
    config->Save(false);
}

// Deals with unsaved changes before any field is overwritten: 5101 stops here, 5103 saves first,
// and any other answer goes on without saving. Only then is the template looked up and applied.
void CDialogComponent::OnTemplate(wxCommandEvent& event)
{
    const int answer = SaveChanges();
    if (answer == 5101)
        return;
    if (answer == 5103)
    {
        wxCommandEvent save;
        OnSave(save);
    }
    CConfig* config = EditorConfig();
    const wxArrayString names = config ? config->GetTemplateArray(m_IsTodo) : wxArrayString();
    // An id of c_FirstTemplateId + 3 gives names[3]. The test below also catches an id left from a
    // longer list.
    const int index = event.GetId() - c_FirstTemplateId;
    if (index < 0 || index >= static_cast<int>(names.size()))
        return;
    const ComponentTemplate* record = FindTemplate(config, m_IsTodo, names[static_cast<size_t>(index)]);
    if (!record)
        return;
    SetFromTemplate(record);
    // SetFromTemplate makes its own call before it adds the alarm rows, so the controls are
    // brought up to date once more with the rows in place.
    UpdateControls();
    // Comes after the fields are filled, so that marks set by the filling do not count as edits.
    m_Changes = 0;
    m_LastTemplate = names[static_cast<size_t>(index)];
}

// Reads the controls into a new record that the caller takes over. Controls are tested for null
// before use, and a missing one gives a fixed value instead.
ComponentTemplate* CDialogComponent::CreateTemplate(const wxString& name)
{
    ComponentTemplate* record = new ComponentTemplate;
    record->Name = name;
    record->Summary = FieldText(m_Summary);
    record->Location = FieldText(m_Location);
    record->Url = FieldText(m_Url);
    record->Description = FieldText(m_Description);
    const bool allDay = m_AllDay && m_AllDay->IsChecked();
    // Times belong to a template only when they were chosen in this editor.
    const bool timeChosen = (m_Changes & CHANGE_TIME) && !allDay;
    // -1 means "no time in this template" and cannot be mistaken for midnight, which is 0.
    // SetFromTemplate leaves the shown time alone for a negative value.
    record->StartTime = timeChosen && m_StartTime ? MinutesOf(m_StartTime, *this) : -1;
    record->EndTime = timeChosen && m_EndTime ? MinutesOf(m_EndTime, *this) : -1;
    // GetSelection gives -1 when nothing is selected; max turns that into the first entry, here
    // and in the lists below.
    record->Sensitivity = m_Sensitivity ? std::max(0, m_Sensitivity->GetSelection()) : 0;
    record->Busy = m_Busy && m_Busy->IsChecked();
    record->Calendars = (m_Changes & CHANGE_CALENDAR) ? GetSelectedCalendars() : wxString();
    record->Categories = GetSelectedCategories();
    record->AllDayEvent = allDay;
    // No control is read for these fields here; they get fixed values.
    record->StartDefined = true;
    record->DueDefined = false;
    record->ShowInCalendar = true;
    record->Priority = 0;
    record->Status = 0;
    record->Progress = 0;
    record->Repeat = m_Repeat && m_Repeat->IsChecked();
    record->RepeatCount = m_Interval ? m_Interval->GetValue() : 1;
    record->RepeatType = m_Frequency ? std::max(0, m_Frequency->GetSelection()) : 2;
    // One bit for each weekday box: boxes 1 and 3 checked give 2 + 8 = 10.
    record->WeeklyDays = 0;
    for (int day = 0; day < 7; day++)
        if (m_Weekdays[day] && m_Weekdays[day]->IsChecked())
            record->WeeklyDays |= 1 << day;
    record->MonthlySelection = 0;
    for (int i = 0; i < 6; i++)
        if (m_Monthly[i] && m_Monthly[i]->GetValue())
        {
            record->MonthlySelection = i;
            break;
        }
    // 0 is no end, 1 a number of times and 2 an end date. The array in SetFromTemplate must keep
    // this order.
    record->RepeatEnd = m_EndAfter && m_EndAfter->GetValue() ? 1 : (m_EndBy && m_EndBy->GetValue() ? 2 : 0);
    record->RepeatTimes = m_Count ? m_Count->GetValue() : 1;
    record->DatesLinked = m_DatesLinked;
    // The five lists run in parallel: entry i of each describes the same alarm, so every row adds
    // to all of them.
    for (const AlarmControl* row : m_Alarms)
    {
        record->AlarmTime.Add(row->m_Amount ? row->m_Amount->GetValue() : 0);
        record->AlarmChoise.Add(row->m_Unit ? std::max(0, row->m_Unit->GetSelection()) : 0);
        record->AlarmMethod.Add(row->m_Type ? std::max(0, row->m_Type->GetSelection()) : 0);
        record->AlarmFile.Add(row->m_SoundFile);
        record->AlarmNoSound.Add(row->m_Silent ? 1 : 0);
    }
    return record;
}

// Fills the fields first, then reads the start and end back, and adds the alarms last. The record
// is only read and stays with its owner.
void CDialogComponent::SetFromTemplate(const ComponentTemplate* record)
{
    if (!record)
        return;
    if (m_AllDay)
        m_AllDay->SetValue(record->AllDayEvent);
    if (m_Busy)
        m_Busy->SetValue(record->Busy);
    SetFieldText(m_Summary, record->Summary);
    SetFieldText(m_Location, record->Location);
    SetFieldText(m_Url, record->Url);
    SetFieldText(m_Description, record->Description);
    const wxDateTime day(1, wxDateTime::Jan, 2000);
    // 570 minutes after midnight sets 9:30; -1 keeps the time already shown.
    if (record->StartTime >= 0)
        SetTimeToControl(m_StartTime, day + wxTimeSpan::Minutes(record->StartTime));
    if (record->EndTime >= 0)
        SetTimeToControl(m_EndTime, day + wxTimeSpan::Minutes(record->EndTime));
    // A stored index may lie past the end of the list, so it is tested before it is selected.
    if (m_Sensitivity && record->Sensitivity >= 0 &&
        record->Sensitivity < static_cast<int>(m_Sensitivity->GetCount()))
        m_Sensitivity->SetSelection(record->Sensitivity);
    if (m_Calendar)
    {
        const wxString calendars = FilterCalendars(record->Calendars);
        if (!calendars.empty())
        {
            // A calendar text found in the list is selected there; any other is written into the
            // box, with ChangeValue so that no change event follows.
            const int found = m_Calendar->FindString(calendars, true);
            if (found != wxNOT_FOUND)
                m_Calendar->SetSelection(found);
            else
                m_Calendar->ChangeValue(calendars);
        }
        else if (m_Calendar->GetCount() > 0)
            m_Calendar->SetSelection(0);
    }
    SetSelectedCategories(record->Categories);
    if (m_Repeat)
        m_Repeat->SetValue(record->Repeat);
    if (m_Interval)
        m_Interval->SetValue(record->RepeatCount);
    if (m_Frequency && record->RepeatType >= 0 && record->RepeatType < static_cast<int>(m_Frequency->GetCount()))
        m_Frequency->SetSelection(record->RepeatType);
    // The locked weekday stays checked whatever the template says: a stored 10 checks days 1 and
    // 3, and with 5 locked day 5 as well.
    for (int day = 0; day < 7; day++)
        if (m_Weekdays[day])
            m_Weekdays[day]->SetValue((record->WeeklyDays & (1 << day)) || day == m_LockedWeekday);
    if (record->MonthlySelection >= 0 && record->MonthlySelection < 6 && m_Monthly[record->MonthlySelection])
        m_Monthly[record->MonthlySelection]->SetValue(true);
    wxRadioButton* ends[] = {m_NoEnd, m_EndAfter, m_EndBy};
    if (record->RepeatEnd >= 0 && record->RepeatEnd < 3 && ends[record->RepeatEnd])
        ends[record->RepeatEnd]->SetValue(true);
    if (m_Count)
        m_Count->SetValue(record->RepeatTimes);
    m_DatesLinked = record->DatesLinked;
    // The remembered times must match the fields just filled, or a later move of the start would
    // be measured from the old ones.
    m_Start = GetStart();
    m_End = GetEnd(false);

    // The template's alarms replace the rows. They are added once the
    // fields above (the calendars, a task's due date) say how many rows
    // the item can have.
    RemoveAllAlarms(false);
    m_AlarmsFromTemplate = true;
    UpdateControls();
    const size_t count = record->AlarmTime.size();
    // These three lists must have equal lengths, or no alarm is added. The other two may be
    // shorter: with three times and one method, the second and third alarms get type 0.
    if (count > 0 && record->AlarmChoise.size() == count && record->AlarmFile.size() == count)
        for (size_t i = 0; i < count; i++)
        {
            const int type = i < record->AlarmMethod.size() ? record->AlarmMethod[i] : 0;
            const bool silent = i < record->AlarmNoSound.size() && record->AlarmNoSound[i] != 0;
            CreateNewAlarm(record->AlarmTime[i], record->AlarmChoise[i], static_cast<eAlarmType>(type),
                           record->AlarmFile[i], silent);
        }
}
