#pragma once

#include "Log.h"

#include <wx/arrstr.h>
#include <wx/log.h>

// Collects the logger's lines (all levels on) on the main thread for its
// lifetime, then puts the previous log target and mask back.
class CapturedLog : public wxLog
{
public:
    CapturedLog() : m_SavedMask(CLog::c_Mask)
    {
        CLog::c_Mask = 0x801F;
        m_Previous = wxLog::SetActiveTarget(this);
        m_WasEnabled = wxLog::EnableLogging(true);
    }
    ~CapturedLog() override
    {
        wxLog::SetActiveTarget(m_Previous);
        wxLog::EnableLogging(m_WasEnabled);
        CLog::c_Mask = m_SavedMask;
    }

    // True when some line holds the text.
    bool Contains(const wxString& text) const
    {
        for (const wxString& line : m_Lines)
            if (line.Contains(text))
                return true;
        return false;
    }
    wxString All() const { return wxJoin(m_Lines, '\n'); }
    void Reset() { m_Lines.clear(); }

protected:
    void DoLogText(const wxString& msg) override { m_Lines.Add(msg); }

private:
    wxArrayString m_Lines;
    wxLog* m_Previous = nullptr;
    int m_SavedMask;
    bool m_WasEnabled = true;
};
