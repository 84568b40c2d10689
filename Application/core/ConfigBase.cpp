#include "ConfigBase.h"

namespace
{
const wxString c_SlashToken = "_#FS#_";
} // namespace

wxString CConfigBase::EncodeGroupName(const wxString& name)
{
    wxString encoded = name;
    encoded.Replace("/", c_SlashToken);
    return encoded;
}

wxString CConfigBase::DecodeGroupName(const wxString& name)
{
    wxString decoded = name;
    decoded.Replace(c_SlashToken, "/");
    return decoded;
}

bool CConfigBase::IsUsableGroupName(const wxString& encodedName)
{
    return !encodedName.empty() && encodedName != "." && encodedName != "..";
}
