#include "PluginInterface.h"

#include "Log.h"

extern "C" void Vantorelle_Log(unsigned int level, const wchar_t* text)
{
    const wxString line(text ? text : L"");
    switch (level)
    {
    case LOG_ERROR:
        CLog::Error(line);
        break;
    case LOG_WARNING:
        CLog::Warning(line);
        break;
    case LOG_MESSAGE:
        CLog::Message(line);
        break;
    case LOG_VERBOSE:
        CLog::Verbose(line);
        break;
    default:
        CLog::Debug(line);
        break;
    }
}
