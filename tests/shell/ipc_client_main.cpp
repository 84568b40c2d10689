// A second process for the single-instance channel's tests: connects to
// the service of this user's runtime folder, sends each argument as one
// execute message and prints how many went out ("N sent"), or "no
// connection".
//
// Arguments: the topic, then messages of the form FORMAT:TEXT where FORMAT
// is u8, u16 or u32 (the text in that encoding, with its NUL), odd16 (UTF-16
// with one stray byte after the text's NUL) or big (TEXT is a byte count:
// that many "a" after the letter "a").
#include "IPCClient.h"
#include "IPCConnection.h"
#include "IPCServer.h"

#include <wx/init.h>
#include <wx/strconv.h>

#include <cstdio>
#include <string>

namespace
{
bool Send(wxConnectionBase* connection, const wxString& message)
{
    const wxString format = message.BeforeFirst(':');
    const wxString text = message.AfterFirst(':');
    if (format == "u8")
    {
        const wxScopedCharBuffer bytes = text.utf8_str();
        return connection->Execute(bytes.data(), bytes.length() + 1, wxIPC_UTF8TEXT);
    }
    if (format == "u16" || format == "odd16")
    {
        const wxCharBuffer bytes = text.mb_str(wxMBConvUTF16LE());
        std::string data(bytes.data(), bytes.length());
        data.append(2, '\0');
        if (format == "odd16")
            data.push_back('x');
        return connection->Execute(data.data(), data.size(), wxIPC_UTF16TEXT);
    }
    if (format == "u32")
    {
        const wxCharBuffer bytes = text.mb_str(wxMBConvUTF32LE());
        std::string data(bytes.data(), bytes.length());
        data.append(4, '\0');
        return connection->Execute(data.data(), data.size(), wxIPC_UTF32TEXT);
    }
    if (format == "big")
    {
        long count = 0;
        text.ToLong(&count);
        std::string data = "a" + std::string(static_cast<size_t>(count), 'a');
        return connection->Execute(data.data(), data.size() + 1, wxIPC_UTF8TEXT);
    }
    if (format == "bitmap")
        return connection->Execute("x", 2, wxIPC_BITMAP);
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    if (!init.IsOk() || argc < 2)
        return 2;
    CIPCClient client;
    if (!client.Connect("localhost", CIPCServer::GetServiceName(), wxString::FromUTF8(argv[1])))
    {
        printf("no connection\n");
        return 0;
    }
    int sent = 0;
    for (int i = 2; i < argc; ++i)
        if (Send(client.GetConnection(), wxString::FromUTF8(argv[i])))
            ++sent;
    printf("%d sent\n", sent);
    fflush(stdout);
    client.Disconnect();
    return 0;
}
