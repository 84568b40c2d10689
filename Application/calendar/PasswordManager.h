#pragma once

#include <wx/buffer.h>
#include <wx/string.h>

// Turns calendar and proxy passwords into the forms kept in the settings
// file and back:
//   "os:" + Base64(account)   the password lives in the desktop's secret
//                             store (service "Vantorelle", the account name)
//   "rs:" + Base64(cipher)    enciphered under the per-installation seed
//   Base64(cipher)            enciphered under the machine id (read only)
// The enciphered plaintext is the password's UTF-8 bytes and one NUL.
// May be called from any thread.
class CPasswordManager
{
public:
    // Start-up: the machine id goes back to its default until SetMachineID.
    static void Initialize();

    static wxString StorePassword(const wxString& password, const wxString& account);
    static wxString RestorePassword(const wxString& stored, const wxString& account);
    // Removes the account's secret-store item, so that a new password can
    // take its place; false when there was none (or no store answers).
    static bool ForgetPassword(const wxString& account);

    // Adds the secret-store item; on success appends the account name's
    // UTF-8 bytes to `out`.
    static bool EncryptData(const wxMemoryBuffer& plain, wxMemoryBuffer& out, const wxString& account);
    // Looks the secret-store item up; on success appends its data to `out`.
    static bool DecryptData(wxMemoryBuffer& out, const wxString& account);

    // The key of stored values without prefix: eight ASCII letters that
    // come from the settings (default c_DefaultMachineID). Set on the main
    // thread before any worker runs.
    static void SetMachineID(const wxString& machineID);
    static wxMemoryBuffer GetMachineID();

    static const char* const c_DefaultMachineID;
};
