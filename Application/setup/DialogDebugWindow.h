#pragma once

#include "StringMapMapMap.h"

#include <wx/datetime.h>
#include <wx/dynarray.h>
#include <wx/frame.h>
#include <wx/string.h>

class wxBookCtrlBase;
class wxListCtrlBase;
class wxListEvent;

// A developer's window of named tables: one page per table, each a list
// whose rows and columns are filled through the static value interface.
// The values are kept whether or not the window is open; an open window
// shows every change of the pages it has. Main thread only.
class CDialogDebugWindow : public wxFrame
{
public:
    CDialogDebugWindow();
    ~CDialogDebugWindow() override;

    // ---- the value interface ----
    static void SetValue(const wxString& page, const wxString& row, const wxString& column, const wxString& value);
    static void SetValue(const wxString& page, const wxString& row, const wxString& column, int value);
    static void SetValue(const wxString& page, const wxString& row, const wxString& column,
                         const wxDateTime& value);
    static void SetValue(const wxString& page, const wxString& row, const wxString& column,
                         const wxArrayInt& value);
    static void ClearRow(const wxString& page, const wxString& row);
    static void ClearColumn(const wxString& page, const wxString& column);
    static void ClearRows(const wxString& page);

    // The stored tables.
    static CStringMapMapMap c_Data;

    // ---- the open window's lists ----
    void UpdateValue(const wxString& page, const wxString& row, const wxString& column, const wxString& value);
    void RemoveRow(const wxString& page, const wxString& row);
    void RemoveColumn(const wxString& page, const wxString& column);
    void RemoveRows(const wxString& page);
    // The list of the page with that title; null when there is none.
    wxListCtrlBase* GetListView(const wxString& page);
    void CreatePages();

    // Sorts the list of the selected page by a click on the column.
    void SortByColumn(int column);

private:
    void OnColumnClick(wxListEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void StoreAndDestroy();

    // The open window, if any.
    static CDialogDebugWindow* Find();

    wxString m_Name;
    wxBookCtrlBase* m_Book = nullptr;

    wxDECLARE_EVENT_TABLE();
};
