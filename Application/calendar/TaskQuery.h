#pragma once

#include "CalendarComponent.h"

#include <memory>

class CCalendarManager;

// The store's query of every task a window's filter lets through
// (CCalendarManager::GetComponent into an empty result with an invalid day
// and QUERY_ALL_TASKS, which runs one of these at once), made in steps for a
// caller that hands the main loop control between them: the tasks are read
// with their sort keys, then sorted in runs that are merged. A step that
// finds the store or the process's time zone changed since the query began
// begins it again, so that it ends with what a query made at once then
// gives. Main thread.
class CTaskQuery
{
public:
    // The filter is copied; null lets every task through.
    CTaskQuery(CCalendarManager* store, const ComponentFilter* filter);
    ~CTaskQuery();
    CTaskQuery(const CTaskQuery&) = delete;
    CTaskQuery& operator=(const CTaskQuery&) = delete;

    // Works until the steady clock (CClock::SteadyMillis) passes the
    // deadline, after some work at least (LLONG_MAX: to the end); true once
    // the result is complete.
    bool Continue(long long deadline);
    // The tasks found, once complete: good as a GetComponent result is,
    // until the store changes.
    CComponentArray& GetResult();
    // How often a change of the store or the zone began it again.
    unsigned GetRestarts() const;
    // The steps made so far.
    unsigned GetSteps() const;
    // A number that changes with the process's time zone: the one the
    // tasks were read for (local times read of them hold for it).
    unsigned GetZone() const;

private:
    struct State;
    std::unique_ptr<State> m_State;
};
