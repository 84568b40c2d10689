#pragma once

#include "CalendarManager.h"

// Where the store has an event filed: bucket(index) is called for each day
// bucket it is in, everyDay() when it is listed among the events of every
// day. An event whose buckets are not known is looked for in all of them.
template <typename Bucket, typename EveryDay>
void EachPlaceFiled(const CalendarComponent* event, Bucket&& bucket, EveryDay&& everyDay)
{
    if (CCalendarManager::FiledEveryDay(event))
        everyDay();
    else if (event->m_FirstBucket >= 0)
    {
        for (int index = event->m_FirstBucket;; index = (index + 1) % CCalendarManager::c_DayBuckets)
        {
            bucket(index);
            if (index == event->m_LastBucket)
                break;
        }
    }
    else
    {
        for (int index = 0; index < CCalendarManager::c_DayBuckets; index++)
            bucket(index);
        everyDay();
    }
}
