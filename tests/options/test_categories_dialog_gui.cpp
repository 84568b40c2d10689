// The category appearance dialog: picture sizes, which picture wins when
// two folders hold the same name, adding, removing and clearing categories,
// list and image values, and the working copies that reach the options
// dialog's maps only on OK.
#include "CategoryManager.h"
#include "ConfigFile.h"
#include "DialogCategories.h"
#include "OptionsTestSupport.h"
#include "ShellTestSupport.h"
#include "SkinManager.h"
#include "TestSupport.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/config.h>
#include <wx/listctrl.h>
#include <wx/propgrid/propgrid.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Null means the map has no entry of that name, as for notes.txt. A picture that could not be
// read, such as broken.png, still gives a pointer, so its picture.IsOk() must be checked as well.
const CategoryImage* Picture(const CCategoryImageMap& images, const char* name)
{
    const CCategoryImageMap::const_iterator found = images.find(name);
    return found == images.end() ? nullptr : found->second;
}

// A working value, "<none>" when the category or the key is missing.
wxString Value(const CStringMapMap& values, const char* category, const char* key)
{
    const CStringMapMap::const_iterator found = values.find(category);
    if (found == values.end())
        return "<none>";
    const CStringMap::const_iterator value = found->second.find(key);
    return value == found->second.end() ? wxString("<none>") : value->second;
}

// The number of keys stored for a category. Zero stands both for a category that is missing and
// for one that has no keys.
size_t Count(const CStringMapMap& values, const char* category)
{
    const CStringMapMap::const_iterator found = values.find(category);
    return found == values.end() ? 0 : found->second.size();
}

bool Has(const CStringSet& set, const char* key)
{
    return set.find(key) != set.end();
}

// A picture whose top-left pixel tells where it came from.
std::string Png(int width, int height, unsigned char red)
{
    // The red value works as the picture's identity: each test file gets its own number, and Red()
    // reads it back after the dialog has fitted the picture into its square. PNG is lossless, so
    // neighbouring values such as 1 and 2 stay distinct.
    return PngBytes(SolidImage(width, height, red, 0, 0));
}

// Gives each test a settings model, a skin manager and a category manager, all installed before
// the dialog is created. The tests then call the dialog's handlers directly or send it button
// events, and compare its working copies with the maps they passed in.
class CategoriesDialog : public testing::Test, protected SettingsModel
{
protected:
    void SetUp() override
    {
        // The dialog lists the names sorted, not in this order: with nothing removed or added, row
        // 0 is Holiday, row 1 Travel and row 2 Work. The row numbers given to SelectItem rely on
        // that.
        m_Model->m_DefaultCategories.m_Value = "Work;Holiday;Travel";
        m_Application.m_Skins = &m_Skins;
        SetShellApplication(&m_Application);
        m_Categories.ReloadCustomCategories();
        // Replaces the question for a category name, which would otherwise wait for a user.
        // c_Answer is static, so the lambda needs no capture and a test sets the next answer just
        // before it calls OnAdd.
        CDialogCategories::c_TextHook = [](wxWindow*, const wxString&, const wxString&) { return c_Answer; };
    }
    // Destroy() on a dialog only queues it for deletion. Pumping first lets queued dialogs go
    // while the shell application and the managers are still there; resetting the application
    // before that would leave their destructors without it.
    void TearDown() override
    {
        Pump();
        SetShellApplication(nullptr);
    }
    static void Pump() { PumpEvents(); }
    // For the type "list", values holds label:value pairs separated by semicolons, as in
    // "Small:1;Large:2", and defaultValue is one of the values, not a label. For "image", folder
    // names the skin subfolder that the setting takes its pictures from.
    void AddSetting(const wxString& skin, const wxString& name, const wxString& type, const wxString& values,
                    const wxString& folder, const wxString& defaultValue = wxEmptyString)
    {
        CustomCategorySetting* setting = new CustomCategorySetting;
        setting->name = name;
        setting->type = type;
        setting->values = values;
        setting->path = folder;
        setting->defaultValue = defaultValue;
        m_Categories.AddCategorySetting(skin, setting);
    }
    // A skin as a plain folder, built around name clashes: same.png is in both a (red 1) and b
    // (red 3), and b/custom.png (red 4) meets the file of the custom folder. The text file must be
    // passed over, while broken.png has a picture's name but no readable content.
    void WriteFolderSkin()
    {
        const wxString root = m_Folder.Path() + "Plain/";
        // The empty name creates the skin's root itself; the full flag also creates missing
        // parents.
        for (const char* folder : {"", "a", "b"})
            ASSERT_TRUE(wxFileName::Mkdir(root + folder, 0700, wxPATH_MKDIR_FULL));
        ASSERT_TRUE(WriteFile(root + "skin.xml", "<skin version=\"1.0\"><window id=\"W\" w=\"1\" h=\"1\"/></skin>"));
        ASSERT_TRUE(WriteFile(root + "a/same.png", Png(10, 10, 1)));
        ASSERT_TRUE(WriteFile(root + "a/only-a.png", Png(10, 10, 2)));
        ASSERT_TRUE(WriteFile(root + "b/same.png", Png(10, 10, 3)));
        ASSERT_TRUE(WriteFile(root + "b/custom.png", Png(10, 10, 4)));
        ASSERT_TRUE(WriteFile(root + "b/notes.txt", "no picture"));
        ASSERT_TRUE(WriteFile(root + "b/broken.png", "not a picture"));
    }
    // The same clashes inside a zip package. The order of the entries matters: a/same.png is
    // written before b/same.png, and the test expects the first one found to win.
    void WritePackage()
    {
        wxFFileOutputStream file(m_Folder.Path() + "Packed.vtskin", "wb");
        wxZipOutputStream zip(file);
        const std::vector<std::pair<const char*, std::string>> entries = {
            {"skin.xml", "<skin version=\"1.0\"><window id=\"W\" w=\"1\" h=\"1\"/></skin>"},
            {"a/same.png", Png(10, 10, 1)},
            {"b/same.png", Png(10, 10, 3)},
            {"b/custom.png", Png(10, 10, 4)}};
        for (const auto& entry : entries)
        {
            zip.PutNextEntry(entry.first);
            zip.Write(entry.second.data(), entry.second.size());
        }
        // Closing the zip stream writes the central directory at the end of the archive, so it has
        // to happen while the file stream below it is still open.
        zip.Close();
        file.Close();
    }
    // The user's own picture folder, with a custom.png of red 9 to tell it from the skin's red 4.
    // The path is stored without a trailing slash.
    void WriteCustomFolder()
    {
        const wxString custom = m_Folder.Path() + "custom";
        ASSERT_TRUE(wxFileName::Mkdir(custom, 0700));
        ASSERT_TRUE(WriteFile(custom + "/custom.png", Png(10, 10, 9)));
        m_Model->m_CustomCategoryIconPath.m_Value = custom;
    }
    // Reads near the centre because a small picture is centred, not enlarged: 10 x 10 in a 24 x 24
    // square covers 7 to 16 in both directions, so (12, 12) is inside it and the corner is not. A
    // missing or unreadable picture gives 0, a value no test file uses.
    static unsigned char Red(const CategoryImage* image)
    {
        return image && image->picture.IsOk() ? image->picture.ConvertToImage().GetRed(12, 12) : 0;
    }
    static std::vector<wxString> Rows(CDialogCategories* dialog)
    {
        std::vector<wxString> rows;
        for (long i = 0; i < dialog->GetList()->GetItemCount(); ++i)
            rows.push_back(dialog->GetList()->GetItemText(i));
        return rows;
    }

    static wxString c_Answer;
    // Members are destroyed in reverse order, so the folder outlives the managers declared after
    // it, and m_CategoryServices goes before the m_Categories it points to.
    TempFolder m_Folder;
    CSkinManager m_Skins;
    FakeShellApplication m_Application;
    CCategoryManager m_Categories;
    CategoryServices m_CategoryServices{&m_Categories};
};

wxString CategoriesDialog::c_Answer;
} // namespace

TEST_F(CategoriesDialog, PicturesAreFittedIntoTheSquare)
{
    struct Case
    {
        int width, height;
        wxRect placed;
    };
    // Pictures are only ever shrunk, keep their proportions and are centred with fractions
    // dropped. 20 x 10 stays as it is at ((24-20)/2, (24-10)/2) = (2, 7). 48 x 24 is halved to 24
    // x 12 with 6 rows above. 100 x 30 becomes 24 wide and 30*24/100 = 7.2, so 7 high, with 17/2 =
    // 8 rows above.
    const Case cases[] = {
        {20, 10, wxRect(2, 7, 20, 10)},
        {48, 24, wxRect(0, 6, 24, 12)},
        {100, 30, wxRect(0, 8, 24, 7)},
        {24, 24, wxRect(0, 0, 24, 24)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        // The caller owns the returned entry. Its setting and value are still empty here, since
        // this function knows only the pixels and not where they came from.
        std::unique_ptr<CategoryImage> image(
            CDialogCategories::CreateCategoryImage(SolidImage(c.width, c.height, 255, 0, 0)));
        EXPECT_TRUE(image->setting.empty() && image->value.empty());
        const wxImage picture = image->picture.ConvertToImage();
        ASSERT_EQ(picture.GetSize(), wxSize(24, 24));
        ASSERT_TRUE(picture.HasAlpha());
        // The box starts inside out, so a fully transparent result ends with a negative width and
        // height and can't match an expected rectangle.
        int left = 24, top = 24, right = -1, bottom = -1;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                if (picture.GetAlpha(x, y) > 0)
                {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
        EXPECT_EQ(wxRect(left, top, right - left + 1, bottom - top + 1), c.placed);
    }
    // A picture that cannot be read still makes an entry.
    std::unique_ptr<CategoryImage> none(CDialogCategories::CreateCategoryImage(wxImage()));
    EXPECT_FALSE(none->picture.IsOk());
}

TEST_F(CategoriesDialog, WhichPictureWinsFollowsWhereItWasFound)
{
    WriteFolderSkin();
    WritePackage();
    WriteCustomFolder();
    // The scan has to come after the files are written, as it makes both skins known under their
    // folder or package name, "Plain" and "Packed".
    m_Skins.RescanSkins(m_Folder.Path());
    for (const char* skin : {"Plain", "Packed"})
    {
        AddSetting(skin, "first", "image", "", "a/");
        // The backslash is deliberate input: the value expected below is "b/same.png", with a
        // forward slash.
        AddSetting(skin, "second", "image", "", "b\\");
        AddSetting(skin, "colour", "color", "", "");
    }
    struct Case
    {
        const char* skin;
        unsigned char same;       // whose "same.png"
        const char* sameValue;
        const char* sameSetting;
    };
    // A folder: the last scanned wins; a package: the first found; the
    // custom folder, scanned last, replaces a skin picture in both.
    const Case cases[] = {{"Plain", 3, "b/same.png", "second"}, {"Packed", 1, "#zip:/a/same.png", "first"}};
    // For Plain, a/same.png is found first and then replaced by b/same.png, so red, value and
    // setting all come from b. For Packed, the entry from a stays, and its value carries the
    // "#zip:/" prefix.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.skin);
        CDialogCategories* dialog = new CDialogCategories(nullptr, "Categories", c.skin);
        const CCategoryImageMap& images = dialog->GetImages();
        ASSERT_TRUE(Picture(images, "same.png"));
        EXPECT_EQ(Red(Picture(images, "same.png")), c.same);
        EXPECT_EQ(Picture(images, "same.png")->value, c.sameValue);
        EXPECT_EQ(Picture(images, "same.png")->setting, c.sameSetting);
        ASSERT_TRUE(Picture(images, "custom.png"));
        // Red 9 shows that the custom folder replaced the skin's red 4. Its value is the bare file
        // name and its setting is empty, which marks it as usable for every image setting.
        EXPECT_EQ(Red(Picture(images, "custom.png")), 9);
        EXPECT_EQ(Picture(images, "custom.png")->value, "custom.png");
        EXPECT_TRUE(Picture(images, "custom.png")->setting.empty());
        EXPECT_FALSE(Picture(images, "notes.txt"));
        dialog->Destroy();
        Pump();
    }
    CDialogCategories* dialog = new CDialogCategories(nullptr, "Categories", "Plain");
    ASSERT_TRUE(Picture(dialog->GetImages(), "broken.png"));
    EXPECT_FALSE(Picture(dialog->GetImages(), "broken.png")->picture.IsOk());
    EXPECT_EQ(dialog->GetTitle().BeforeFirst('.'), "Categories ");
    EXPECT_EQ(dialog->GetName(), "Categories");

    // The image row of "first" offers its own pictures and the custom ones,
    // then an empty entry; choosing a picture stores its value.
    dialog->SetCategoryValues(nullptr, nullptr);
    // Without maps from a caller, the list still holds the default categories; row 0 is Holiday,
    // the category whose values are read below.
    dialog->SelectItem(0);
    wxPGProperty* first = dialog->GetGrid()->GetPropertyByName("first");
    ASSERT_TRUE(first);
    std::vector<wxString> offered;
    for (unsigned i = 0; i < first->GetChoices().GetCount(); ++i)
        offered.push_back(first->GetChoices().GetLabel(i));
    // same.png is absent although folder a has one: the map keeps one entry per name, and in this
    // skin that entry belongs to "second". custom.png is offered because it belongs to no setting.
    EXPECT_EQ(offered, (std::vector<wxString>{"custom.png", "only-a.png", ""}));
    EXPECT_TRUE(first->IsValueUnspecified());
    // ChangePropertyValue acts like an edit by the user and sends the change event through which
    // the dialog stores the value; SetPropertyValue would send none. The number is the position in
    // the choices, so 1 is only-a.png.
    dialog->GetGrid()->ChangePropertyValue("first", 1L);
    EXPECT_EQ(Value(dialog->GetWorkingValues(), "Holiday", "first"), "a/only-a.png");
    dialog->GetGrid()->ChangePropertyValue("first", 2L);
    EXPECT_EQ(Value(dialog->GetWorkingValues(), "Holiday", "first"), "");
    dialog->Destroy();
}

TEST_F(CategoriesDialog, AddRemoveAndClear)
{
    AddSetting("S", "size", "list", "Small:1;Large:2", "", "1");
    AddSetting("S", "colour", "color", "", "", "10,20,30,255");
    CStringMapMap values;
    // Work gets a value of its own so that its row is bold, while Holiday, which has none, stays
    // normal.
    values["Work"]["colour"] = "1,2,3,255";
    CStringSet removed;
    removed.insert("Travel");
    CDialogCategories* dialog = new CDialogCategories(nullptr, "Categories", "S");
    dialog->Show();
    dialog->SetCategoryValues(&values, &removed);
    // A removed category without values is not listed.
    EXPECT_EQ(Rows(dialog), (std::vector<wxString>{"Holiday", "Work"}));
    EXPECT_EQ(dialog->GetList()->GetItemFont(1).GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_NE(dialog->GetList()->GetItemFont(0).GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_FALSE(dialog->GetRemoveButton()->IsEnabled());

    struct Refusal
    {
        const char* answer;
        const char* message;
    };
    // "work" is refused because of the listed "Work", so names are compared without regard to
    // case, and the message quotes the name as typed.
    const Refusal refusals[] = {{"", "You must give a name for the category."},
                                {"a/b", "It's not allowed to use the '/'-character in the name."},
                                {"work", "A category called \"work\" already exists."},
                                // The category file would read these as paths
                                // or as its group of removed categories.
                                {"..", "The name \"..\" is reserved and can't be used for a category."},
                                {".", "The name \".\" is reserved and can't be used for a category."},
                                {"RemovedCategories",
                                 "The name \"RemovedCategories\" is reserved and can't be used for a category."}};
    wxCommandEvent add(wxEVT_BUTTON, 1601);
    for (const Refusal& r : refusals)
    {
        // Emptied for each answer, so that the one message counted below belongs to this refusal.
        m_Services.m_Messages.clear();
        c_Answer = r.answer;
        dialog->OnAdd(add);
        ASSERT_EQ(m_Services.m_Messages.size(), 1u);
        EXPECT_EQ(m_Services.m_Messages[0].m_Title, "Unable to create the category!");
        EXPECT_EQ(m_Services.m_Messages[0].m_Message, r.message);
        EXPECT_EQ(Rows(dialog).size(), 2u);
    }
    // Re-adding a removed category takes it out of the removed set.
    c_Answer = "Travel";
    dialog->OnAdd(add);
    EXPECT_EQ(Rows(dialog), (std::vector<wxString>{"Holiday", "Travel", "Work"}));
    EXPECT_EQ(dialog->GetSelectedKey(), "Travel");
    // The single key is the CustomCategory marker, which gives the new category an entry in the
    // values before any setting has been changed.
    EXPECT_EQ(Count(dialog->GetWorkingValues(), "Travel"), 1u);
    EXPECT_EQ(Value(dialog->GetWorkingValues(), "Travel", "CustomCategory"), "true");
    EXPECT_FALSE(Has(dialog->GetWorkingRemoved(), "Travel"));
    // Every row shows the setting's default.
    wxPGProperty* size = dialog->GetGrid()->GetPropertyByName("size");
    ASSERT_TRUE(size);
    EXPECT_EQ(size->GetValueAsString(), "Small");

    // A list value: the label is shown, the value stored.
    dialog->GetGrid()->ChangePropertyValue("size", 1L);
    // Position 1 is "Large:2", so the part after the colon is stored, neither the label nor the
    // position.
    EXPECT_EQ(Value(dialog->GetWorkingValues(), "Travel", "size"), "2");
    EXPECT_EQ(dialog->GetList()->GetItemFont(1).GetWeight(), wxFONTWEIGHT_BOLD);

    // Clear: the row turns normal and shows the defaults.
    dialog->SelectItem(2);
    EXPECT_TRUE(dialog->GetClearButton()->IsEnabled());
    wxCommandEvent clear(wxEVT_BUTTON, 1604);
    dialog->OnClear(clear);
    EXPECT_TRUE(Count(dialog->GetWorkingValues(), "Work") == 0 && Value(dialog->GetWorkingValues(), "Work", "x") == "<none>");
    EXPECT_FALSE(dialog->GetClearButton()->IsEnabled());
    // The colour 1,2,3 set for Work is gone and the setting's default shows instead. Ten
    // characters are exactly the length of "(10,20,30)".
    EXPECT_EQ(dialog->GetGrid()->GetPropertyByName("colour")->GetValueAsString().Left(10), "(10,20,30)");

    // Remove: a middle row selects the row that moved up, the last row
    // the new last row, the only row nothing.
    wxCommandEvent remove(wxEVT_BUTTON, 1602);
    // The rows are Holiday, Travel, Work. Removing row 1 moves Work up into it; removing Work, now
    // last, selects Holiday; removing Holiday leaves the list and the grid empty.
    dialog->SelectItem(1);
    dialog->OnRemove(remove);
    EXPECT_EQ(dialog->GetSelectedKey(), "Work");
    EXPECT_TRUE(Has(dialog->GetWorkingRemoved(), "Travel"));
    dialog->OnRemove(remove);
    EXPECT_EQ(dialog->GetSelectedKey(), "Holiday");
    dialog->OnRemove(remove);
    EXPECT_EQ(dialog->GetList()->GetItemCount(), 0);
    EXPECT_EQ(dialog->GetGrid()->GetRoot()->GetChildCount(), 0u);
    EXPECT_FALSE(dialog->GetRemoveButton()->IsEnabled());
    EXPECT_FALSE(dialog->GetClearButton()->IsEnabled());

    // Cancel leaves the caller's maps as they were.
    wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
    dialog->GetEventHandler()->ProcessEvent(cancel);
    Pump();
    // By now the working copies have no Work values and hold all three names as removed. The
    // caller's maps still have only Work and only Travel.
    EXPECT_EQ(values.size(), 1u);
    EXPECT_EQ(removed.size(), 1u);
    // The dialog's size is saved on Cancel too; only the category edits are dropped.
    EXPECT_NE(m_Model->GetDialogSize("Dialog", "Categories"), wxSize(-1, -1));
}

TEST_F(CategoriesDialog, OkCopiesTheWorkingValuesBack)
{
    AddSetting("S", "colour", "color", "", "", "10,20,30,255");
    CStringMapMap values;
    CStringSet removed;
    CDialogCategories* dialog = new CDialogCategories(nullptr, "Categories", "S");
    // The dialog keeps these addresses and writes through them on OK, so both maps must live until
    // it has closed.
    dialog->SetCategoryValues(&values, &removed);
    dialog->SelectItem(0);
    dialog->GetGrid()->ChangePropertyValue("colour", WXVARIANT(wxColour(200, 100, 50)));
    wxCommandEvent remove(wxEVT_BUTTON, 1602);
    dialog->SelectItem(2);
    dialog->OnRemove(remove);
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    dialog->GetEventHandler()->ProcessEvent(ok);
    Pump();
    // A colour is stored as red, green, blue and alpha; the opaque wxColour adds the 255.
    EXPECT_EQ(values["Holiday"]["colour"], "200,100,50,255");
    EXPECT_TRUE(Has(removed, "Work"));
    // Removing a category has to change both maps: its name goes into the removed set and its
    // values go away. find is used here because operator[] would itself add Work.
    EXPECT_FALSE(values.find("Work") != values.end());
}

TEST_F(CategoriesDialog, ARemovedCategoryStaysRemovedWhenTheDialogOpensAgain)
{
    AddSetting("S", "colour", "color", "", "", "10,20,30,255");
    ASSERT_TRUE(WriteFile(m_Services.GetPath(PATH_SETTINGS) + "categories.ini",
                          "[S/Garden]\ncolour=1,2,3,255\n[S/Work]\ncolour=4,5,6,255\n"));
    // SetUp has already loaded the categories, before this file existed, so they must be read
    // again for Garden to be known.
    m_Categories.ReloadCustomCategories();
    // The options dialog's maps, loaded from the store as the Skins page
    // loads them.
    CStringMapMap values = m_Categories.GetAllCategoryValues("S");
    CStringSet removed = m_Categories.GetRemovedCategories("S");
    CDialogCategories* dialog = new CDialogCategories(nullptr, "Categories", "S");
    dialog->SetCategoryValues(&values, &removed);
    // Garden comes only from the file and the other names from the defaults; Work is in both and
    // is listed once.
    EXPECT_EQ(Rows(dialog), (std::vector<wxString>{"Garden", "Holiday", "Travel", "Work"}));
    dialog->SelectItem(0);
    wxCommandEvent remove(wxEVT_BUTTON, 1602);
    dialog->OnRemove(remove);
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    dialog->GetEventHandler()->ProcessEvent(ok);
    Pump();
    EXPECT_EQ(values.count("Garden"), 0u);
    EXPECT_EQ(removed.count("Garden"), 1u);

    // Opened again in the same options dialog: still removed, and OK
    // keeps it out of the values.
    dialog = new CDialogCategories(nullptr, "Categories", "S");
    // The second dialog starts from the maps the first one changed. The removed set has to win
    // over what the category manager loaded from the file, where Garden was stored.
    dialog->SetCategoryValues(&values, &removed);
    EXPECT_EQ(Rows(dialog), (std::vector<wxString>{"Holiday", "Travel", "Work"}));
    // OK without any edit must also leave the maps as they are: copying back a Garden entry here
    // would bring the category back while it is still marked as removed.
    dialog->GetEventHandler()->ProcessEvent(ok);
    Pump();
    EXPECT_EQ(values.count("Garden"), 0u) << "stored and marked removed at once";
    EXPECT_EQ(removed.count("Garden"), 1u);
}
