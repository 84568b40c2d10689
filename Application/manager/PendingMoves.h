#pragma once

#include "ShellDialogs.h"

#include <vector>

// Items on their way from one calendar to another. A move first writes the
// item to the target calendar (the store lists it in both); only when the
// target confirms that write is the item taken from the calendars it
// leaves. A write the target refuses or fails leaves the item where it was,
// drops the target from the item's calendars in the store and is reported.
//
// One object for the whole process, so that a move completes also after
// the manager window closed. Main thread only.
class CPendingMoves : public IWriteReportListener
{
public:
    static CPendingMoves& Get();
    ~CPendingMoves() override;

    // The item uid, now written to target, leaves the calendars named in
    // sources once target confirms the write.
    void Add(const wxString& uid, const wxString& target, const wxArrayString& sources);
    size_t GetCount() const { return m_Moves.size(); }
    // Forgets every move (the calendars were cleared and read again).
    void Clear();

    void OnWriteReport(bool success, const wxString& calendar, const wxArrayString& uids,
                       const wxString& reason) override;

private:
    CPendingMoves() = default;
    void Listen(bool on);
    bool m_Listening = false;

    struct Move
    {
        wxString uid;
        wxString target;
        wxArrayString sources;
    };
    std::vector<Move> m_Moves;
};
