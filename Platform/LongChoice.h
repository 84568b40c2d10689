#pragma once

#include <wx/arrstr.h>
#include <wx/choice.h>

#include <gtk/gtk.h>

// A drop-down list of many entries (hundreds) filled at once. GTK's list
// builds a menu item for each entry and, for every entry added or removed
// one by one, looks its item up among all the others: filling or emptying a
// list of n entries so costs about n * n steps. This list takes its entries
// into a model that nothing watches, then hands the whole model to the
// list, which makes its menu once. It also asks only for the room of the
// entry it shows (see CChoiceSizing), not for that of its widest entry.
// Otherwise it is the toolkit's list.
class CLongChoice : public wxChoice
{
public:
    CLongChoice(wxWindow* parent, wxWindowID id);
    ~CLongChoice() override;

    // Appends the entries, in their order, as wxChoice::Append does.
    void AppendAll(const wxArrayString& entries);

protected:
    wxSize DoGetBestSize() const override;
    void GTKInsertComboBoxTextItem(unsigned int n, const wxString& text) override;

private:
    // The model being filled while the list does without one.
    GtkListStore* m_Filling = nullptr;
};
