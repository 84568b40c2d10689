#include "ModalLoops.h"

#include <wx/dialog.h>
#include <wx/modalhook.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <vector>

namespace
{
// The modal dialogs open now, in the order they were opened, native ones
// included: every dialog's ShowModal tells the toolkit's hooks.
class CModalDialogs : public wxModalDialogHook
{
public:
    CModalDialogs() { Register(); }
    std::vector<wxDialog*> m_Open;
    // Those told to end whose ShowModal has not returned yet.
    std::vector<wxDialog*> m_Ending;

protected:
    int Enter(wxDialog* dialog) override
    {
        m_Open.push_back(dialog);
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override
    {
        for (std::vector<wxDialog*>* list : {&m_Open, &m_Ending})
        {
            const auto last = std::find(list->rbegin(), list->rend(), dialog);
            if (last != list->rend())
                list->erase(std::next(last).base());
        }
    }
};

CModalDialogs c_Dialogs;

// The menu GTK shows as a pop-up now, if any.
GtkWidget* ShownMenu()
{
    GtkWidget* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* entry = windows; entry && !found; entry = entry->next)
    {
        GtkWidget* window = GTK_WIDGET(entry->data);
        GtkWidget* child = GTK_IS_BIN(window) ? gtk_bin_get_child(GTK_BIN(window)) : nullptr;
        if (gtk_widget_get_visible(window) && child && GTK_IS_MENU(child) && gtk_widget_get_visible(child))
            found = child;
    }
    g_list_free(windows);
    return found;
}
} // namespace

wxString CModalLoops::EndInnermost()
{
    // A menu opens over a dialog, never below one.
    if (GtkWidget* menu = ShownMenu())
    {
        gtk_menu_shell_cancel(GTK_MENU_SHELL(menu));
        return "menu";
    }
    if (c_Dialogs.m_Open.empty())
        return wxString();
    wxDialog* dialog = c_Dialogs.m_Open.back();
    std::vector<wxDialog*>& ending = c_Dialogs.m_Ending;
    // Told already: its loop ends once control comes back to it.
    if (std::find(ending.begin(), ending.end(), dialog) != ending.end())
        return wxString();
    wxString title = dialog->GetTitle();
    // A dialog of GTK's own answers with its cancel response: gtk_dialog_run
    // returns it, and the toolkit's native dialogs (the file chooser) end
    // their modal loop on it. The toolkit's own dialogs end their loop.
    GtkWidget* widget = static_cast<GtkWidget*>(dialog->GetHandle());
    if (widget && GTK_IS_DIALOG(widget))
    {
        if (const gchar* gtkTitle = gtk_window_get_title(GTK_WINDOW(widget)))
            title = wxString::FromUTF8(gtkTitle);
        ending.push_back(dialog);
        gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_CANCEL);
    }
    else if (dialog->IsModal())
    {
        ending.push_back(dialog);
        dialog->EndModal(wxID_CANCEL);
    }
    else
        return wxString();
    return title.empty() ? wxString("dialog") : title;
}
