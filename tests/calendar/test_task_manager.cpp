// Collapse state of tasks with sub-tasks, in memory and in "taskstates.ini".

#include "TaskManager.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <wx/filefn.h>

#include <unistd.h>

#include <string>

namespace
{

// Checks that collapse flags survive in "taskstates.ini" as well as in memory. Each test gets a
// new fixture, and the managers it creates share state only through the file at m_Path. A manager
// has to call ReloadTaskStates before its changes reach that file; from then on each collapse is
// saved at once.
class TaskManager : public ::testing::Test
{
protected:
    void SetUp() override { m_Path = m_Services.GetPath(PATH_SETTINGS) + "taskstates.ini"; }

    FakeCoreServices m_Services;
    wxString m_Path;
};

TEST_F(TaskManager, FlagsPersistAcrossReloads)
{
    // Apart from "plain", each uid has characters that could break an ini key or section:
    // separators, brackets, non-ASCII text, dots. "plain" is collapsed and expanded again, so the
    // check loop below starts at index 1.
    const wxString uids[] = {"plain", "a/b/c", "a=b", "[group]", "Ünïcødé €", ".."};
    {
        CTaskManager manager;
        manager.ReloadTaskStates();
        EXPECT_FALSE(manager.AreSubtasksCollapsed("plain"));
        for (const wxString& uid : uids)
            manager.CollapseSubtasks(uid);
        manager.ExpandSubtasks("plain");
    }
    const std::string file = ReadFile(m_Path);
    EXPECT_NE(file.find("[TaskStates]"), std::string::npos) << file;
    // The toolkit escapes "#" in keys; the key carries no "/".
    EXPECT_NE(file.find("FS\\#_c=1"), std::string::npos) << file;
    EXPECT_EQ(file.find("a/b"), std::string::npos) << file;
    // Expanding keeps the key with 0.
    EXPECT_NE(file.find("plain=0"), std::string::npos) << file;

    // A second manager starts with empty memory, so its answers can come only from the file.
    CTaskManager manager;
    manager.ReloadTaskStates();
    EXPECT_FALSE(manager.AreSubtasksCollapsed("plain"));
    for (size_t i = 1; i < sizeof(uids) / sizeof(uids[0]); ++i)
        EXPECT_TRUE(manager.AreSubtasksCollapsed(uids[i])) << uids[i].ToStdString();
    EXPECT_FALSE(manager.AreSubtasksCollapsed("unknown"));
}

TEST_F(TaskManager, ReloadReadsTheFileOverWhatIsInMemory)
{
    CTaskManager manager;
    manager.ReloadTaskStates();
    manager.CollapseSubtasks("kept");
    manager.CollapseSubtasks("changed");
    // The file loses one key and changes the other.
    ASSERT_TRUE(WriteFile(m_Path, "[TaskStates]\nchanged=0\nnew=1\nx_#FS#_y=1\n"));
    manager.ReloadTaskStates();
    // A reload merges: a key absent from the file keeps its value in memory, while "changed" goes
    // from 1 to 0.
    EXPECT_TRUE(manager.AreSubtasksCollapsed("kept"));
    EXPECT_FALSE(manager.AreSubtasksCollapsed("changed"));
    EXPECT_TRUE(manager.AreSubtasksCollapsed("new"));
    // "_#FS#_" in a key stands for "/", and is decoded even when its "#" is not escaped.
    EXPECT_TRUE(manager.AreSubtasksCollapsed("x/y"));
}

TEST_F(TaskManager, DamagedFileDoesNotStopTheStore)
{
    // The explicit length of 37 keeps the bytes from the embedded NUL on; without it the string
    // would end there.
    ASSERT_TRUE(WriteFile(m_Path, std::string("[TaskStates]\nword=maybe\nyes=1\n\xff\xfe\x00[[=\n", 37)));
    CTaskManager manager;
    manager.ReloadTaskStates();
    // A value that is not a number counts as not collapsed, and the valid line after it is still
    // read.
    EXPECT_FALSE(manager.AreSubtasksCollapsed("word"));
    EXPECT_TRUE(manager.AreSubtasksCollapsed("yes"));
    manager.CollapseSubtasks("after");
    CTaskManager again;
    again.ReloadTaskStates();
    EXPECT_TRUE(again.AreSubtasksCollapsed("after"));
}

TEST_F(TaskManager, FileIsReplacedNotRewritten)
{
    CTaskManager manager;
    // Before the first reload nothing is written.
    manager.CollapseSubtasks("early");
    EXPECT_TRUE(manager.AreSubtasksCollapsed("early"));
    EXPECT_FALSE(wxFileExists(m_Path));

    manager.ReloadTaskStates();
    manager.CollapseSubtasks("first");
    const std::string before = ReadFile(m_Path);
    const wxString link = m_Path + ".link";
    // The hard link holds on to the present file. Saving in place would show "second" through the
    // link too; putting a new file at m_Path leaves the link with the old content.
    ASSERT_EQ(::link(m_Path.fn_str(), link.fn_str()), 0);
    manager.CollapseSubtasks("second");
    EXPECT_EQ(ReadFile(link), before);
    EXPECT_NE(ReadFile(m_Path).find("second=1"), std::string::npos);
    ::unlink(link.fn_str());
}

} // namespace
