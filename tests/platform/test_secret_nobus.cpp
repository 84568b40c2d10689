// The desktop backend where no session bus can be reached at all.
#include "SecretStore.h"
#include "SecretStoreLibsecret.h"

#include <gtest/gtest.h>

#include <cstdlib>

#ifdef VT_HAVE_LIBSECRET

TEST(LibsecretBackend, NoSessionBusReportsNoService)
{
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vantorelle-test-bus", 1);

    wxMemoryBuffer data;
    data.AppendData("secret", 7);
    EXPECT_EQ(CSecretStore::AddItem("Vantorelle", "alice", data), SECRET_NO_SERVICE);
    wxMemoryBuffer found;
    EXPECT_EQ(CSecretStore::FindItem("Vantorelle", "alice", found), SECRET_NO_SERVICE);
}

#endif
