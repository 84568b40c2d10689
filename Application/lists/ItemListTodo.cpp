// The task list: building the entries and rows, the row templates, the
// progress bars, the overdue redraw and the list's properties.

#include "ItemListTodo.h"
#include "ItemListTodoSteps.h"

#include "CalendarManager.h"
#include "Clock.h"
#include "ItemImage.h"
#include "ItemServices.h"
#include "ItemSettings.h"
#include "Log.h"
#include "PropertyIndex.h"
#include "RecordPlaces.h"
#include "Skin.h"
#include "TaskManager.h"
#include "TaskQuery.h"
#include "TimeConverter.h"

#include <wx/intl.h>

#include <algorithm>
#include <climits>
#include <memory>

unsigned long CItemListTodo::c_TaskQueries = 0;
unsigned long CItemListTodo::c_Sorts = 0;

namespace
{
const wchar_t* W(const wxString& text)
{
    return text.wc_str();
}

// How many tasks on a build asks for the memory of the task it reads.
const size_t c_TasksAhead = 4;

// The group prefixes of Set and Get, in the order they are compared.
const ListGroupPrefix c_GroupPrefixes[] = {
    {"header.", CItemListTodo::GROUP_HEADER},
    {"item.", CItemListTodo::GROUP_ITEM},
    {"empty.", CItemListTodo::GROUP_EMPTY},
    {"duetodayitem.", CItemListTodo::GROUP_DUE_TODAY},
    {"overdueitem.", CItemListTodo::GROUP_OVERDUE},
    {"completeditem.", CItemListTodo::GROUP_COMPLETED},
    {"cancelleditem.", CItemListTodo::GROUP_CANCELLED},
    {"lowpriorityitem.", CItemListTodo::GROUP_LOW_PRIORITY},
    {"mediumpriorityitem.", CItemListTodo::GROUP_MEDIUM_PRIORITY},
    {"highpriorityitem.", CItemListTodo::GROUP_HIGH_PRIORITY},
};

bool StartsWith(const wxString& name, const char* prefix, wxString& rest)
{
    const wxString start(prefix);
    if (name.Left(start.length()).CmpNoCase(start) != 0)
        return false;
    rest = name.Mid(start.length());
    return true;
}

// The task group of a PRIORITY value; -1 for none (0).
int PriorityGroup(int priority)
{
    if (priority >= 1 && priority <= 4)
        return CItemListTodo::GROUP_HIGH_PRIORITY;
    if (priority == 5)
        return CItemListTodo::GROUP_MEDIUM_PRIORITY;
    if (priority >= 6)
        return CItemListTodo::GROUP_LOW_PRIORITY;
    return -1;
}

wxDateTime DueTime(CalendarComponent* task)
{
    return CCalendarManager::CalculateDueTime(task->m_Component, CTimeConverter::FindTimeZone(task));
}

bool SameDay(const wxDateTime& a, const wxDateTime& b)
{
    return a.IsValid() && b.IsValid() && a.GetDay() == b.GetDay() && a.GetMonth() == b.GetMonth() &&
           a.GetYear() == b.GetYear();
}

ComponentFilter ReadFilter(const IItemWindow* window)
{
    ComponentFilter filter;
    const auto list = [window](CConfigSetting<wxString> CConfig::*setting) {
        return CUtil::ParseStrings(WindowSetting(window, setting, wxString()), L";", false);
    };
    filter.m_IncludedCalendars = list(&CConfig::m_IncludedCalendars);
    filter.m_ExcludedCalendars = list(&CConfig::m_ExcludedCalendars);
    filter.m_IncludedCategories = list(&CConfig::m_IncludedCategories);
    filter.m_ExcludedCategories = list(&CConfig::m_ExcludedCategories);
    return filter;
}
} // namespace

// ---- entries ----

SortableTodoItem::SortableTodoItem(const SortableTodoItem& other)
    : m_HeaderLabel(other.m_HeaderLabel), m_Text(other.m_Text), m_PrimaryKey(other.m_PrimaryKey),
      m_SecondaryKey(other.m_SecondaryKey), m_PrimaryValue(other.m_PrimaryValue),
      m_SecondaryValue(other.m_SecondaryValue), m_GroupValue(other.m_GroupValue), m_Component(other.m_Component),
      m_DueTime(other.m_DueTime), m_Overdue(other.m_Overdue), m_ReversePrimary(other.m_ReversePrimary),
      m_ReverseSecondary(other.m_ReverseSecondary), m_EmptyAtTop(other.m_EmptyAtTop), m_Parent(other.m_Parent),
      m_Uid(other.m_Uid), m_TaskRead(other.m_TaskRead), m_ParentUid(other.m_ParentUid), m_Status(other.m_Status),
      m_Priority(other.m_Priority), m_Due(other.m_Due), m_Url(other.m_Url), m_PrimaryRead(other.m_PrimaryRead),
      m_SecondaryRead(other.m_SecondaryRead), m_PrimarySort(other.m_PrimarySort),
      m_SecondarySort(other.m_SecondarySort)
{
}

SortableTodoItem::~SortableTodoItem()
{
    for (SortableTodoItem* child : m_Children)
        delete child;
}

// ---- the list ----

CItemListTodo::CItemListTodo(CSkin* skin, IItemWindow* window) : CItemList(skin, window)
{
    SetGroupCount(GROUP_COUNT);
}

CItemListTodo::CItemListTodo(const CItemListTodo* other) : CItemList(other)
{
    if (other->m_ProgressImage)
        SetProgressImage(static_cast<CItemImage*>(other->m_ProgressImage->Duplicate()));
}

CItemListTodo::~CItemListTodo()
{
    DropStepBuild();
    ClearBuildLooks();
    DeleteEntries();
    delete m_ProgressImage;
}

CItem* CItemListTodo::Duplicate() const
{
    return new CItemListTodo(this);
}

void CItemListTodo::DeleteEntries()
{
    for (SortableTodoItem* entry : m_Entries)
        delete entry;
    m_Entries.clear();
}

void CItemListTodo::SetProgressImage(CItemImage* image)
{
    Revise();
    ReplaceImage(m_ProgressImage, image);
}

wxString CItemListTodo::SkinName() const
{
    return m_Window ? m_Window->GetSkinName() : wxString();
}

wxString CItemListTodo::WindowName() const
{
    return m_Window ? m_Window->GetWindowID() : wxString();
}

eTodoListSorting CItemListTodo::GetSorting(bool primary) const
{
    CConfig* config = GetCoreConfig();
    return config ? config->GetTodoListSorting(SkinName(), WindowName(), primary) : TODO_SORT_ALPHABETICAL;
}

CTaskManager* CItemListTodo::GetTasks()
{
    IItemServices* services = GetItemServices();
    return services ? services->GetTaskManager() : nullptr;
}

bool CItemListTodo::AreCollapsed(const wxString& uid)
{
    CTaskManager* tasks = GetTasks();
    return tasks && tasks->AreSubtasksCollapsed(uid);
}

void CItemListTodo::ShowTodayOnly()
{
    CConfig* config = GetCoreConfig();
    if (!config)
        return;
    for (CConfigSetting<bool> CConfig::*setting :
         {&CConfig::m_TodoListHideComing, &CConfig::m_TodoListHideCanceled, &CConfig::m_TodoListHideCompleted})
        if (!(config->*setting).HasValue(SkinName(), WindowName()))
            (config->*setting).Set(SkinName(), WindowName(), true);
}

// ---- building ----

bool CItemListTodo::BuildInputs::operator==(const BuildInputs& other) const
{
    return CommonBuildInputs::operator==(other) && m_Tasks == other.m_Tasks &&
           m_TasksRevision == other.m_TasksRevision;
}

wxString CItemListTodo::SettingsKey() const
{
    wxString key;
    for (CConfigSetting<wxString> CConfig::*setting :
         {&CConfig::m_IncludedCalendars, &CConfig::m_ExcludedCalendars, &CConfig::m_IncludedCategories,
          &CConfig::m_ExcludedCategories, &CConfig::m_TodoListHeaderFormat})
        key << WindowSetting(m_Window, setting, wxString()) << '\n';
    for (CConfigSetting<int> CConfig::*setting : {&CConfig::m_TodoListShowComingTasks, &CConfig::m_FirstWeekday})
        key << WindowSetting(m_Window, setting, 0) << '\n';
    key << static_cast<int>(GetSorting(true)) << '\n' << static_cast<int>(GetSorting(false)) << '\n';
    for (CConfigSetting<bool> CConfig::*setting :
         {&CConfig::m_TodoListHideCompleted, &CConfig::m_TodoListHideCanceled, &CConfig::m_TodoListHideComing,
          &CConfig::m_TodoListReversePrimarySorting, &CConfig::m_TodoListReverseSecondarySorting,
          &CConfig::m_TodoListEmptyAtTop, &CConfig::m_ShowEmptyListText, &CConfig::m_ShowFullTodoSummary,
          &CConfig::m_TodoListShowTime, &CConfig::m_TodoListShowLocation, &CConfig::m_TodoListShowCalendar,
          &CConfig::m_TodoListShowDueTime, &CConfig::m_EventListAgeFromStartOfWeek, &CConfig::m_ShowUrlIcons})
        key << (WindowSetting(m_Window, setting, false) ? '1' : '0');
    key << '\n' << FormatSettingsKey();
    return key;
}

bool CItemListTodo::BuildStands(const BuildInputs& inputs) const
{
    if (!m_HasBuilt || !(inputs == m_Built))
        return false;
    // Each task's overdue test (its due time before now) still answers as
    // it did.
    const wxDateTime now = CClock::Now();
    if (m_LatestOverdue.IsValid() && !m_LatestOverdue.IsEarlierThan(now))
        return false;
    return !m_EarliestNotOverdue.IsValid() || !m_EarliestNotOverdue.IsEarlierThan(now);
}

struct CItemListTodo::StepBuild
{
    StepBuild() = default;
    StepBuild(const StepBuild&) = delete;
    StepBuild& operator=(const StepBuild&) = delete;
    ~StepBuild()
    {
        // Until the hierarchy is done, entries attached to a parent are
        // deleted with it. The roots are all found before any is deleted:
        // deleting one frees its children, whose parents are not to be read
        // after that.
        CSortableTodoItemArray roots;
        for (SortableTodoItem* entry : m_Entries)
            if (entry && !entry->m_Parent)
                roots.push_back(entry);
        for (SortableTodoItem* root : roots)
            delete root;
        for (CItemGroupItem* row : m_Spare)
            delete row;
    }

    // What the build is for.
    BuildInputs m_Inputs;
    // The store's query while it runs; then the tasks it found and the
    // next to make an entry of.
    std::unique_ptr<CTaskQuery> m_Query;
    CComponentArray m_Tasks;
    // The zone the query read the tasks for.
    unsigned m_Zone = 0;
    // Over the same store, its records unchanged, in the same zone, the
    // entries shown hold what the last build read of each task: their
    // places there by task (m_Known, numbers into m_KnownEntries).
    CRecordPlaces m_Known;
    std::vector<const SortableTodoItem*> m_KnownEntries;
    size_t m_NextTask = 0;
    // What every entry is made with.
    wxDateTime m_Now;
    wxDateTime m_Today;
    int m_ComingDays = 0;
    eTodoListSorting m_Primary = TODO_SORT_ALPHABETICAL;
    eTodoListSorting m_Secondary = TODO_SORT_ALPHABETICAL;
    bool m_HideCompleted = false;
    bool m_HideCanceled = false;
    bool m_HideComing = false;
    bool m_ReversePrimary = false;
    bool m_ReverseSecondary = false;
    bool m_EmptyAtTop = false;
    TextSettings m_TextSettings;
    // The date values the entries share.
    DateValues m_DateValues;
    // The entries so far, as the list keeps them; whether they are in their
    // tree and order.
    CSortableTodoItemArray m_Entries;
    bool m_EntriesMade = false;
    bool m_Hierarchy = false;
    bool m_Labelled = false;
    bool m_Organized = false;
    // Where the hierarchy, the header labels and the sort stand.
    HierarchyState m_Tree;
    LabelState m_Labels;
    SortState m_Sort;
    // A build in steps makes its rows too, apart from the shown ones: the
    // rows so far, where their making stands and the overdue bounds of the
    // rows made.
    bool m_Stepped = false;
    RowSet m_Rows;
    RowState m_RowState;
    bool m_RowsStarted = false;
    // While the rows made are held against the rows shown (RowMatch).
    bool m_Matching = false;
    RowMatch m_Match;
    std::vector<CItemGroupItem*> m_Spare; // owned
    bool m_RowsDone = false;
    bool m_Complete = false;
    wxDateTime m_LatestOverdue;
    wxDateTime m_EarliestNotOverdue;
};

void CItemListTodo::Create(bool reExpand)
{
    EndDragOnRebuild();

    CTaskManager* taskStates = GetTasks();
    BuildInputs inputs;
    RecordBuildInputs(inputs, SettingsKey());
    inputs.m_Tasks = taskStates;
    inputs.m_TasksRevision = taskStates ? taskStates->GetRevision() : 0;
    if (BuildStands(inputs) && CanKeepRows(reExpand))
    {
        // Whatever a build under way was for, the rows shown stand.
        DropStepBuild();
        KeepShownRows(reExpand);
        return;
    }

    if (m_Step && !(m_Step->m_Inputs == inputs))
        DropStepBuild();
    if (!m_Step)
    {
        // The first step's time counts from here: the store's query is part
        // of it.
        const long long deadline = StepDeadline(true);
        StartBuild(inputs);
        m_Step->m_Stepped = MayStep(reExpand);
        if (m_Step->m_Stepped)
        {
            if (!RunSteps(deadline))
            {
                BeginSteps();
                KeepShownRows(reExpand);
                return;
            }
            // Done at once, with the rows shown.
            if (!m_Step)
            {
                KeepShownRows(reExpand);
                return;
            }
        }
        else
            RunSteps(LLONG_MAX);
    }
    else if (m_Step->m_Stepped && !m_Step->m_Complete)
    {
        // Laid out again while the build is under way: the rows shown stay
        // when they can; else the build ends at once.
        if (CanKeepRows(reExpand))
        {
            KeepShownRows(reExpand);
            return;
        }
        m_Step->m_Stepped = false;
        m_Step->m_Rows.Clear();
        m_Step->m_LatestOverdue = wxDateTime();
        m_Step->m_EarliestNotOverdue = wxDateTime();
        RunSteps(LLONG_MAX);
    }
    TakeBuild(reExpand);
}

void CItemListTodo::KeepShownRows(bool reExpand)
{
    m_SmartHideStatus = m_AnyTask && m_Visible ? 2 : 1;
    LogRows("CItemListTodo", "todo", m_Entries.size());
    KeepRows();
    CItemList::Create(reExpand);
}

void CItemListTodo::StartBuild(const BuildInputs& inputs)
{
    m_Step.reset(new StepBuild);
    StepBuild& build = *m_Step;
    build.m_Inputs = inputs;
    // The store's query runs in the build's first steps.
    if (CCalendarManager* store = GetStore())
    {
        const ComponentFilter filter = ReadFilter(m_Window);
        c_TaskQueries++;
        build.m_Query.reset(new CTaskQuery(store, &filter));
    }
    build.m_Now = CClock::Now();
    build.m_Today = CClock::Today();
    build.m_ComingDays = WindowSetting(m_Window, &CConfig::m_TodoListShowComingTasks, 0);

    build.m_Primary = GetSorting(true);
    build.m_Secondary = GetSorting(false);
    if (build.m_Secondary == build.m_Primary)
        build.m_Secondary = TODO_SORT_ALPHABETICAL;

    build.m_HideCompleted = WindowSetting(m_Window, &CConfig::m_TodoListHideCompleted, false);
    build.m_HideCanceled = WindowSetting(m_Window, &CConfig::m_TodoListHideCanceled, false);
    build.m_HideComing = WindowSetting(m_Window, &CConfig::m_TodoListHideComing, false);
    build.m_ReversePrimary = WindowSetting(m_Window, &CConfig::m_TodoListReversePrimarySorting, false);
    build.m_ReverseSecondary = WindowSetting(m_Window, &CConfig::m_TodoListReverseSecondarySorting, false);
    build.m_EmptyAtTop = WindowSetting(m_Window, &CConfig::m_TodoListEmptyAtTop, false);
    build.m_TextSettings = ReadTextSettings();
}

bool CItemListTodo::QueryTasks(StepBuild& build, long long deadline)
{
    if (!build.m_Query)
        return true;
    if (!build.m_Query->Continue(deadline))
        return false;
    CComponentArray& tasks = build.m_Tasks;
    tasks.swap(build.m_Query->GetResult());
    build.m_Zone = build.m_Query->GetZone();
    build.m_Query.reset();
    if (m_HasBuilt && m_Built.m_Store == build.m_Inputs.m_Store &&
        m_Built.m_Generation == build.m_Inputs.m_Generation && m_BuiltZone == build.m_Zone)
        KnowShownTasks(build);
    const int comingDays = build.m_ComingDays;
    if (comingDays > 0)
    {
        const wxDateTime limit = build.m_Today + wxDateSpan::Days(comingDays);
        CComponentArray kept;
        for (CalendarComponent* task : tasks)
        {
            const wxDateTime start = CCalendarManager::CalculateTaskStartTime(task, build.m_Now);
            bool keep = false;
            if (start.IsValid())
                keep = start.IsEarlierThan(limit);
            else
            {
                const wxDateTime due = DueTime(task);
                keep = !due.IsValid() || due.IsEarlierThan(limit);
            }
            if (keep)
                kept.push_back(task);
        }
        tasks.swap(kept);
    }
    return true;
}

void CItemListTodo::KnowShownTasks(StepBuild& build) const
{
    std::vector<const SortableTodoItem*>& known = build.m_KnownEntries;
    // Sub-tasks hang below their parents.
    std::vector<const SortableTodoItem*> walk(m_Entries.begin(), m_Entries.end());
    while (!walk.empty())
    {
        const SortableTodoItem* entry = walk.back();
        walk.pop_back();
        walk.insert(walk.end(), entry->m_Children.begin(), entry->m_Children.end());
        if (entry->m_TaskRead && entry->m_Component)
            known.push_back(entry);
    }
    build.m_Known.Reset(known.size());
    size_t kept = 0;
    for (const SortableTodoItem* entry : known)
    {
        uint32_t place = 0;
        // A task listed under several categories has an entry for each.
        if (build.m_Known.Lookup(entry->m_Component, place))
            continue;
        build.m_Known.Add(entry->m_Component, static_cast<uint32_t>(kept));
        known[kept++] = entry;
    }
    known.resize(kept);
}

void CItemListTodo::ReadTaskOnce(StepBuild& build, SortableTodoItem* entry)
{
    uint32_t place = 0;
    if (!build.m_Known.Lookup(entry->m_Component, place))
    {
        ReadTask(entry);
        return;
    }
    const SortableTodoItem* known = build.m_KnownEntries[place];
    entry->m_TaskRead = true;
    entry->m_Uid = known->m_Uid;
    entry->m_ParentUid = known->m_ParentUid;
    entry->m_Status = known->m_Status;
    entry->m_Priority = known->m_Priority;
    entry->m_Due = known->m_Due;
    entry->m_Url = known->m_Url;
}

bool CItemListTodo::MakeEntries(StepBuild& build, long long deadline)
{
    const eTodoListSorting primary = build.m_Primary;
    const eTodoListSorting secondary = build.m_Secondary;
    size_t made = 0;
    while (build.m_NextTask < build.m_Tasks.size())
    {
        // Some tasks at least per step.
        if (StepUsedUp(made, 16, deadline))
            return false;
        made++;
        // The tasks come in the query's order, far from their order in
        // memory: those a few places on are asked for ahead.
        const size_t ahead = build.m_NextTask + c_TasksAhead;
        if (ahead < build.m_Tasks.size() && build.m_Tasks[ahead])
            CCalendarManager::PrefetchItem(build.m_Tasks[ahead]->m_Component);
        CalendarComponent* task = build.m_Tasks[build.m_NextTask++];
        if (!task || !task->m_Component)
            continue;
        // One walk over the task's properties serves everything below.
        CPropertyIndex index(task->m_Component);
        // The task's properties are read once, for the tests below too.
        std::unique_ptr<SortableTodoItem> read(new SortableTodoItem);
        read->m_Component = task;
        ReadTaskOnce(build, read.get());
        const icalproperty_status status = read->m_Status;
        if (build.m_HideCompleted && status == ICAL_STATUS_COMPLETED)
            continue;
        if (build.m_HideCanceled && status == ICAL_STATUS_CANCELLED)
            continue;
        if (build.m_HideComing)
        {
            wxDateTime start = CCalendarManager::CalculateTaskStartTime(task, build.m_Now);
            if (start.IsValid() && CUtil::ResetTime(start).IsLaterThan(build.m_Today))
                continue;
        }

        SortableTodoItem* entry = read.release();
        entry->m_Text = CreateTodoString(entry, build.m_TextSettings);
        entry->m_PrimaryKey = primary;
        entry->m_SecondaryKey = secondary;
        entry->m_ReversePrimary = build.m_ReversePrimary;
        entry->m_ReverseSecondary = build.m_ReverseSecondary;
        entry->m_EmptyAtTop = build.m_EmptyAtTop;
        entry->m_PrimaryValue =
            GetSortValue(primary, entry, entry->m_PrimarySort, entry->m_PrimaryRead, &build.m_DateValues);
        entry->m_SecondaryValue =
            GetSortValue(secondary, entry, entry->m_SecondarySort, entry->m_SecondaryRead, &build.m_DateValues);

        // Only these keys give lists of texts.
        const auto listKey = [](eTodoListSorting key) {
            return key == TODO_SORT_CATEGORY || key == TODO_SORT_CALENDAR;
        };
        if (listKey(secondary) && entry->m_SecondaryValue.GetType() == "arrstring")
        {
            const wxArrayString texts = entry->m_SecondaryValue.GetArrayString();
            entry->m_SecondaryValue = texts.empty() ? wxString() : wxGetTranslation(texts[0]);
        }
        if (listKey(primary) && entry->m_PrimaryValue.GetType() == "arrstring")
        {
            // One entry per category or calendar.
            const wxArrayString texts = entry->m_PrimaryValue.GetArrayString();
            for (size_t i = 0; i < texts.size(); i++)
            {
                SortableTodoItem* target = i == 0 ? entry : new SortableTodoItem(*entry);
                target->m_GroupValue = texts[i];
                target->m_PrimaryValue = primary == TODO_SORT_CATEGORY ? wxGetTranslation(texts[i]) : texts[i];
                if (i > 0)
                    build.m_Entries.push_back(target);
            }
        }
        build.m_Entries.push_back(entry);
    }
    return true;
}

bool CItemListTodo::MakeRows(RowState& state, long long deadline)
{
    size_t made = 0;
    while (state.m_Next < m_Entries.size())
    {
        // Some rows at least per step.
        if (StepUsedUp(made, 16, deadline))
            return false;
        // Held against the rows shown, the first that differs decides.
        if (m_Match && m_Match->m_Differs)
            return true;
        SortableTodoItem* entry = m_Entries[state.m_Next++];
        if (entry->m_Text.empty())
            continue;
        made += 1 + entry->m_Children.size();
        if (entry->m_HeaderLabel.CmpNoCase(state.m_Label) != 0)
        {
            state.m_Label = entry->m_HeaderLabel;
            // One item (or none) per row so far, kept or matched.
            if (!m_Components.empty())
                if (CItemGroupItem* separator = CreateGroupSeparator())
                    PlaceRow(separator, nullptr);
            if (CItemGroupItem* header = CreateGroupItem(GROUP_HEADER, wxEmptyString))
            {
                header->SetText(state.m_Label);
                header->SetData(entry->m_GroupValue);
                PlaceRow(header, nullptr);
            }
        }
        state.m_AnyTask = AddGroupItems(entry, 0) || state.m_AnyTask;
    }

    if (!state.m_AnyTask)
    {
        if (WindowSetting(m_Window, &CConfig::m_ShowEmptyListText, true) && !m_EmptyText.empty())
            if (CItemGroupItem* row = CreateGroupItem(GROUP_EMPTY, wxEmptyString))
            {
                row->SetText(wxGetTranslation(m_EmptyText));
                PlaceRow(row, nullptr);
            }
    }
    return true;
}

void CItemListTodo::SwapBuild(StepBuild& build)
{
    std::swap(m_Entries, build.m_Entries);
    std::swap(m_LatestOverdue, build.m_LatestOverdue);
    std::swap(m_EarliestNotOverdue, build.m_EarliestNotOverdue);
}

void CItemListTodo::ForgetStepBuild()
{
    m_Step.reset();
}

bool CItemListTodo::RunSteps(long long deadline)
{
    if (!m_Step)
        return true;
    StepBuild& build = *m_Step;
    if (!QueryTasks(build, deadline) || !MakeEntries(build, deadline))
        return false;
    // In steps, the hierarchy and then the labels and the sort begin steps
    // of their own and take as many as their time asks for.
    const bool stepping = build.m_Stepped && deadline != LLONG_MAX;
    if (stepping && !build.m_EntriesMade)
    {
        build.m_EntriesMade = true;
        return false;
    }
    if (!build.m_Organized)
    {
        if (!build.m_Hierarchy)
        {
            if (!OrganizeSome(build.m_Entries, build.m_Tree, deadline))
                return false;
            build.m_Hierarchy = true;
            if (stepping)
                return false;
        }
        if (!build.m_Labelled)
        {
            if (!LabelSome(build.m_Primary, build.m_Entries, build.m_Labels, deadline))
                return false;
            build.m_Labelled = true;
        }
        if (!SortSome(build.m_Entries, build.m_Sort, deadline))
            return false;
        build.m_Organized = true;
        // The rows are made in the next step once this one is used up.
        if (build.m_Stepped && deadline != LLONG_MAX && CClock::SteadyMillis() >= deadline)
            return false;
    }
    if (!build.m_Stepped || build.m_Complete)
        return true;
    if (!build.m_RowsDone)
    {
        if (!build.m_RowsStarted)
        {
            build.m_RowsStarted = true;
            GatherParentUids(GetStore());
            ClearBuildLooks();
            build.m_Matching = true;
            build.m_Match = RowMatch();
            build.m_Spare.assign(GROUP_COUNT, nullptr);
        }
        // The rows are made apart from the shown ones (nothing is reused),
        // held against them first.
        SwapBuild(build);
        SwapRows(build.m_Rows);
        if (build.m_Matching)
        {
            build.m_Match.m_Shown = &build.m_Rows.m_Rows;
            build.m_Match.m_Spare = &build.m_Spare;
            m_Match = &build.m_Match;
        }
        const bool done = MakeRows(build.m_RowState, deadline);
        m_Match = nullptr;
        SwapRows(build.m_Rows);
        SwapBuild(build);
        if (!done)
            return false;
        if (build.m_Matching)
        {
            build.m_Matching = false;
            for (CItemGroupItem*& row : build.m_Spare)
            {
                delete row;
                row = nullptr;
            }
            if (!build.m_Match.m_Differs && build.m_Match.m_Next == m_Rows.size())
            {
                // The same rows as shown: they stand, and the window is not
                // laid out again for the build.
                ClearBuildLooks();
                AdoptBuild();
                return true;
            }
            // Made again from the first, to be kept; known to differ.
            build.m_Rows.Clear();
            build.m_RowState = RowState();
            build.m_Rows.m_Compared = true;
            return RunSteps(deadline);
        }
        build.m_RowsDone = true;
        ClearBuildLooks();
    }
    switch (FinishRowsApart(build.m_Rows, deadline))
    {
    case ROWS_APART_WORKING:
        return false;
    case ROWS_APART_SHOWN:
        // The same rows as shown: they stand, and the window is not laid out
        // again for the build.
        AdoptBuild();
        return true;
    case ROWS_APART_READY:
        break;
    }
    build.m_Complete = true;
    return true;
}

void CItemListTodo::TakeBuild(bool reExpand)
{
    std::unique_ptr<StepBuild> build(std::move(m_Step));
    DropStepBuild();
    const bool stepped = build->m_Stepped;
    // A build in steps takes the entries and rows shown until now with it,
    // to be freed in steps: at once they would hold the window up as long
    // as a step of the build.
    if (!stepped)
        DeleteEntries();
    m_LatestOverdue = wxDateTime();
    m_EarliestNotOverdue = wxDateTime();
    SwapBuild(*build);
    m_HasBuilt = false;
    bool anyTask = false;
    if (stepped)
    {
        // The rows made in steps; the shown ones go with the build.
        TakeRows(build->m_Rows);
        anyTask = build->m_RowState.m_AnyTask;
    }
    else
    {
        ResetGroups();
        GatherParentUids(GetStore());
        ClearBuildLooks();
        RowState state;
        MakeRows(state, LLONG_MAX);
        ClearBuildLooks();
        anyTask = state.m_AnyTask;
    }
    m_SmartHideStatus = anyTask && m_Visible ? 2 : 1;

    LogRows("CItemListTodo", "todo", m_Entries.size());

    m_AnyTask = anyTask;
    m_Built = build->m_Inputs;
    m_BuiltZone = build->m_Zone;
    m_HasBuilt = true;
    CItemList::Create(reExpand);
    if (stepped)
    {
        m_Leftovers.push_back(std::move(build));
        FreeInSteps();
    }
}

void CItemListTodo::AdoptBuild()
{
    std::unique_ptr<StepBuild> build(std::move(m_Step));
    DropStepBuild();
    // The build takes the entries shown, to be freed in steps with the
    // rows it made.
    SwapBuild(*build);
    // The rows shown stand for the build's tasks as gathered now.
    std::swap(m_Components, build->m_Rows.m_Components);
    std::swap(m_Occurrences, build->m_Rows.m_Occurrences);
    m_Generation = build->m_Inputs.m_Generation;
    m_AnyTask = build->m_RowState.m_AnyTask;
    m_SmartHideStatus = m_AnyTask && m_Visible ? 2 : 1;
    m_Built = build->m_Inputs;
    m_BuiltZone = build->m_Zone;
    m_HasBuilt = true;
    m_Leftovers.push_back(std::move(build));
    FreeInSteps();
}

bool CItemListTodo::FreeLeftovers(long long deadline)
{
    while (!m_Leftovers.empty())
    {
        StepBuild& build = *m_Leftovers.back();
        if (!DeleteSome(build.m_Entries, deadline) || !build.m_Rows.FreeSome(deadline))
            return false;
        m_Leftovers.pop_back();
    }
    return true;
}

void CItemListTodo::ClearBuildLooks()
{
    m_BuildLooks.Clear();
    m_BuildFullSummary = -1;
}

bool CItemListTodo::AddGroupItems(SortableTodoItem* entry, int depth)
{
    CItemGroupItem* row = FillGroupItemData(entry);
    if (!row)
        return false;
    row->SetIndentLevel(depth);
    PlaceRow(row, entry->m_Component);
    for (SortableTodoItem* child : entry->m_Children)
        AddGroupItems(child, depth + 1);
    return true;
}

void CItemListTodo::PlaceRow(CItemGroupItem* row, CalendarComponent* component)
{
    if (!m_Match)
    {
        AddGroupItem(row, component);
        return;
    }
    RowMatch& match = *m_Match;
    const std::vector<CItemGroupItem*>& shown = *match.m_Shown;
    if (!match.m_Differs && match.m_Next < shown.size() && SameRow(shown[match.m_Next], row))
    {
        match.m_Next++;
        m_Components.push_back(component);
        m_Occurrences.push_back(wxDateTime());
        // A task's row serves the next task of its group.
        std::vector<CItemGroupItem*>& spare = *match.m_Spare;
        const uint64_t group = row->GetGroupIndex();
        if (!row->GetKey().empty() && group < spare.size() && !spare[group])
        {
            spare[group] = row;
            return;
        }
    }
    else
        match.m_Differs = true;
    delete row;
}

CItemGroupItem* CItemListTodo::MakeGroupRow(unsigned group, const wxString& key)
{
    if (m_Match && group < m_Match->m_Spare->size())
        if (CItemGroupItem* row = (*m_Match->m_Spare)[group])
        {
            (*m_Match->m_Spare)[group] = nullptr;
            return row;
        }
    return CreateGroupItem(group, key, false);
}

CItemGroupItem* CItemListTodo::FillGroupItemData(SortableTodoItem* entry)
{
    CalendarComponent* task = entry->m_Component;
    if (!task || !task->m_Component)
        return nullptr;
    ReadTask(entry);
    entry->m_DueTime = entry->m_Due;
    entry->m_Overdue = false;
    const wxString& uid = entry->m_Uid;

    // A sub-task hung below the task names it: the store's parents are
    // looked through only for a task without one listed.
    int variant = 1;
    if (!entry->m_Children.empty() || m_ParentUids.count(std::wstring_view(uid.wc_str(), uid.length())))
        variant = AreCollapsed(uid) ? 2 : 3;

    // The row's look is set below.
    const auto make = [this, &uid, variant](int group) -> CItemGroupItem* {
        if (CItemGroupItem* row = MakeGroupRow(static_cast<unsigned>(group + variant), uid))
            return row;
        return MakeGroupRow(static_cast<unsigned>(group), uid);
    };

    const icalproperty_status status = entry->m_Status;
    const int priority = entry->m_Priority;
    const wxDateTime now = CClock::Now();
    CItemGroupItem* row = nullptr;
    if (status == ICAL_STATUS_CANCELLED || status == ICAL_STATUS_COMPLETED)
    {
        entry->m_DueTime = wxDateTime();
        row = make(status == ICAL_STATUS_CANCELLED ? GROUP_CANCELLED : GROUP_COMPLETED);
    }
    if (!row && entry->m_DueTime.IsValid())
    {
        const bool overdue = entry->m_DueTime.IsEarlierThan(now);
        wxDateTime& bound = overdue ? m_LatestOverdue : m_EarliestNotOverdue;
        if (!bound.IsValid() ||
            (overdue ? entry->m_DueTime.IsLaterThan(bound) : entry->m_DueTime.IsEarlierThan(bound)))
            bound = entry->m_DueTime;
        if (overdue)
        {
            entry->m_Overdue = true;
            row = make(GROUP_OVERDUE);
        }
    }
    if (!row && PriorityGroup(priority) >= 0)
        row = make(PriorityGroup(priority));
    if (!row)
    {
        if (m_GroupAppearances.HasAppearance(GROUP_DUE_TODAY) && SameDay(entry->m_DueTime, now))
            row = make(GROUP_DUE_TODAY);
        else
            row = make(GROUP_ITEM);
    }
    if (!row)
        return nullptr;

    // The priority's records apply to every row of the task, beneath the
    // row's own.
    CAppearanceItemArray categories;
    if (m_Skin)
        categories = m_Skin->GetCategoryAppearances().CreateCategoryAppearance(task, TARGET_TASK_LIST, WindowName());
    CAppearanceItemArray priorities;
    if (PriorityGroup(priority) >= 0)
        priorities = m_GroupAppearances.GetAppearances(PriorityGroup(priority));
    const CAppearanceItemArray own = m_GroupAppearances.GetAppearances(static_cast<int>(row->GetGroupIndex()));
    const wxString& url = entry->m_Url;
    if (m_BuildFullSummary < 0)
        m_BuildFullSummary = WindowSetting(m_Window, &CConfig::m_ShowFullTodoSummary, true) ? 1 : 0;
    const bool fullSummary = m_BuildFullSummary == 1;
    if (categories.empty())
    {
        // The same look for every row of the group and priority: combined
        // once per build.
        const CAppearanceItemArray& look =
            m_BuildLooks.Get(row->GetGroupIndex(), PriorityGroup(priority), [&categories, &priorities, &own] {
                CAppearanceItemArray beneath =
                    CAppearanceContainer::CombineAppearances(&categories, &priorities, TARGET_ALL);
                CAppearanceItemArray made = CAppearanceContainer::CombineAppearances(&own, &beneath, TARGET_ALL);
                CAppearanceContainer::DeleteItems(beneath);
                return made;
            });
        FillRowCopy(row, look, url, fullSummary, entry->m_Text);
    }
    else
    {
        CAppearanceItemArray beneath = CAppearanceContainer::CombineAppearances(&categories, &priorities, TARGET_ALL);
        FillRow(row, CAppearanceContainer::CombineAppearances(&own, &beneath, TARGET_ALL), url, fullSummary,
                entry->m_Text);
        CAppearanceContainer::DeleteItems(beneath);
    }
    CAppearanceContainer::DeleteItems(categories);
    row->SetKey(uid);
    row->SetData(entry->m_GroupValue);
    row->SetDate(entry->m_DueTime);
    return row;
}

wxString CItemListTodo::CreateTodoString(CalendarComponent* task)
{
    SortableTodoItem entry;
    entry.m_Component = task;
    return CreateTodoString(&entry, ReadTextSettings());
}

CItemListTodo::TextSettings CItemListTodo::ReadTextSettings() const
{
    TextSettings settings;
    settings.m_ShowTime = WindowSetting(m_Window, &CConfig::m_TodoListShowTime, false);
    if (settings.m_ShowTime)
        settings.m_Primary = GetSorting(true);
    settings.m_ShowLocation = WindowSetting(m_Window, &CConfig::m_TodoListShowLocation, true);
    settings.m_ShowCalendar = WindowSetting(m_Window, &CConfig::m_TodoListShowCalendar, false);
    settings.m_ShowDueTime = WindowSetting(m_Window, &CConfig::m_TodoListShowDueTime, true);
    if (settings.m_ShowDueTime)
        settings.m_DueText = _("[Due %x]");
    return settings;
}

wxString CItemListTodo::CreateTodoString(SortableTodoItem* entry, const TextSettings& settings)
{
    CalendarComponent* task = entry->m_Component;
    if (!task || !task->m_Component)
        return wxString();
    ReadTask(entry);
    wxString text;
    if (settings.m_ShowTime)
    {
        const eTodoListSorting primary = settings.m_Primary;
        if (primary == TODO_SORT_DUE_DATE || primary == TODO_SORT_START_DATE)
        {
            wxDateTime start, end;
            bool allDay = false;
            CTimeConverter::GetStartAndEndTimes(task, start, end, allDay, false);
            const wxDateTime time = primary == TODO_SORT_DUE_DATE ? end : start;
            if (time.IsValid() && !allDay)
                text += TimeText(time) + " ";
        }
    }
    text += CUtil::GetBriefText(task->m_Component, false, false);
    const wxDateTime& due = entry->m_Due;
    CUtil::ReplaceKeywords(text, due);
    if (settings.m_ShowLocation)
    {
        wxString location;
        CUtil::GetProperty(task->m_Component, ICAL_LOCATION_PROPERTY, location);
        if (!location.empty())
            text += " (" + location + ")";
    }
    if (settings.m_ShowCalendar)
        text += " [" + CalendarNames(task) + "]";
    if (settings.m_ShowDueTime && due.IsValid())
    {
        auto found = settings.m_DueTexts.find(due.GetValue().GetValue());
        if (found == settings.m_DueTexts.end())
        {
            wxString dueText = settings.m_DueText;
            dueText.Replace("%x", DayText(due, true));
            found = settings.m_DueTexts.emplace(due.GetValue().GetValue(), " " + dueText).first;
        }
        text += found->second;
    }
    return text;
}

// ---- drawing and the timer ----

wxRect CItemListTodo::Draw(wxBitmap& target)
{
    m_DropTarget = nullptr;
    m_RowAboveLine = nullptr;
    m_TargetDepth = 0;
    wxRect drawn;
    if (m_Rows.empty())
        return drawn;
    if (m_Dragging)
        FindDraggedRow();
    // A drag finds its target among all rows.
    size_t first = 0;
    size_t last = m_Rows.size();
    if (!m_Dragging)
        RowsToDraw(target, first, last);
    for (size_t index = first; index < last; index++)
    {
        CItemGroupItem* row = m_Rows[index];
        const wxRect saved = row->GetRect();
        row->SetRect(wxRect(saved.GetPosition() + m_Rect.GetPosition(), saved.GetSize()));
        CItem* separator = row->GetSeparator();
        wxRect savedSeparator;
        if (separator)
        {
            savedSeparator = separator->GetRect();
            separator->SetRect(wxRect(savedSeparator.GetPosition() + m_Rect.GetPosition(), savedSeparator.GetSize()));
        }

        drawn.Union(row->Draw(target));
        // The row's task as gathered at the build (again only when the
        // store changed since): a repaint asks the store nothing.
        CalendarComponent* task = m_ProgressImage && !row->GetKey().empty() ? GetRowComponent(index) : nullptr;
        double fraction = 0;
        if (task && task->m_Component)
        {
            const icalproperty_status status = CCalendarManager::GetComponentStatus(task);
            int percent = 0;
            if (status == ICAL_STATUS_COMPLETED)
                fraction = 1;
            else if (status == ICAL_STATUS_INPROCESS &&
                     CUtil::GetProperty(task->m_Component, ICAL_PERCENTCOMPLETE_PROPERTY, percent))
                fraction = std::min(1.0, std::max(0.0, percent / 100.0));
        }
        if (fraction > 0)
        {
            const wxRect box = row->GetRect();
            m_ProgressImage->Create(false);
            m_ProgressImage->CalculateWidth();
            m_ProgressImage->CalculateHeight();
            m_ProgressImage->CalculateX(box.width, nullptr);
            m_ProgressImage->CalculateY(box.height, nullptr);
            m_ProgressImage->Initialize(box.GetSize());
            wxRect bar = m_ProgressImage->GetRect();
            bar.Offset(box.GetPosition());
            bar.width = static_cast<int>(fraction * bar.width);
            m_ProgressImage->SetRect(bar);
            drawn.Union(m_ProgressImage->Draw(target));
        }
        drawn.Union(row->DrawItemText(target));
        if (m_Dragging)
            DrawDragIndicators(target, index, row->GetRect());

        row->SetRect(saved);
        if (separator)
            separator->SetRect(savedSeparator);
    }
    return drawn;
}

eEventResult CItemListTodo::OnTimer()
{
    const wxDateTime now = CClock::Now();
    if (m_LastClearTime.IsValid() && (now - m_LastClearTime).GetMilliseconds() < 300000)
        return EVENT_NONE;
    for (const SortableTodoItem* entry : m_Entries)
    {
        if (entry->m_Overdue || !entry->m_DueTime.IsValid() || !entry->m_DueTime.IsEarlierThan(now))
            continue;
        if (m_LastOverdueRedraw.IsValid() && (now - m_LastOverdueRedraw).GetMilliseconds() <= 60000)
        {
            CLog::DateTime(LOG_DEBUG, "Redraw loop detected. Last redraw time is less than minute old.",
                           m_LastOverdueRedraw, false);
            return EVENT_NONE;
        }
        m_LastOverdueRedraw = now;
        return EVENT_REDRAW_ALL;
    }
    return EVENT_NONE;
}

// ---- properties and clearing ----

void CItemListTodo::Set(const wxString& name, const wxString& value)
{
    Revise();
    if (name.CmpNoCase("empty.text") == 0)
    {
        m_EmptyText = value;
        return;
    }
    if (SetGroupValue(c_GroupPrefixes, name, value))
        return;
    wxString rest;
    if (m_ProgressImage && StartsWith(name, "progressbar.", rest))
    {
        m_ProgressImage->Set(rest, value);
        return;
    }
    if (name.CmpNoCase("subtaskindent") == 0)
    {
        long step = 0;
        m_IndentStep = value.ToLong(&step) ? static_cast<int>(step) : 0;
        return;
    }
    CItemList::Set(name, value);
}

wxString CItemListTodo::Get(const wxString& name)
{
    if (name.CmpNoCase("count") == 0)
        return wxString::Format("%i", static_cast<int>(m_Entries.size()));
    if (name.CmpNoCase("empty.text") == 0)
        return m_EmptyText;
    wxString value;
    if (GetGroupValue(c_GroupPrefixes, name, value))
        return value;
    wxString rest;
    if (m_ProgressImage && StartsWith(name, "progressbar.", rest))
        return m_ProgressImage->Get(rest);
    if (name.CmpNoCase("subtaskindent") == 0)
        return wxString::Format("%i", m_IndentStep);
    return CItemList::Get(name);
}

bool CItemListTodo::ShowsChanged(const StoreChanges& changes)
{
    if (changes.m_Everything || RowsHold(changes))
        return true;
    // A dropped record may have been a task that no row shows (the child of
    // a collapsed task); any task that is stored now may show.
    for (const auto& change : changes.m_Records)
        if (!change.second || !change.first->m_Component ||
            icalcomponent_isa(change.first->m_Component) != ICAL_VEVENT_COMPONENT)
            return true;
    return false;
}

void CItemListTodo::ClearEvents(const wxString& calendarName)
{
    CLog::DebugArgs(L"Clearing tasks for calendar %s in list %s", W(calendarName), W(m_ID));
    EndDragOnRebuild();
    // A build under way may hold the calendar's tasks.
    DropStepBuild();
    m_HasBuilt = false;
    m_ParentUidsGeneration = 0;
    CItemList::ClearEvents(calendarName);
    // The store may have replaced tasks since the build: each is looked up
    // again by its UID (the store still holds the calendar's tasks).
    CCalendarManager* store = GetStore();
    for (size_t i = m_Entries.size(); i-- > 0;)
    {
        SortableTodoItem* entry = m_Entries[i];
        entry->m_Component = store ? store->GetComponent(entry->m_Uid) : nullptr;
        entry->m_TaskRead = false;
        if (calendarName.empty() || !entry->m_Component || OnlyInCalendar(entry->m_Component, calendarName))
        {
            delete entry;
            m_Entries.erase(m_Entries.begin() + static_cast<long>(i));
        }
    }
    CLog::DebugArgs(L"Number of tasks still left in the array: %i", static_cast<int>(m_Entries.size()));
}
