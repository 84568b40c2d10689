#include "SleepMonitor.h"

#include <gio/gio.h>

namespace
{
struct Monitor
{
    CSleepMonitor::Callback resumed;
    GCancellable* cancellable = nullptr;
    GDBusConnection* bus = nullptr;
    guint subscription = 0;
};

Monitor c_Monitor;

void OnPrepareForSleep(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                       GVariant* parameters, gpointer)
{
    gboolean sleeping = TRUE;
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)")))
        return;
    g_variant_get(parameters, "(b)", &sleeping);
    if (!sleeping && c_Monitor.resumed)
        c_Monitor.resumed();
}

void OnBusReady(GObject*, GAsyncResult* result, gpointer data)
{
    // The attempt this answers is over; a newer one (after a stop and a
    // start) keeps its own.
    GCancellable* attempt = static_cast<GCancellable*>(data);
    if (attempt == c_Monitor.cancellable)
    {
        g_object_unref(c_Monitor.cancellable);
        c_Monitor.cancellable = nullptr;
    }
    g_object_unref(attempt);
    GError* error = nullptr;
    GDBusConnection* bus = g_dbus_connection_new_for_address_finish(result, &error);
    if (!bus)
    {
        // No system bus (a container, a test) or the listener was stopped.
        g_clear_error(&error);
        return;
    }
    if (!c_Monitor.resumed || c_Monitor.bus)
    {
        g_object_unref(bus);
        return;
    }
    c_Monitor.bus = bus;
    c_Monitor.subscription = g_dbus_connection_signal_subscribe(
        bus, "org.freedesktop.login1", "org.freedesktop.login1.Manager", "PrepareForSleep", "/org/freedesktop/login1",
        nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &OnPrepareForSleep, nullptr, nullptr);
}
} // namespace

void CSleepMonitor::Start(const Callback& resumed)
{
    c_Monitor.resumed = resumed;
    if (c_Monitor.bus || c_Monitor.cancellable)
        return;
    // A connection of our own, not the process's shared one: the shared
    // one ends the process when the bus goes away (a restart of the bus
    // must not end a calendar).
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr);
    if (!address)
        return;
    c_Monitor.cancellable = g_cancellable_new();
    g_dbus_connection_new_for_address(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, c_Monitor.cancellable, &OnBusReady, g_object_ref(c_Monitor.cancellable));
    g_free(address);
}

void CSleepMonitor::Stop()
{
    c_Monitor.resumed = nullptr;
    if (c_Monitor.cancellable)
    {
        g_cancellable_cancel(c_Monitor.cancellable);
        g_object_unref(c_Monitor.cancellable);
        c_Monitor.cancellable = nullptr;
    }
    if (c_Monitor.bus)
    {
        if (c_Monitor.subscription)
            g_dbus_connection_signal_unsubscribe(c_Monitor.bus, c_Monitor.subscription);
        c_Monitor.subscription = 0;
        g_dbus_connection_close(c_Monitor.bus, nullptr, nullptr, nullptr);
        g_object_unref(c_Monitor.bus);
        c_Monitor.bus = nullptr;
    }
}

bool CSleepMonitor::IsListening()
{
    return c_Monitor.subscription != 0;
}
