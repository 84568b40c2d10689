// The desktop backend on a session bus where nobody provides the Secret
// Service: both calls must say "no service" at once, so that the caller
// can fall back, instead of failing in some other way or waiting.
#include "SecretStore.h"
#include "SecretStoreLibsecret.h"
#include "PrivateBus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#ifdef VT_HAVE_LIBSECRET

TEST(LibsecretBackend, BusWithoutSecretServiceReportsNoService)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.m_Ready) << "dbus-daemon did not start";
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.m_Address.c_str(), 1);

    CSecretStoreLibsecret store;
    wxMemoryBuffer data;
    data.AppendData("secret", 7);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(store.Add("Vantorelle", "alice", data), SECRET_NO_SERVICE);
    wxMemoryBuffer found;
    EXPECT_EQ(store.Find("Vantorelle", "alice", found), SECRET_NO_SERVICE);
    EXPECT_EQ(found.GetDataLen(), 0u);
    EXPECT_EQ(store.Remove("Vantorelle", "alice"), SECRET_NO_SERVICE);
    // D-Bus's own reply time-out is 25 s; an answer within a few seconds
    // shows the error came back instead of a wait running out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

#endif
