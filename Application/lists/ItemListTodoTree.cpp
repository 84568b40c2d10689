// The task list's hierarchy of sub-tasks and the tasks' custom positions.

#include "ItemListTodo.h"
#include "ItemListTodoSteps.h"

#include "CalendarManager.h"
#include "CoreServices.h"
#include "Log.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace
{
const wchar_t* W(const wxString& text)
{
    return text.wc_str();
}

const char* const c_PositionProperty = "X-VANTORELLE-TASK-POSITION";
const char* const c_PreviousProperty = "X-VANTORELLE-TASK-PREVIOUS";

// True when the entry is the candidate or one of its ancestors: attaching
// the entry below the candidate would close a loop.
bool IsAncestorOrSelf(const SortableTodoItem* entry, const SortableTodoItem* candidate)
{
    // Walks up from the candidate through m_Parent. It ends because OrganizeSome attaches an entry
    // only after this test has said no, which keeps the parent chains free of loops.
    for (const SortableTodoItem* walk = candidate; walk; walk = walk->m_Parent)
        if (walk == entry)
            return true;
    return false;
}

// A text of an entry as a key of the hierarchy's maps; the entry outlives
// the maps.
std::wstring_view Key(const wxString& text)
{
    return std::wstring_view(text.wc_str(), text.length());
}

// Empties the slots of the entry and of everything attached below it.
void ForgetSlots(const SortableTodoItem* entry, CSortableTodoItemArray& entries)
{
    // The slot is emptied only if it still holds this very entry, so a slot number that no longer
    // fits the array does no harm.
    if (entry->m_Slot < entries.size() && entries[entry->m_Slot] == entry)
        entries[entry->m_Slot] = nullptr;
    for (const SortableTodoItem* child : entry->m_Children)
        ForgetSlots(child, entries);
}
} // namespace

void CItemListTodo::GatherParentUids(CCalendarManager* store)
{
    // The set of parent UIDs is kept until the store or its generation changes. Generation 0,
    // which also stands for no store, never counts as up to date and leads to a new walk.
    const unsigned generation = store ? store->GetGeneration() : 0;
    if (generation != 0 && store == m_ParentUidsStore && generation == m_ParentUidsGeneration)
        return;
    m_ParentUids.clear();
    m_ParentUidTexts.clear();
    m_ParentUidsStore = store;
    m_ParentUidsGeneration = generation;
    if (!store)
        return;
    for (CalendarComponent* task : store->m_Tasks)
    {
        wxString parent;
        if (task && task->m_Component && CUtil::GetProperty(task->m_Component, ICAL_RELATEDTO_PROPERTY, parent) &&
            !parent.empty())
        {
            const std::wstring_view key(parent.wc_str(), parent.length());
            if (!m_ParentUids.count(key))
            {
                // The set holds views into these texts, so the text goes in first and the view is
                // taken from the stored copy, not from the local string. The container must keep
                // its elements in place as it grows.
                m_ParentUidTexts.push_back(parent.ToStdWstring());
                m_ParentUids.insert(m_ParentUidTexts.back());
            }
        }
    }
}

CItemListTodo::HierarchyState::~HierarchyState()
{
    for (SortableTodoItem* entry : m_Dropped)
        delete entry;
}

CItemListTodo::HierarchyState::UidSlots& CItemListTodo::HierarchyState::Probe(std::wstring_view uid, size_t hash)
{
    // The mask works only because the table's size is a power of two: with 16 slots, hash 35
    // starts at slot 3 and a search past slot 15 goes on at 0. The loop ends at the UID or at a
    // free slot, so the table must be allocated and never full.
    const size_t mask = m_SlotsOfUid.size() - 1;
    size_t at = hash & mask;
    // The hashes are compared first, so that texts are compared only when the hashes agree.
    while (m_SlotsOfUid[at].m_Used && (m_SlotsOfUid[at].m_Hash != hash || m_SlotsOfUid[at].m_Uid != uid))
        at = (at + 1) & mask;
    return m_SlotsOfUid[at];
}

CItemListTodo::HierarchyState::UidSlots* CItemListTodo::HierarchyState::Find(std::wstring_view uid, size_t hash)
{
    UidSlots& found = Probe(uid, hash);
    return found.m_Used ? &found : nullptr;
}

CItemListTodo::HierarchyState::UidSlots& CItemListTodo::HierarchyState::Insert(std::wstring_view uid, size_t hash)
{
    UidSlots& made = Probe(uid, hash);
    if (made.m_Used)
        return made;
    made.m_Used = true;
    made.m_Uid = uid;
    made.m_Hash = hash;
    // Marks a UID that has no slot yet. The caller must fill in m_First and m_Last right away, as
    // the indexing loop does.
    made.m_First = SIZE_MAX;
    return made;
}

void CItemListTodo::OrganizeTaskHierarchy(CSortableTodoItemArray& entries)
{
    // Runs the stepwise build in one go: with the furthest possible deadline, it counts on
    // OrganizeSome finishing in this single call.
    HierarchyState state;
    OrganizeSome(entries, state, LLONG_MAX);
}

// Returns false when the time is used up and true when the hierarchy is complete. Call it again
// with the same state and the same, unresized array until it is true. In between, attached entries
// stand both in the array and below their parents, and dropped ones leave null slots, so the array
// must not be used or freed as a plain list of owned entries. Indexing is finished before
// attaching starts, because a parent may stand after its child.
bool CItemListTodo::OrganizeSome(CSortableTodoItemArray& entries, HierarchyState& state, long long deadline)
{
    // The slots of every UID, in array order.
    const size_t none = entries.size();
    auto& nextSlot = state.m_NextSlot;
    const std::hash<std::wstring_view> hash;
    size_t done = 0;
    if (state.m_Phase == HierarchyState::INDEXING)
    {
        if (state.m_Next == 0)
        {
            nextSlot.assign(entries.size(), none);
            size_t slots = 16;
            // At least twice as many slots as entries, rounded up to a power of two for Probe: 10
            // entries need 20 and get 32.
            while (slots < 2 * entries.size())
                slots *= 2;
            state.m_SlotsOfUid.assign(slots, HierarchyState::UidSlots());
        }
        for (; state.m_Next < entries.size(); state.m_Next++, done++)
        {
            // Asked before the entry is worked on, so m_Next still names an entry not yet done
            // when the next call resumes.
            if (StepUsedUp(done, 64, deadline))
                return false;
            const size_t i = state.m_Next;
            // ForgetSlots needs this to find the entry's place again when it is dropped.
            if (entries[i])
                entries[i]->m_Slot = i;
            if (entries[i] && entries[i]->m_Component && entries[i]->m_Component->m_Component)
            {
                ReadTask(entries[i]);
                const std::wstring_view uid = Key(entries[i]->m_Uid);
                HierarchyState::UidSlots& slots = state.Insert(uid, hash(uid));
                // Slots of one UID form a chain in array order. For slots 2, 5 and 9, m_First is
                // 2, the links run 2 to 5 to 9, and m_Last is 9, whose link stays at the end mark.
                if (slots.m_First == SIZE_MAX)
                    slots.m_First = i;
                else
                    nextSlot[slots.m_Last] = i;
                slots.m_Last = i;
            }
        }
        state.m_Phase = HierarchyState::ATTACHING;
        state.m_Next = 0;
    }

    // Dropped entries are deleted at the end: the map above still holds
    // their UIDs.
    CSortableTodoItemArray& dropped = state.m_Dropped;
    // Takes the entry and everything below it out of the array before queueing it. Later entries
    // that name one of them as parent then find an empty slot and are dropped as well, unless
    // another entry has the same UID.
    const auto drop = [&entries, &dropped](SortableTodoItem* entry) {
        ForgetSlots(entry, entries);
        if (SortableTodoItem* parent = entry->m_Parent)
        {
            auto& siblings = parent->m_Children;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), entry), siblings.end());
            entry->m_Parent = nullptr;
        }
        dropped.push_back(entry);
    };

    const bool debug = (CLog::c_Mask & LOG_DEBUG) != 0;
    if (state.m_Phase == HierarchyState::ATTACHING)
    {
        for (; state.m_Next < entries.size(); state.m_Next++, done++)
        {
            if (StepUsedUp(done, 64, deadline))
                return false;
            const size_t i = state.m_Next;
            SortableTodoItem* entry = entries[i];
            if (!entry || !entry->m_Component || !entry->m_Component->m_Component)
                continue;
            const wxString& uid = entry->m_Uid;
            const wxString& parentUid = entry->m_ParentUid;

            if (parentUid.empty())
            {
                // Tested out here, because the arguments would otherwise look up the item's
                // position for each task even when nothing is logged.
                if (debug)
                    CLog::DebugArgs(L"Task: %s (%i - %llu) \"%s\" has no parent.", W(uid), static_cast<int>(i),
                                    static_cast<unsigned long long>(GetItemPosition(uid)), W(entry->m_Text));
                continue;
            }
            if (AreCollapsed(parentUid))
            {
                CLog::DebugArgs(L"Task: %s \"%s\" has collapsed parent %s.", W(uid), W(entry->m_Text),
                                W(parentUid));
                drop(entry);
                continue;
            }
            if (debug)
                CLog::DebugArgs(L"Task: %s (%i - %llu) \"%s\" has parent %s.", W(uid), static_cast<int>(i),
                                static_cast<unsigned long long>(GetItemPosition(uid)), W(entry->m_Text),
                                W(parentUid));
            if (parentUid == uid)
            {
                // A task naming itself stays where it is.
                CLog::DebugArgs(L"Task %s names itself as its parent.", W(uid));
                continue;
            }
            // The first entry with the parent's UID that still stands in the array wins. The
            // task's own slot is passed over, as several entries may share a UID.
            size_t k = entries.size();
            const std::wstring_view parentKey = Key(parentUid);
            if (const HierarchyState::UidSlots* candidates = state.Find(parentKey, hash(parentKey)))
                for (size_t slot = candidates->m_First; slot != none; slot = nextSlot[slot])
                    if (slot != i && entries[slot])
                    {
                        k = slot;
                        break;
                    }
            if (k == entries.size())
            {
                CLog::DebugArgs(L"The parent for task at %i was not found. It is probably collapsed.",
                                static_cast<int>(i));
                drop(entry);
                continue;
            }
            SortableTodoItem* parent = entries[k];
            // With A naming B and B naming A, A is attached below B first; at B's turn the walk up
            // from A meets B, so B stays at the top level.
            if (IsAncestorOrSelf(entry, parent))
            {
                // The parent already hangs below this task: the ring is cut
                // here.
                CLog::DebugArgs(L"Task %s would be its own ancestor through %s.", W(uid), W(parentUid));
                continue;
            }
            CLog::DebugArgs(L"Task at %i was moved to child of item %i", static_cast<int>(i),
                            static_cast<int>(k));
            parent->m_Children.push_back(entry);
            entry->m_Parent = parent;
        }
        state.m_Phase = HierarchyState::DONE;
    }

    // Only entries without a parent stay in the array, in their old order. The attached ones are
    // from now on reached through their parents' m_Children.
    CSortableTodoItemArray topLevel;
    for (SortableTodoItem* entry : entries)
        if (entry && !entry->m_Parent)
            topLevel.push_back(entry);
    entries.swap(topLevel);
    // The table points at UIDs of the dropped entries.
    state.m_SlotsOfUid = {};
    nextSlot = {};
    for (SortableTodoItem* entry : dropped)
        delete entry;
    // Emptied, because the state's destructor deletes whatever is still listed here.
    dropped.clear();
    return true;
}

int64_t CItemListTodo::GetItemPosition(const wxString& uid)
{
    CCalendarManager* store = GetStore();
    return GetItemPosition(store && !uid.empty() ? store->GetComponent(uid) : nullptr, uid);
}

// The position comes from the first source that has one: the task's own property, then the one
// kept in the configuration, then a number made from the UID. A stored 0 counts as not set, and so
// does a kept -1.
int64_t CItemListTodo::GetItemPosition(const CalendarComponent* task, const wxString& uid)
{
    if (!task || !task->m_Component || uid.empty())
        return 0;
    wxLongLong_t position = 0;
    if (CUtil::GetXProperty(task->m_Component, c_PositionProperty).ToLongLong(&position) && position != 0)
        return position;
    if (CConfig* config = GetCoreConfig())
    {
        const long long kept = config->GetCustomTodoPosition(uid);
        if (kept != 0 && kept != -1)
            return kept;
    }
    // The fallback is the same on each call for a given UID. For "ab" the sum is 97 + 98 = 195,
    // and shifted by 16 bits it gives 12779520.
    int64_t sum = 0;
    for (const wxUniChar character : uid)
        sum += static_cast<int64_t>(static_cast<wxUint32>(character.GetValue()) & 0xFF);
    return sum << 16;
}

void CItemListTodo::SetItemPosition(icalcomponent* component, int64_t position, const wxString& previousUid)
{
    if (!component)
        return;
    CUtil::SetXProperty(component, c_PositionProperty,
                        wxString::Format("%llu", static_cast<unsigned long long>(position)));
    // Without a previous task the property is removed, so that no earlier neighbour is left
    // standing beside the new position.
    if (!previousUid.empty())
        CUtil::SetXProperty(component, c_PreviousProperty, previousUid);
    else
        CUtil::RemoveXProperty(component, c_PreviousProperty);
}
