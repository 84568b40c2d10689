#include "Util.h"

#include "Action.h"
#include "CoreServices.h"
#include "LinkItem.h"
#include "Log.h"
#include "Opener.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/intl.h>

#include <fcntl.h>
#include <unistd.h>

namespace
{
// Button ids of the program's message boxes.
const int c_ButtonYes = 5103;

bool HasPairOfQuotes(const wxString& piece, wxUniChar quote)
{
    return piece.length() >= 2 && piece[0] == quote && piece.Last() == quote;
}

bool StartsWithNoCase(const wxString& text, const wxString& head)
{
    return text.length() >= head.length() && text.Left(head.length()).CmpNoCase(head) == 0;
}

void LogOpenResult(COpener::eResult result, const wxString& target)
{
    if (result == COpener::OPEN_REFUSED)
        CLog::WarningArgs(
            L"The link \"%s\" was not opened: only web and mail links and files that cannot run "
            L"by themselves are opened.",
            target.wc_str());
    else if (result == COpener::OPEN_FAILED)
        CLog::ErrorArgs(L"Unable to start xdg-open for the link \"%s\".", target.wc_str());
}

// Creates an empty file, never through a link that happens to lie there.
bool CreateEmptyFile(const wxString& path)
{
    int fd = open(path.fn_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}
} // namespace

Action* CUtil::ParseAction(const wxString& text)
{
    if (text.empty())
        return nullptr;

    size_t open = text.find('(');
    if (open == wxString::npos)
    {
        CLog::ErrorArgs(L"Parse error in action \"%s\".", text.wc_str());
        return nullptr;
    }

    Action* action = new Action;
    action->m_Name = text.Left(open);
    action->m_Name.Trim(true);

    // Scanning goes on after the first ")": every further "," or ")" outside
    // quotes ends one more argument, and what follows the last of them is
    // ignored. Skins and scripts rely on both.
    bool inDouble = false;
    bool inSingle = false;
    size_t start = open + 1;
    for (size_t i = open + 1; i < text.length(); ++i)
    {
        const wxUniChar c = text[i];
        if (c == '"' && !inSingle)
            inDouble = !inDouble;
        else if (c == '\'' && !inDouble)
            inSingle = !inSingle;
        else if ((c == ',' || c == ')') && !inDouble && !inSingle)
        {
            wxString piece = text.Mid(start, i - start);
            piece.Trim(false).Trim(true);
            if (HasPairOfQuotes(piece, '"') || HasPairOfQuotes(piece, '\''))
                piece = piece.Mid(1, piece.length() - 2);
            if (!piece.empty())
            {
                piece.Trim(true);
                action->m_Arguments.push_back(piece);
            }
            start = i + 1;
        }
    }

    if (inDouble || inSingle)
    {
        CLog::ErrorArgs(L"Parse error in action \"%s\".", text.wc_str());
        delete action;
        return nullptr;
    }
    return action;
}

wxString CUtil::ActionToString(const Action* action)
{
    if (!action)
        return wxEmptyString;
    wxString text = action->m_Name + "(";
    for (size_t i = 0; i < action->m_Arguments.size(); ++i)
    {
        if (i > 0)
            text += ",";
        text += "'" + action->m_Arguments[i] + "'";
    }
    return text + ")";
}

Action* CUtil::CopyAction(const Action* action)
{
    return action ? new Action(*action) : nullptr;
}

void CUtil::ExecuteLink(const LinkItem* link)
{
    if (!link)
        return;
    const wxString& target = link->m_Target;

    if (StartsWithNoCase(target, "file://"))
    {
        wxString path = wxFileSystem::URLToFileName(target).GetFullPath();
        LogOpenResult(COpener::OpenFile(path), target);
        return;
    }
    if (target.Contains("://") || StartsWithNoCase(target, "mailto:"))
    {
        LogOpenResult(COpener::OpenURL(target), target);
        return;
    }
    if (wxFileName::FileExists(target))
    {
        LogOpenResult(COpener::OpenFile(target), target);
        return;
    }

    // A path to a file that is not there. Only a file in an existing folder
    // can be made; anything else would have to leave as a link, and only web
    // and mail links do.
    wxFileName file(target);
    const wxString folder = file.GetPath();
    ICoreServices* services = GetCoreServices();
    if (folder.empty() || !wxFileName::DirExists(folder) || !services || wxFileName::DirExists(target) ||
        target.Lower().EndsWith(".desktop"))
    {
        LogOpenResult(COpener::OPEN_REFUSED, target);
        return;
    }

    int answer = services->ShowQuestion(nullptr, _("Do you want to create the file?"),
                                        wxString::Format(_("The file does not exist:\n%s"), target));
    if (answer != c_ButtonYes)
    {
        CLog::MessageArgs(L"The file \"%s\" does not exist and was not created.", target.wc_str());
        return;
    }

    const wxString fullPath = file.GetFullPath();
    CreateEmptyFile(fullPath);
    if (wxFileName::FileExists(fullPath))
    {
        LogOpenResult(COpener::OpenFile(fullPath), target);
        return;
    }
    services->ShowError(nullptr, wxString::Format(_("Unable to create the file \"%s\"."), fullPath),
                        _("The folder does not have write permissions."));
}
