// The wake from sleep as the system tells it: logind's "PrepareForSleep"
// on the system bus, here a private bus where the test owns logind's name.
#include "PrivateBus.h"
#include "SleepMonitor.h"

#include <gio/gio.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>

namespace
{
// Runs the main context until the condition holds or the time is up. Given a condition that is
// never true, it serves as a fixed wait during which signals are still delivered.
bool Turn(const std::function<bool()>& condition, int milliseconds = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        // Does not block, so that the deadline is looked at again even when no event arrives; the
        // short sleep keeps the loop from spinning.
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(5000);
    }
    return true;
}

// Opens a new connection on each call instead of the shared one, so every caller is a separate
// peer on the bus. Errors come back as null.
GDBusConnection* Connect(const std::string& address)
{
    return g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
}

void Emit(GDBusConnection* connection, bool sleeping)
{
    g_dbus_connection_emit_signal(connection, nullptr, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                  "PrepareForSleep", g_variant_new("(b)", sleeping), nullptr);
    // Sends the queued signal out before returning; otherwise the wait that follows could start
    // too early.
    g_dbus_connection_flush_sync(connection, nullptr, nullptr);
}
} // namespace

TEST(SleepMonitor, AWakeFromLogindIsToldOnceAndOthersAreNotHeard)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.m_Ready) << "dbus-daemon did not start";
    // Must be set before the start, as GLib takes the system bus address from it when connecting.
    setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.m_Address.c_str(), 1);

    int wakes = 0;
    CSleepMonitor::Start([&wakes]() { ++wakes; });
    ASSERT_TRUE(Turn([] { return CSleepMonitor::IsListening(); }));

    // logind: the name's owner says the computer sleeps, then that it woke.
    GDBusConnection* logind = Connect(bus.m_Address);
    ASSERT_NE(logind, nullptr);
    GVariant* owned = g_dbus_connection_call_sync(logind, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "RequestName",
                                                  g_variant_new("(su)", "org.freedesktop.login1", 4u),
                                                  G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    ASSERT_NE(owned, nullptr);
    g_variant_unref(owned);

    Emit(logind, true);
    // The wait gives a wrongly counted signal time to arrive; checked at once, the 0 would prove
    // nothing.
    Turn([] { return false; }, 300);
    EXPECT_EQ(wakes, 0);
    Emit(logind, false);
    EXPECT_TRUE(Turn([&wakes] { return wakes == 1; }));

    // Another program on the bus cannot fake a wake.
    GDBusConnection* other = Connect(bus.m_Address);
    ASSERT_NE(other, nullptr);
    // The same path, interface and value as the real wake; only the sender differs, as this
    // connection does not own logind's name.
    Emit(other, false);
    Turn([] { return false; }, 300);
    EXPECT_EQ(wakes, 1);

    // Stopped, it tells nothing more.
    CSleepMonitor::Stop();
    EXPECT_FALSE(CSleepMonitor::IsListening());
    Emit(logind, false);
    Turn([] { return false; }, 300);
    EXPECT_EQ(wakes, 1);

    g_object_unref(other);
    g_object_unref(logind);
    unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}
