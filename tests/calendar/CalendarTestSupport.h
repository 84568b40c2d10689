#pragma once

// Small helpers shared by the calendar tests: libical items made in the
// test, and a log target that keeps the lines in memory.

#include "Log.h"

#include <wx/log.h>

#include <libical/ical.h>

#include <string>
#include <vector>

// A VEVENT with the given UID (none when uid is null) and SUMMARY.
inline icalcomponent* MakeEvent(const char* uid, const char* summary = "item")
{
    icalcomponent* event = icalcomponent_new_vevent();
    if (uid)
        icalcomponent_set_uid(event, uid);
    icalcomponent_set_summary(event, summary);
    return event;
}

inline icalcomponent* ParseComponent(const char* text)
{
    return icalparser_parse_string(text);
}

// Collects every logged line while it is the active target; restores the
// previous target and the logger's mask when it goes.
class MemoryLog : public wxLog
{
public:
    MemoryLog() : m_SavedMask(CLog::c_Mask)
    {
        CLog::c_Mask = LOG_ERROR | LOG_WARNING | LOG_MESSAGE | LOG_VERBOSE | LOG_DEBUG;
        m_Previous = wxLog::SetActiveTarget(this);
        wxLog::EnableLogging(true);
    }
    ~MemoryLog() override
    {
        wxLog::SetActiveTarget(m_Previous);
        CLog::c_Mask = m_SavedMask;
    }

    // Lines that contain the text.
    std::vector<std::string> Find(const std::string& text)
    {
        wxLog::FlushActive();
        std::vector<std::string> found;
        for (const std::string& line : m_Lines)
        {
            if (line.find(text) != std::string::npos)
                found.push_back(line);
        }
        return found;
    }

    std::vector<std::string> m_Lines;

protected:
    void DoLogText(const wxString& msg) override { m_Lines.push_back(std::string(msg.utf8_str())); }

private:
    wxLog* m_Previous = nullptr;
    int m_SavedMask;
};
