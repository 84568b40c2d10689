#pragma once

#include "ItemGroup.h"

// Repeats its template items in a grid of xcount columns and ycount rows.
// The templates are not drawn; every Create discards the copies made
// before and stamps each template once per cell, with the window
// substitutes XCOUNT and YCOUNT set to the cell's column and row (from 0)
// for the copy's coordinate and showmonth texts. The copies are the
// group's ordinary children.
class CItemGroupCopy : public CItemGroup
{
public:
    // Counts above this are cut to it, with a warning.
    static constexpr int c_MaxCount = 1000;
    // Items one copy group makes, the copy groups inside it included (a
    // copy of a template that holds other items counts them all); the
    // copies beyond are not made, with a warning.
    static constexpr int c_MaxTotal = 10000;

    CItemGroupCopy(CSkin* skin, IItemWindow* window);
    // Duplicates the templates and copies the count texts and values.
    explicit CItemGroupCopy(const CItemGroupCopy* other);
    // Deletes the templates (the copies go as children).
    ~CItemGroupCopy() override;

    CItem* Duplicate() const override;
    void Create(bool reExpand) override;
    void SetWindow(IItemWindow* window) override;
    void Set(const wxString& name, const wxString& value) override;
    wxString Get(const wxString& name) override;

    // Templates, not children.
    void AddItem(CItem* item) override;
    void RemoveItem(CItem* item) override;
    const CItemArray& GetTemplates() const { return m_Templates; }

private:
    // The count text evaluated, clamped to c_MaxCount (noted for the
    // warning of the outermost group being built).
    int EvaluateCount(const wxString& text, const char* name);

    CItemArray m_Templates;
    int m_XCount = 1;
    int m_YCount = 1;
    wxString m_XCountText = "1";
    wxString m_YCountText = "1";
    // The warnings this group gave as the outermost one being built: each
    // is given once (the group is built again at every layout).
    wxArrayString m_Warned;
};
