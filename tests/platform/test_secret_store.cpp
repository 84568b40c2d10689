/*
 * Checks the process-wide secret store through its static calls, with a store kept in memory
 * behind them. The fixture installs that store before each test and removes it afterwards, so
 * items do not carry over from one test to the next. The tests add, find and remove items and
 * compare both the result codes and the exact bytes. The last one works without the fixture and
 * checks which store is in use when none has been installed.
 */
#include "SecretStore.h"
#include "SecretStoreMemory.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The length is passed on explicitly, so zero bytes inside the text are kept; Text does the same
// on the way back.
wxMemoryBuffer Bytes(const std::string& text)
{
    wxMemoryBuffer buffer;
    buffer.AppendData(text.data(), text.size());
    return buffer;
}

std::string Text(const wxMemoryBuffer& buffer)
{
    return std::string(static_cast<const char*>(buffer.GetData()), buffer.GetDataLen());
}

// Installs a memory store as the process-wide store for one test.
class MemoryStoreInUse : public testing::Test
{
protected:
    void SetUp() override { CSecretStore::Set(&m_Store); }
    // The static side holds the address of m_Store, so it has to be cleared before the fixture is
    // destroyed.
    void TearDown() override { CSecretStore::Set(nullptr); }
    CSecretStoreMemory m_Store;
};
} // namespace

TEST_F(MemoryStoreInUse, AddThenFindGivesTheBytesBackIncludingZeros)
{
    // The length of 11 is needed: built from the literal alone, the string would stop at the first
    // zero, after 5 bytes.
    const std::string secret("p\xC3\xA4ss\0word\0", 11);
    ASSERT_EQ(CSecretStore::AddItem("Vantorelle", "alice@example.org", Bytes(secret)), SECRET_OK);

    wxMemoryBuffer found;
    ASSERT_EQ(CSecretStore::FindItem("Vantorelle", "alice@example.org", found), SECRET_OK);
    EXPECT_EQ(Text(found), secret);
}

TEST_F(MemoryStoreInUse, AddingAnExistingItemFailsAndKeepsTheFirst)
{
    ASSERT_EQ(CSecretStore::AddItem("Vantorelle", "bob", Bytes("first")), SECRET_OK);
    EXPECT_EQ(CSecretStore::AddItem("Vantorelle", "bob", Bytes("second")), SECRET_EXISTS);

    wxMemoryBuffer found;
    ASSERT_EQ(CSecretStore::FindItem("Vantorelle", "bob", found), SECRET_OK);
    EXPECT_EQ(Text(found), "first");
    EXPECT_EQ(m_Store.Count(), 1u);
}

TEST_F(MemoryStoreInUse, ItemsAreKeyedByServiceAndAccount)
{
    // The same account under another service, or spelled with another case, is an item of its own.
    ASSERT_EQ(CSecretStore::AddItem("Vantorelle", "carol", Bytes("a")), SECRET_OK);
    EXPECT_EQ(CSecretStore::AddItem("Other", "carol", Bytes("b")), SECRET_OK);
    EXPECT_EQ(CSecretStore::AddItem("Vantorelle", "Carol", Bytes("c")), SECRET_OK);

    wxMemoryBuffer found;
    EXPECT_EQ(CSecretStore::FindItem("Vantorelle", "dave", found), SECRET_NOT_FOUND);
    // A failed search leaves the buffer empty, so it can be used again for the next one, which
    // would append to it.
    EXPECT_EQ(found.GetDataLen(), 0u);
    ASSERT_EQ(CSecretStore::FindItem("Other", "carol", found), SECRET_OK);
    EXPECT_EQ(Text(found), "b");
}

TEST_F(MemoryStoreInUse, FindAppendsToWhatTheBufferHolds)
{
    ASSERT_EQ(CSecretStore::AddItem("Vantorelle", "erin", Bytes("tail")), SECRET_OK);
    wxMemoryBuffer found = Bytes("head:");
    ASSERT_EQ(CSecretStore::FindItem("Vantorelle", "erin", found), SECRET_OK);
    EXPECT_EQ(Text(found), "head:tail");
}

TEST_F(MemoryStoreInUse, RemovingAnItemLetsANewOneTakeItsPlace)
{
    ASSERT_EQ(CSecretStore::AddItem("Vantorelle", "gina", Bytes("old")), SECRET_OK);
    ASSERT_EQ(CSecretStore::AddItem("Vantorelle", "hank", Bytes("kept")), SECRET_OK);
    EXPECT_EQ(CSecretStore::RemoveItem("Vantorelle", "gina"), SECRET_OK);
    EXPECT_EQ(CSecretStore::RemoveItem("Vantorelle", "gina"), SECRET_NOT_FOUND);
    ASSERT_EQ(CSecretStore::AddItem("Vantorelle", "gina", Bytes("new")), SECRET_OK);
    wxMemoryBuffer found;
    ASSERT_EQ(CSecretStore::FindItem("Vantorelle", "gina", found), SECRET_OK);
    EXPECT_EQ(Text(found), "new");
    // The new "gina" and the untouched "hank".
    EXPECT_EQ(m_Store.Count(), 2u);
}

TEST_F(MemoryStoreInUse, AStoreWithoutServiceSaysSoForEveryCall)
{
    m_Store.m_Available = false;
    wxMemoryBuffer found;
    EXPECT_EQ(CSecretStore::AddItem("Vantorelle", "frank", Bytes("x")), SECRET_NO_SERVICE);
    EXPECT_EQ(CSecretStore::FindItem("Vantorelle", "frank", found), SECRET_NO_SERVICE);
    EXPECT_EQ(CSecretStore::RemoveItem("Vantorelle", "frank"), SECRET_NO_SERVICE);
    EXPECT_EQ(m_Store.Count(), 0u);
}

TEST(SecretStoreSelection, ClearingTheOverrideGoesBackToTheDefault)
{
    // Read before anything is installed, to have something to compare with after the override is
    // cleared.
    CSecretStore* const defaultStore = CSecretStore::Get();
    CSecretStoreMemory memory;
    CSecretStore::Set(&memory);
    EXPECT_EQ(CSecretStore::Get(), &memory);
    CSecretStore::Set(nullptr);
    EXPECT_EQ(CSecretStore::Get(), defaultStore);
#ifdef VT_HAVE_LIBSECRET
    EXPECT_NE(defaultStore, nullptr);
#else
    // A build without libsecret has no default store, so callers of Get must expect null.
    EXPECT_EQ(defaultStore, nullptr);
#endif
}
