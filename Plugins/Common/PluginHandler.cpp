/*
 * Queues a calendar's reads, writes and removals for a worker thread, and reads and edits the
 * properties of libical components. Write and Remove clone the caller's components;
 * CreateOperation wraps the clones in an AsyncOperation, which owns them, and appends it to the
 * online or the offline queue. The worker sleeps in WaitForNewOperation, takes an operation with
 * GetOperation and owns it from then on, or gives it back with PrependOperation. m_QueueMutex
 * guards both queues and the last read time, m_WakeMutex the count of queued operations; where
 * both are held, the queue mutex is taken first.
 */
#include "PluginHandler.h"

#include "Log.h"
#include "ParallelWork.h"
#include "PluginInterface.h"
#include "Util.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

namespace
{
// The RECURRENCE-ID line of an overridden occurrence, empty for anything
// else: a series and its overrides share their UID.
std::string RecurrenceLine(icalcomponent* component)
{
    // The whole line is compared as text, parameters included: the same moment written once in UTC
    // and once with a TZID counts as two different occurrences.
    icalproperty* property =
        component ? icalcomponent_get_first_property(component, ICAL_RECURRENCEID_PROPERTY) : nullptr;
    char* text = property ? icalproperty_as_ical_string_r(property) : nullptr;
    const std::string line = text ? text : "";
    free(text);
    return line;
}
} // namespace

// Copies the array of pointers, not the components behind them. From here on only this operation
// may free them.
AsyncOperation::AsyncOperation(ASYNC_OPERATION_TYPE operationType, const CIcalComponentArray& batch)
    : type(operationType), components(batch)
{
}

// A component listed twice, or still held by someone else, would be freed under its other user;
// that is why the queues are given clones.
AsyncOperation::~AsyncOperation()
{
    for (icalcomponent* component : components)
    {
        if (component)
            icalcomponent_free(component);
    }
    components.clear();
}

// The queue mutex is recursive because Read holds it while CreateOperation locks it again. The
// condition is built from m_WakeMutex, so that mutex must stay declared before it.
CPluginHandler::CPluginHandler(wxConfigBase* config, const wchar_t* name, const wchar_t* pluginName)
    : CCalendarHandler(config, name, pluginName), m_LastReadTime(icaltime_null_time()),
      m_QueueMutex(wxMUTEX_RECURSIVE), m_WakeMutex(wxMUTEX_DEFAULT), m_WakeCondition(m_WakeMutex)
{
}

CPluginHandler::~CPluginHandler()
{
    wxMutexLocker lock(m_QueueMutex);
    // Whoever drops a handler is expected to let its worker drain the queue
    // first; edits still queued here never reach the calendar, so say so.
    size_t unperformed = 0;
    // Only the online queue is counted, and only operations that would change the calendar; a lost
    // read loses no edit.
    for (const AsyncOperation* operation : m_Operations)
    {
        if (operation->type == ASYNC_OPERATION_WRITE || operation->type == ASYNC_OPERATION_REMOVE)
            ++unperformed;
    }
    if (unperformed > 0)
        LogArgs(LOG_WARNING, L"%i queued writes or removals were not carried out.",
                static_cast<int>(unperformed));

    for (AsyncOperation* operation : m_Operations)
        delete operation;
    m_Operations.clear();
    for (AsyncOperation* operation : m_OfflineOperations)
        delete operation;
    m_OfflineOperations.clear();
}

// True means that the read is queued, not that anything has been loaded. One lock spans the whole
// method, so a worker's SetLastReadTime cannot fall between the reset of the time and the queueing
// of the read.
bool CPluginHandler::Read()
{
    wxMutexLocker lock(m_QueueMutex);
    m_LastReadTime = icaltime_null_time();
    CreateOperation(true, ASYNC_OPERATION_READ, CIcalComponentArray());
    if (m_OfflineEnabled)
        CreateOperation(false, ASYNC_OPERATION_READ, CIcalComponentArray());
    return true;
}

// Cloning runs before any queue lock is taken, so a large batch does not hold up the worker.
void CPluginHandler::QueueCopies(ASYNC_OPERATION_TYPE type, const CIcalComponentArray& components)
{
    CreateOperation(true, type, DuplicateComponents(components));
    // The offline queue gets clones of its own: each operation frees what it holds.
    if (m_OfflineEnabled)
        CreateOperation(false, type, DuplicateComponents(components));
}

bool CPluginHandler::Write(CIcalComponentArray& components)
{
    QueueCopies(ASYNC_OPERATION_WRITE, components);
    return true;
}

bool CPluginHandler::Remove(CIcalComponentArray& components)
{
    QueueCopies(ASYNC_OPERATION_REMOVE, components);
    return true;
}

void CPluginHandler::CreateOperation(bool online, ASYNC_OPERATION_TYPE type,
                                     const CIcalComponentArray& components)
{
    // Reads pass with an empty batch, which is normal for them. A write or remove gets here empty
    // when the caller gave no components or none could be cloned.
    if ((type == ASYNC_OPERATION_WRITE || type == ASYNC_OPERATION_REMOVE) && components.empty())
        return;

    AsyncOperation* operation = new AsyncOperation(type, components);

    wxMutexLocker lock(m_QueueMutex);
    std::deque<AsyncOperation*>& queue = Queue(online);

    // A later single-item operation decides the item's final state on its
    // own, so an older single-item operation of the same item is dropped,
    // whatever its kind. Batches of several items and reads stay, and the
    // offline queue keeps everything. An item without UID identifies
    // nothing: it never replaces another item's operation. An overridden
    // occurrence is an item of its own beside its series.
    if (online && components.size() == 1)
    {
        const wxString uid = GetGuid(components[0]);
        if (!uid.empty())
        {
            const std::string recurrence = RecurrenceLine(components[0]);
            // The new operation goes to the back, not into the place of the one it replaces. With
            // "write A, read, write B" queued, a removal of A leaves "read, write B, remove A".
            for (auto it = queue.begin(); it != queue.end(); ++it)
            {
                AsyncOperation* queued = *it;
                if (queued->components.size() != 1)
                    continue;
                if (GetGuid(queued->components[0]) == uid && RecurrenceLine(queued->components[0]) == recurrence)
                {
                    LogArgs(LOG_DEBUG, L"Component \"%s\" is already in the operation queue. Removing it...",
                            static_cast<const wchar_t*>(uid.wc_str()));
                    queue.erase(it);
                    delete queued;
                    // The erase has invalidated the iterator, so the loop must not go on with it.
                    break;
                }
            }
        }
    }

    queue.push_back(operation);
    // Only online operations are counted and wake the worker. The push comes before the count, and
    // m_QueueMutex is still held, so a woken worker that asks for an operation waits briefly and
    // then finds it in the queue.
    if (online)
    {
        wxMutexLocker wake(m_WakeMutex);
        ++m_QueuedCount;
        m_WakeCondition.Broadcast();
    }
}

// Comparing a running count with the caller's `seen` catches operations queued while the worker
// was busy: with `seen` at 3 and the count at 5 it returns true without waiting and sets `seen` to
// 5. One true can thus stand for several operations, so the caller has to drain the queue. With ms
// at 0 or below it only polls. False can also come before the time is up, after WakeWorker for
// example.
bool CPluginHandler::WaitForNewOperation(unsigned long long& seen, int ms)
{
    wxMutexLocker lock(m_WakeMutex);
    if (m_QueuedCount == seen && ms > 0)
        m_WakeCondition.WaitTimeout(static_cast<unsigned long>(ms));
    const bool queued = m_QueuedCount != seen;
    seen = m_QueuedCount;
    return queued;
}

// The broadcast reaches only a thread that is already waiting; nothing is remembered for a later
// wait. The count stays as it is, so the woken wait returns false unless an operation was queued
// too.
void CPluginHandler::WakeWorker()
{
    wxMutexLocker lock(m_WakeMutex);
    m_WakeCondition.Broadcast();
}

// Puts the operation at the front, so that it runs before anything queued meanwhile and the order
// of edits is kept. The queue owns it again. No older or newer operation of the same item is
// looked for here.
void CPluginHandler::PrependOperation(bool online, AsyncOperation* operation)
{
    if (!operation)
        return;
    wxMutexLocker lock(m_QueueMutex);
    Queue(online).push_front(operation);
}

AsyncOperation* CPluginHandler::GetOperation(bool online, bool peek)
{
    wxMutexLocker lock(m_QueueMutex);
    std::deque<AsyncOperation*>& queue = Queue(online);
    if (queue.empty())
        return nullptr;
    AsyncOperation* operation = queue.front();
    if (!peek)
        queue.pop_front();
    return operation;
}

// Looks only at what is still queued: an operation that the worker has taken out is not found. The
// type must match exactly, so asking for a read does not find a refresh.
bool CPluginHandler::HasOperation(bool online, ASYNC_OPERATION_TYPE type)
{
    wxMutexLocker lock(m_QueueMutex);
    for (const AsyncOperation* operation : Queue(online))
    {
        if (operation->type == type)
            return true;
    }
    return false;
}

size_t CPluginHandler::GetOperationCount(bool online)
{
    wxMutexLocker lock(m_QueueMutex);
    return Queue(online).size();
}

// Returned by value under the lock, so the caller gets a consistent copy even while the other
// thread stores a new time.
icaltimetype CPluginHandler::GetLastReadTime()
{
    wxMutexLocker lock(m_QueueMutex);
    return m_LastReadTime;
}

void CPluginHandler::SetLastReadTime(const icaltimetype& time)
{
    wxMutexLocker lock(m_QueueMutex);
    m_LastReadTime = time;
}

// The result keeps the order of the input but can be shorter, since components that gave no clone
// are left out. The caller owns the clones.
CIcalComponentArray CPluginHandler::DuplicateComponents(const CIcalComponentArray& components)
{
    // A large batch (a bulk change) is copied on several threads. Copying
    // reads a component with the library's iterators: one listed twice is
    // never copied on two threads at once.
    const size_t count = components.size();
    // With 1000 components this allows 1000 / 256 = 3 threads if the machine has that many cores;
    // below 512 the calling thread works alone.
    unsigned threads = ThreadsFor(count, 256);
    if (threads > 1)
    {
        const std::unordered_set<const icalcomponent*> distinct(components.begin(), components.end());
        if (distinct.size() != count)
            threads = 1;
    }
    CIcalComponentArray clones(count, nullptr);
    // Each thread draws the next index from this counter until it reaches count, so the work gets
    // done even if some shares are never called. An index is handed out once, so no two threads
    // write the same slot and the array needs no lock.
    std::atomic<size_t> next{0};
    RunOnThreads(threads,
                 [&](unsigned)
                 {
                     for (size_t i = next++; i < count; i = next++)
                         clones[i] = CUtil::CloneComponent(components[i]);
                 });
    clones.erase(std::remove(clones.begin(), clones.end(), nullptr), clones.end());
    return clones;
}

wxString CPluginHandler::GetGuid(icalcomponent* component)
{
    if (!component)
        return wxEmptyString;
    return ConvertString(icalcomponent_get_uid(component));
}

wxString CPluginHandler::ConvertString(const char* text)
{
    if (!text)
        return wxEmptyString;
    // FromUTF8 gives an empty string for bytes that are not valid UTF-8. The checks of *text below
    // tell that failure from text that really is empty.
    wxString result = wxString::FromUTF8(text);
    if (result.empty() && *text)
        result = wxString(text, wxConvLocal);
    // Under a UTF-8 or the C locale the local decoding fails on the same
    // bytes; reading them as Latin-1 keeps the text (a UID, a summary)
    // instead of losing it.
    if (result.empty() && *text)
        result = wxString(text, wxConvISO8859_1);
    return result;
}

// On false, `value` is left as the caller had it.
bool CPluginHandler::GetProperty(icalcomponent* component, icalproperty_kind kind, wxString& value)
{
    if (!component)
        return false;
    icalproperty* property = icalcomponent_get_first_property(component, kind);
    if (!property || !icalproperty_get_value(property))
        return false;
    char* text = icalproperty_get_value_as_string_r(property);
    if (!text)
        return false;
    value = ConvertString(text);
    icalmemory_free_buffer(text);
    return true;
}

// Replaces every property of the kind by a single one; an empty value just removes them.
void CPluginHandler::SetProperty(icalcomponent* component, icalproperty_kind kind, const wxString& value)
{
    if (!component)
        return;
    RemoveProperty(component, kind);
    if (value.empty())
        return;

    const wxScopedCharBuffer utf8 = value.utf8_str();
    icalproperty* property = nullptr;
    if (kind == ICAL_ATTACH_PROPERTY)
    {
        icalattach* attach = icalattach_new_from_url(utf8.data());
        if (!attach)
            return;
        property = icalproperty_new_attach(attach);
        // The property holds a reference of its own to the attachment, so the one from its
        // creation is given up here.
        icalattach_unref(attach);
    }
    else if (kind == ICAL_URL_PROPERTY)
    {
        // A TEXT value here would be written as "URL;VALUE=TEXT:" with its
        // commas and semicolons escaped, which no reader takes for a link.
        property = icalproperty_new_url(utf8.data());
    }
    else
    {
        property = icalproperty_new(kind);
        if (property)
            icalproperty_set_value(property, icalvalue_new_text(utf8.data()));
    }
    if (property)
        icalcomponent_add_property(component, property);
}

void CPluginHandler::RemoveProperty(icalcomponent* component, icalproperty_kind kind)
{
    if (!component)
        return;
    // Removing while walking would move libical's iterator under us.
    std::vector<icalproperty*> found;
    for (icalproperty* p = icalcomponent_get_first_property(component, kind); p;
         p = icalcomponent_get_next_property(component, kind))
        found.push_back(p);
    // Removing only detaches a property and leaves it to the caller, so each one has to be freed
    // as well.
    for (icalproperty* p : found)
    {
        icalcomponent_remove_property(component, p);
        icalproperty_free(p);
    }
}

// The search moves the component's single built-in property iterator. A caller that walks the same
// component with icalcomponent_get_next_property must not call this, or any helper built on it,
// inside that loop. Names are compared with exact case.
icalproperty* CPluginHandler::GetFirstXProperty(icalcomponent* component, const char* name)
{
    if (!component || !name)
        return nullptr;
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_X_PROPERTY))
    {
        const char* xName = icalproperty_get_x_name(p);
        if (xName && strcmp(xName, name) == 0)
            return p;
    }
    return nullptr;
}

// An empty result means either no such property or one without text; GetFirstXProperty tells the
// two apart.
wxString CPluginHandler::GetXProperty(icalcomponent* component, const char* name)
{
    icalproperty* property = GetFirstXProperty(component, name);
    if (!property || !icalproperty_get_value(property))
        return wxEmptyString;
    return ConvertString(icalproperty_get_x(property));
}

// Replaces all properties of that name by one. Unlike SetProperty, an empty value does not stop it
// from adding the new property.
void CPluginHandler::CreateXProperty(icalcomponent* component, const char* name, const wxString& value)
{
    if (!component || !name)
        return;
    RemoveXProperty(component, name);
    icalproperty* property = icalproperty_new_x(value.utf8_str().data());
    if (!property)
        return;
    icalproperty_set_x_name(property, name);
    icalcomponent_add_property(component, property);
}

void CPluginHandler::RemoveXProperty(icalcomponent* component, const char* name)
{
    if (!component || !name)
        return;
    // Collected first and removed afterwards, for the same iterator reason as in RemoveProperty.
    std::vector<icalproperty*> found;
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_X_PROPERTY))
    {
        const char* xName = icalproperty_get_x_name(p);
        if (xName && strcmp(xName, name) == 0)
            found.push_back(p);
    }
    for (icalproperty* p : found)
    {
        icalcomponent_remove_property(component, p);
        icalproperty_free(p);
    }
}

// The presence of the property decides; its value is not read, so even "0" would make the
// component read-only.
bool CPluginHandler::IsComponentReadOnly(icalcomponent* component)
{
    return GetFirstXProperty(component, "X-VANTORELLE-READONLY") != nullptr;
}

// Does not look for an existing mark: a second call adds a second property, which leaves the
// answer of IsComponentReadOnly the same.
void CPluginHandler::SetComponentAsReadOnly(icalcomponent* component)
{
    if (!component)
        return;
    icalproperty* property = icalproperty_new_x("1");
    if (!property)
        return;
    icalproperty_set_x_name(property, "X-VANTORELLE-READONLY");
    icalcomponent_add_property(component, property);
}

namespace
{
const char* const c_UserAttachment = "X-VANTORELLE-ATTACHED";
}

void CPluginHandler::MarkUserAttachment(icalproperty* attach)
{
    // An attachment that is already marked is left alone, so repeated calls do not pile up
    // parameters.
    if (!attach || IsUserAttachment(attach))
        return;
    icalparameter* mark = icalparameter_new_x("1");
    icalparameter_set_xname(mark, c_UserAttachment);
    icalproperty_add_parameter(attach, mark);
}

// A null attach counts as not marked. The walk uses the property's own parameter iterator, so it
// must not run inside another walk over the same property's parameters.
bool CPluginHandler::IsUserAttachment(icalproperty* attach)
{
    for (icalparameter* p = attach ? icalproperty_get_first_parameter(attach, ICAL_X_PARAMETER) : nullptr; p;
         p = icalproperty_get_next_parameter(attach, ICAL_X_PARAMETER))
    {
        const char* name = icalparameter_get_xname(p);
        if (name && strcmp(name, c_UserAttachment) == 0)
            return true;
    }
    return false;
}

// The text is taken literally, with no placeholders filled in; a null text logs just the name
// prefix.
void CPluginHandler::Log(int level, const wchar_t* text)
{
    const wxString line = m_Name + ": " + (text ? text : L"");
    Vantorelle_Log(static_cast<unsigned int>(level), line.wc_str());
}

// Text from calendar data belongs in the arguments, not in `format`, where a percent sign in it
// would be read as a placeholder.
void CPluginHandler::LogArgs(int level, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const wxString text = CLog::Format(format ? format : L"", args);
    va_end(args);

    wxString line = m_Name + ": " + text;
    line.Replace("%", "%%");
    Vantorelle_Log(static_cast<unsigned int>(level), line.wc_str());
}
