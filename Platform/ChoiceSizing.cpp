#include "ChoiceSizing.h"

#include <wx/choice.h>

#include <gtk/gtk.h>

void CChoiceSizing::SizeByShownEntry(wxChoice* choice)
{
    GtkWidget* combo = choice ? choice->GetHandle() : nullptr;
    if (!combo || !GTK_IS_COMBO_BOX(combo))
        return;
    // The closed list shows its entry in a cell view, which fits the model
    // (every entry) unless told otherwise.
    GtkWidget* view = gtk_bin_get_child(GTK_BIN(combo));
    if (view && GTK_IS_CELL_VIEW(view))
        gtk_cell_view_set_fit_model(GTK_CELL_VIEW(view), FALSE);
}
