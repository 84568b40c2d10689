// The skin's element and colour registries, and named colours.

#include "CapturedLog.h"
#include "Color.h"
#include "ElementBitmap.h"
#include "ElementFont.h"
#include "ElementSolid.h"
#include "ElementTestSupport.h"
#include "TestSupport.h"

#include <wx/filename.h>
#include <wx/fs_arc.h>
#include <wx/fs_zip.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <gtest/gtest.h>

namespace
{
// Checks how a skin stores and finds elements and colours by id, and then how the colour type
// works by itself. Each fixture test starts with an empty skin, fills it with objects made by new
// that are never deleted here, and looks them up again through the skin. Log text is part of the
// expected result, so a CapturedLog has to exist before the call whose message is wanted. Tests
// that use built-in images first write an image archive into the resources folder, which is read
// through the archive handler the fixture registers.
int CountLines(const CapturedLog& log, const wxString& text)
{
    int count = 0;
    // A line counts once however often it holds the text, so the result is a number of messages
    // and not of occurrences.
    for (const wxString& line : wxSplit(log.All(), '\n'))
        if (line.Contains(text))
            ++count;
    return count;
}

// Gives the bytes an image file of this type would have, without touching the disk. A failed save
// fails the test but does not stop it: the buffer then holds whatever was written until then.
wxMemoryBuffer Encode(const wxImage& image, wxBitmapType type)
{
    wxMemoryOutputStream out;
    EXPECT_TRUE(image.SaveFile(out, type));
    wxMemoryBuffer buffer;
    // The bytes are copied, because the stream and its buffer end with this function.
    buffer.AppendData(out.GetOutputStreamBuffer()->GetBufferStart(), out.GetSize());
    return buffer;
}

// "resources.zrc" in the resources folder with strips of the built-in
// images (three frames for the globe, 31 for the menu-bar icons).
void WriteArchive(const wxString& folder)
{
    // Opening the output file does not create its folder, so the folder is made first, with any
    // missing parents.
    wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
    wxFFileOutputStream file(folder + "resources.zrc");
    wxZipOutputStream zip(file);
    const struct
    {
        const char* name;
        // Width of the whole strip in pixels, with its frames side by side.
        int width;
    } images[] = {{"res/globe.png", 48},
                  {"res/schedule-drag-area.png", 8},
                  {"res/list-drag-start.png", 8},
                  {"res/list-drag-target.png", 8},
                  {"res/trayicon-mac.png", 31 * 4},
                  {"res/trayicon-large.png", 31 * 8}};
    for (const auto& image : images)
    {
        zip.PutNextEntry(image.name);
        // The height sets the frame size. Strips at least 31 * 4 = 124 wide hold 31 square frames,
        // so 248 gives a height of 248 / 31 = 8. The rest are 16 high, which makes the 48 wide
        // globe three frames of 16 by 16.
        GradientImage(image.width, image.width >= 31 * 4 ? image.width / 31 : 16, 0, 255)
            .SaveFile(zip, wxBITMAP_TYPE_PNG);
    }
    // Closing the zip writes its directory into the file, so this has to come before the file is
    // closed. Without it the archive could not be read back.
    zip.Close();
    file.Close();
}

class SkinRegistryTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // File system handlers are registered for the whole process, so one is added only if no
        // earlier suite has brought one that takes zip paths.
        if (!wxFileSystem::HasHandlerForPath("file:x.zip#zip:/a"))
            wxFileSystem::AddHandler(new wxArchiveFSHandler);
    }

    // Declared before the skin, so the services exist before the skin is built and until after it
    // is destroyed.
    FakeCoreServices m_Services;
    TestSkin m_Skin;
};
} // namespace

// One id holds one element. The overwrite flag decides whether a newcomer with the same id is
// turned down or takes the place of the stored one.
TEST_F(SkinRegistryTest, AddingKeepsTheFirstUnlessOverwriting)
{
    CElementSolid* first = new CElementSolid("fill");
    first->Set("color", "1,1,1");
    EXPECT_TRUE(m_Skin.AddElement(first, false));
    CapturedLog log;
    EXPECT_FALSE(m_Skin.AddElement(new CElementSolid("fill"), false));
    EXPECT_TRUE(log.Contains("The element already exists \"fill\"."));
    EXPECT_EQ(m_Skin.GetElement("fill"), first);
    // Three components read back as four: the missing alpha becomes 255.
    EXPECT_EQ(m_Skin.Get("fill", "color"), "1,1,1,255");

    CElementSolid* second = new CElementSolid("fill");
    // The pointer in first must not be used after this, since a replaced element is deleted.
    EXPECT_TRUE(m_Skin.AddElement(second, true));
    EXPECT_EQ(m_Skin.GetElement("fill"), second);

    EXPECT_FALSE(m_Skin.AddElement(nullptr, true));
    EXPECT_TRUE(log.Contains("The element is NULL."));
}

namespace
{
// Counts its own deletions.
class CountedElement : public CElementSolid
{
public:
    CountedElement(const wxString& id, int& deleted) : CElementSolid(id), m_Deleted(deleted) {}
    ~CountedElement() override { ++m_Deleted; }

private:
    // Refers to a counter in the test body, which ends before the fixture's skin does. A counted
    // element therefore has to be replaced before the test returns.
    int& m_Deleted;
};
} // namespace

// Handing in the pointer that is already stored must not run the normal replacement, which would
// delete the element and leave the skin with a dangling pointer. It is no duplicate either, so the
// answer is true even without overwriting.
TEST_F(SkinRegistryTest, AddingTheStoredElementAgainKeepsIt)
{
    int deleted = 0;
    CountedElement* element = new CountedElement("fill", deleted);
    ASSERT_TRUE(m_Skin.AddElement(element, false));
    for (bool overwrite : {true, false})
    {
        EXPECT_TRUE(m_Skin.AddElement(element, overwrite));
        EXPECT_EQ(deleted, 0);
        EXPECT_EQ(m_Skin.GetElement("fill"), element);
    }
    // Replaced by another element, it goes.
    ASSERT_TRUE(m_Skin.AddElement(new CElementSolid("fill"), true));
    EXPECT_EQ(deleted, 1);
}

TEST_F(SkinRegistryTest, LookupsOfMissingElements)
{
    CapturedLog log;
    // An empty id means that no element is wanted, so it gives null without a message.
    // CheckElement is silent too, as it only asks whether an element exists.
    EXPECT_EQ(m_Skin.GetElement(""), nullptr);
    EXPECT_FALSE(log.Contains("cannot be found"));
    EXPECT_FALSE(m_Skin.CheckElement("nope"));
    EXPECT_FALSE(log.Contains("cannot be found"));
    EXPECT_EQ(m_Skin.GetElement("nope"), nullptr);
    EXPECT_TRUE(log.Contains("The element cannot be found \"nope\"."));

    // Items ask at every cell of every draw: the log hears of each missing
    // id once per skin load.
    for (int i = 0; i < 500; ++i)
    {
        EXPECT_EQ(m_Skin.GetElement("nope"), nullptr);
        EXPECT_EQ(m_Skin.GetElement("gone"), nullptr);
    }
    // One line for 501 lookups: the single one above and 500 in the loop.
    EXPECT_EQ(CountLines(log, "The element cannot be found \"nope\"."), 1);
    EXPECT_EQ(CountLines(log, "The element cannot be found \"gone\"."), 1);
    // The ids already reported are remembered per skin object, so a new skin reports the same id
    // again and the shared log then holds two lines.
    TestSkin loadedAgain;
    EXPECT_EQ(loadedAgain.GetElement("nope"), nullptr);
    EXPECT_EQ(CountLines(log, "The element cannot be found \"nope\"."), 2);
}

TEST_F(SkinRegistryTest, BuiltInElementsYieldToTheSkins)
{
    WriteArchive(m_Services.GetPath(PATH_RESOURCES));
    CElementFont* own = new CElementFont("internal.font.small");
    own->Set("size", "20");
    // Has to be added before ReadElements, which adds the built-in elements without overwriting
    // and so leaves this font and its size of 20 in place.
    ASSERT_TRUE(m_Skin.AddElement(own, false));
    CapturedLog log;
    EXPECT_TRUE(m_Skin.ReadElements());
    EXPECT_TRUE(log.Contains("The element already exists \"internal.font.small\"."));
    EXPECT_EQ(m_Skin.Get("internal.font.small", "size"), "20");

    auto* globe = dynamic_cast<CElementBitmap*>(m_Skin.GetElement("internal.button.globe"));
    ASSERT_NE(globe, nullptr);
    EXPECT_EQ(globe->Get("frames"), "3");
    EXPECT_TRUE(globe->Get("file").EndsWith("resources.zrc#zip:/res/globe.png"));
    // Index 3 is still a valid frame of a strip with three frames, and it is 48 / 3 = 16 pixels
    // wide.
    ASSERT_NE(globe->GetBitmap(3), nullptr);
    EXPECT_EQ(globe->GetBitmap(3)->GetSize(), wxSize(16, 16));
    for (const char* id :
         {"internal.background.drag", "internal.todo.drag.start", "internal.todo.drag.target"})
    {
        auto* element = dynamic_cast<CElementBitmap*>(m_Skin.GetElement(id));
        ASSERT_NE(element, nullptr) << id;
        EXPECT_TRUE(element->HasBitmap(0)) << id;
    }
}

TEST_F(SkinRegistryTest, DefaultTrayIsMadeOnce)
{
    WriteArchive(m_Services.GetPath(PATH_RESOURCES));
    EXPECT_EQ(m_Skin.CreateDefaultTray(), "default.trayicon.large");
    auto* large = dynamic_cast<CElementBitmap*>(m_Skin.GetElement("default.trayicon.large"));
    ASSERT_NE(large, nullptr);
    ASSERT_NE(large->GetBitmap(31), nullptr);
    EXPECT_EQ(large->GetBitmap(31)->GetSize(), wxSize(8, 8));
    CElement* small = m_Skin.GetElement("default.trayicon");

    CapturedLog log;
    EXPECT_EQ(m_Skin.CreateDefaultTray(), "default.trayicon.large");
    // The second call offers both icons again and each is turned down with one line, so the
    // pointers fetched earlier stay valid.
    EXPECT_EQ(CountLines(log, "already exists"), 2);
    EXPECT_EQ(m_Skin.GetElement("default.trayicon"), small);
    EXPECT_EQ(m_Skin.GetElement("default.trayicon.large"), large);
}

// A registered name wins. Any other text is parsed as a colour, and text that is neither gives
// whatever CUtil::ParseColor makes of it.
TEST_F(SkinRegistryTest, ColoursByNameOrByText)
{
    CColor* red = new CColor("warm");
    red->Set("color", "250,10,10,200");
    EXPECT_TRUE(m_Skin.AddColor(red));
    EXPECT_EQ(m_Skin.GetColor("warm"), wxColour(250, 10, 10, 200));
    EXPECT_EQ(m_Skin.GetColor("255,0,0"), wxColour(255, 0, 0, 255));
    EXPECT_EQ(m_Skin.GetColor("no such"), CUtil::ParseColor("no such"));
    EXPECT_EQ(m_Skin.GetColor(""), CUtil::ParseColor(""));

    CColor* replacement = new CColor("warm");
    replacement->Set("color", "0,0,1");
    // Colours have no overwrite flag: a later one of the same name replaces the earlier, so red is
    // not used from here on.
    EXPECT_TRUE(m_Skin.AddColor(replacement));
    EXPECT_EQ(m_Skin.GetColor("warm"), wxColour(0, 0, 1, 255));

    CapturedLog log;
    EXPECT_FALSE(m_Skin.AddColor(nullptr));
    EXPECT_TRUE(log.Contains("The color is NULL."));

    // A colour that never had a value is its base colour, opaque black.
    m_Skin.AddColor(new CColor("blank"));
    EXPECT_EQ(m_Skin.GetColor("blank"), wxColour(0, 0, 0, 255));
}

TEST_F(SkinRegistryTest, SetAndGetReachElementsThenColours)
{
    m_Skin.AddElement(new CElementSolid("fill"), false);
    m_Skin.AddColor(new CColor("accent"));
    CapturedLog log;
    m_Skin.Set("fill", "color", "9,8,7");
    EXPECT_EQ(m_Skin.Get("fill", "color"), "9,8,7,255");
    EXPECT_FALSE(log.Contains("cannot be found"));

    m_Skin.Set("accent", "color", "255,0,0");
    // Elements are searched before colours, so reaching a colour this way leaves one message about
    // a missing element.
    EXPECT_EQ(CountLines(log, "The element cannot be found \"accent\"."), 1);
    EXPECT_EQ(m_Skin.GetColor("accent"), wxColour(255, 0, 0, 255));
    EXPECT_EQ(m_Skin.Get("accent", "color"), "255,0,0,255");

    m_Skin.Set("ghost", "color", "1");
    EXPECT_TRUE(log.Contains("CSkin::Set(): Unknown element or color: ghost"));
    EXPECT_EQ(m_Skin.Get("ghost", "color"), "");
    EXPECT_TRUE(log.Contains("CSkin::Get(): Unknown element or color: ghost"));
}

TEST_F(SkinRegistryTest, ImagesFromMemoryReplaceElements)
{
    // An element of another kind takes the id first, to show that CreateElement replaces it and
    // does not keep the first one.
    m_Skin.AddElement(new CElementSolid("download"), false);
    m_Skin.CreateElement(Encode(GradientImage(6, 4, 50), wxBITMAP_TYPE_JPEG), "picture.jpg", "download");
    auto* element = dynamic_cast<CElementBitmap*>(m_Skin.GetElement("download"));
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(dynamic_cast<CElementSolid*>(element), nullptr);
    ASSERT_NE(element->GetBitmap(0), nullptr);
    EXPECT_EQ(element->GetBitmap(0)->GetSize(), wxSize(6, 4));
    // JPEG has no alpha channel, so the pixels come out fully opaque.
    EXPECT_EQ(PixelAt(*element->GetBitmap(0), 3, 2).a, 255);

    // Transparent pixels of a PNG come out premultiplied.
    m_Skin.CreateElement(Encode(GradientImage(2, 2, 200, 100), wxBITMAP_TYPE_PNG), "glass.png", "glass");
    auto* glass = dynamic_cast<CElementBitmap*>(m_Skin.GetElement("glass"));
    ASSERT_NE(glass, nullptr);
    // The blue of 200 is scaled by the alpha of 100: 200 * 100 / 255 = 78.4, stored as 78.
    EXPECT_EQ(PixelAt(*glass->GetBitmap(0), 0, 0), (Px{0, 0, 78, 100}));

    CapturedLog log;
    wxMemoryBuffer junk;
    junk.AppendData("junk", 4);
    m_Skin.CreateElement(junk, "junk.png", "junk");
    EXPECT_TRUE(log.Contains("Unable to create the image: junk"));
    // Data that cannot be decoded leaves no element behind, not even an empty one.
    EXPECT_FALSE(m_Skin.CheckElement("junk"));
}

// The base colour is kept apart from the adjustments. Each reading starts from it again, so
// setting the hue back to 0 restores the red exactly.
TEST(NamedColour, AdjustmentsWorkFromTheBaseColour)
{
    CColor colour("c");
    colour.Set("color", "255,0,0");
    EXPECT_EQ(colour.Get("color"), "255,0,0,255");
    colour.Set("hue", "0.5");
    // A hue of 0.5 is half a turn around the colour circle, which takes red to cyan.
    EXPECT_EQ(colour.Get("color"), "0,255,255,255");
    EXPECT_EQ(colour.Get("hue"), "0.500000");
    colour.Set("hue", "0");
    // Field names are matched without regard to case.
    EXPECT_EQ(colour.Get("COLOR"), "255,0,0,255");

    struct Case
    {
        const char* brightness;
        const char* expected;
    } cases[] = {{"1", "255,255,255,100"}, {"-1", "0,0,0,100"}};
    for (const Case& c : cases)
    {
        CColor faded("f");
        faded.Set("color", "12,130,200,100");
        faded.Set("brightness", c.brightness);
        // The ends of the brightness range give pure white and pure black, while the alpha of 100
        // is left alone.
        EXPECT_EQ(faded.Get("color"), c.expected);
    }

    CapturedLog log;
    colour.Set("alpha", "3");
    EXPECT_TRUE(log.Contains("CColor::Set(): Unknown field: alpha"));
    EXPECT_EQ(colour.Get("alpha"), "");
    EXPECT_TRUE(log.Contains("CColor::Get(): Unknown field: alpha"));
    // The unknown field was logged and dropped, so the colour is what it was before.
    EXPECT_EQ(colour.Get("color"), "255,0,0,255");
}
