/*
 * Answers repeated look-ups of an item's properties from small arrays filled by one walk. The
 * constructor makes its index the thread's current one, and First consults that index only for the
 * same component. A kind the arrays cannot settle is asked of libical.
 */
#include "PropertyIndex.h"

namespace
{
thread_local CPropertyIndex* t_Current = nullptr;
}

CPropertyIndex::CPropertyIndex(icalcomponent* component, bool prefetchValues)
    : m_Component(component), m_Outer(t_Current)
{
    t_Current = this;
    if (!component)
        return;
    for (icalproperty* prop = icalcomponent_get_first_property(component, ICAL_ANY_PROPERTY); prop;
         prop = icalcomponent_get_next_property(component, ICAL_ANY_PROPERTY))
    {
        if (prefetchValues)
            __builtin_prefetch(icalproperty_get_value(prop));
        const icalproperty_kind kind = icalproperty_isa(prop);
        bool seen = false;
        for (int i = 0; i < m_Count && !seen; i++)
            seen = m_Kinds[i] == kind;
        if (seen)
            continue;
        // The arrays are full: later new kinds are only noted as missing, so Find no longer takes
        // absence as an answer.
        if (m_Count == c_Entries)
        {
            m_Complete = false;
            continue;
        }
        m_Kinds[m_Count] = kind;
        m_Properties[m_Count] = prop;
        m_Count++;
    }
}

// Indexes on a thread nest, so they must be destroyed in reverse order of their making.
CPropertyIndex::~CPropertyIndex()
{
    t_Current = m_Outer;
}

icalproperty* CPropertyIndex::Find(icalproperty_kind kind, bool& known) const
{
    for (int i = 0; i < m_Count; i++)
    {
        if (m_Kinds[i] == kind)
        {
            known = true;
            return m_Properties[i];
        }
    }
    known = m_Complete;
    return nullptr;
}

icalproperty* CPropertyIndex::First(icalcomponent* component, icalproperty_kind kind)
{
    if (!component)
        return nullptr;
    const CPropertyIndex* index = t_Current;
    if (index && index->m_Component == component && kind != ICAL_ANY_PROPERTY)
    {
        bool known = false;
        icalproperty* prop = index->Find(kind, known);
        if (known)
            return prop;
    }
    return icalcomponent_get_first_property(component, kind);
}
