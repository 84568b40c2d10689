#include "LongChoice.h"

#include "ChoiceSizing.h"

#include <algorithm>
#include <vector>

CLongChoice::CLongChoice(wxWindow* parent, wxWindowID id) : wxChoice(parent, id)
{
    CChoiceSizing::SizeByShownEntry(this);
}

namespace
{
// An empty model of the same columns as the model.
GtkListStore* EmptyLike(GtkTreeModel* model)
{
    std::vector<GType> types(static_cast<size_t>(gtk_tree_model_get_n_columns(model)));
    for (size_t i = 0; i < types.size(); i++)
        types[i] = gtk_tree_model_get_column_type(model, static_cast<int>(i));
    return gtk_list_store_newv(static_cast<int>(types.size()), types.data());
}

GtkTreeModel* ListModel(GtkWidget* widget)
{
    GtkTreeModel* model = widget && GTK_IS_COMBO_BOX(widget) ? gtk_combo_box_get_model(GTK_COMBO_BOX(widget)) : nullptr;
    return model && GTK_IS_LIST_STORE(model) ? model : nullptr;
}
} // namespace

CLongChoice::~CLongChoice()
{
    // The toolkit empties the list entry by entry as it goes: an empty model
    // of the same columns takes the full one's place first, which is then
    // freed whole. Entries that own client objects are left to the toolkit,
    // which frees those one by one.
    GtkTreeModel* model = ListModel(m_widget);
    if (!model || HasClientObjectData() || gtk_tree_model_iter_n_children(model, nullptr) == 0)
        return;
    GtkListStore* empty = EmptyLike(model);
    GTKDisableEvents();
    gtk_combo_box_set_model(GTK_COMBO_BOX(m_widget), GTK_TREE_MODEL(empty));
    GTKEnableEvents();
    g_object_unref(empty);
}

void CLongChoice::AppendAll(const wxArrayString& entries)
{
    GtkTreeModel* model = ListModel(m_widget);
    if (!model || IsSorted() || entries.empty())
    {
        Append(entries);
        return;
    }
    GtkComboBox* combo = GTK_COMBO_BOX(m_widget);
    const unsigned int count = GetCount();
    const int shown = gtk_combo_box_get_active(combo);
    // The list (and its popup menu, which a list without a model would
    // still take from the old one) watches an empty stand-in meanwhile.
    g_object_ref(model);
    GtkListStore* standIn = EmptyLike(model);
    GTKDisableEvents();
    gtk_combo_box_set_model(combo, GTK_TREE_MODEL(standIn));
    m_Filling = GTK_LIST_STORE(model);
    // The toolkit's own insertion (it keeps its record of the entries), the
    // rows going into the model that nothing watches now.
    DoInsertItems(wxArrayStringsAdapter(entries), count, nullptr, wxClientData_None);
    m_Filling = nullptr;
    gtk_combo_box_set_model(combo, model);
    if (shown >= 0)
        gtk_combo_box_set_active(combo, shown);
    GTKEnableEvents();
    g_object_unref(standIn);
    g_object_unref(model);
}

void CLongChoice::GTKInsertComboBoxTextItem(unsigned int n, const wxString& text)
{
    if (!m_Filling)
    {
        wxChoice::GTKInsertComboBoxTextItem(n, text);
        return;
    }
    // The text column of the toolkit's list, as it inserts entries.
    GtkTreeIter row;
    gtk_list_store_insert_with_values(m_Filling, &row, static_cast<int>(n), m_stringCellIndex,
                                      static_cast<const char*>(text.utf8_str()), -1);
}

wxSize CLongChoice::DoGetBestSize() const
{
    // As wide as the entry shown (at least as wide as an empty list asks
    // to be), not as the widest of all: measuring every entry takes long.
    int width = 80;
    const int shown = GetSelection();
    if (shown != wxNOT_FOUND)
    {
        int entry = 0;
        GetTextExtent(GetString(static_cast<unsigned int>(shown)), &entry, nullptr);
        width = std::max(width, entry);
    }
    return GetSizeFromTextSize(width);
}
