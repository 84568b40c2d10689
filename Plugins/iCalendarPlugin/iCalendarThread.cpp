#include "iCalendarThread.h"

#include "CalendarFileText.h"
#include "Log.h"
#include "PluginInterface.h"
#include "iCalendarHandler.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/stopwatch.h>
#include <wx/uri.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const char* const c_CalendarHeader = "PRODID:-//Vantorelle/iCalendarPlugin V%i.%i//EN\r\n"
                                     "VERSION:2.0\r\n"
                                     "METHOD:PUBLISH\r\n";

const wchar_t* W(const wxString& text)
{
    return static_cast<const wchar_t*>(text.wc_str());
}

bool ReadWholeFile(const std::string& path, std::string& text)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    if (fstat(fd, &info) == 0 && info.st_size > 0)
        text.reserve(static_cast<size_t>(info.st_size));
    char buffer[65536];
    for (;;)
    {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            close(fd);
            return false;
        }
        if (got == 0)
            break;
        text.append(buffer, static_cast<size_t>(got));
    }
    close(fd);
    return true;
}

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t done = write(fd, data, size);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        data += done;
        size -= static_cast<size_t>(done);
    }
    return true;
}

std::string Utf8(const wxString& text)
{
    return std::string(text.utf8_str().data());
}

// The path an ATTACH value names: the text after "file:" (an authority of
// "file://host/path" dropped), with percent escapes undone.
wxString AttachmentPath(const wxString& text)
{
    wxString rest = text.Mid(5);
    if (rest.StartsWith("//"))
    {
        const size_t slash = rest.find('/', 2);
        rest = slash == wxString::npos ? wxString() : rest.Mid(slash);
    }
    return wxURI::Unescape(rest);
}

bool IsFileReference(const wxString& text)
{
    return text.Lower().StartsWith("file:");
}

wxString FolderOf(const wxString& path)
{
    return wxFileName(path).GetPath(wxPATH_GET_VOLUME);
}

// Parse errors that the iCalendar library adds to what it reads never
// belong in a file.
void StripParseErrors(icalcomponent* component)
{
    std::vector<icalproperty*> found;
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_XLICERROR_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_XLICERROR_PROPERTY))
        found.push_back(p);
    for (icalproperty* p : found)
    {
        icalcomponent_remove_property(component, p);
        icalproperty_free(p);
    }
    for (icalcomponent* c = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT))
        StripParseErrors(c);
}

std::string ComponentText(icalcomponent* component)
{
    char* text = icalcomponent_as_ical_string_r(component);
    std::string result = text ? text : "";
    if (text)
        icalmemory_free_buffer(text);
    return result;
}

std::string PropertyText(icalproperty* property)
{
    char* text = icalproperty_as_ical_string_r(property);
    std::string result = text ? text : "";
    if (text)
        icalmemory_free_buffer(text);
    return result;
}

// The RECURRENCE-ID of a component in the form the file's pieces carry.
std::string RecurrenceKeyOf(icalcomponent* component)
{
    icalproperty* property = icalcomponent_get_first_property(component, ICAL_RECURRENCEID_PROPERTY);
    if (!property)
        return std::string();
    // Undo folding: libical folds with a line end and one space.
    std::string unfolded;
    const std::string raw = PropertyText(property);
    for (size_t i = 0; i < raw.size(); ++i)
    {
        if (raw[i] == '\r')
            continue;
        if (raw[i] == '\n')
        {
            if (i + 1 < raw.size() && (raw[i + 1] == ' ' || raw[i + 1] == '\t'))
                ++i;
            continue;
        }
        unfolded += raw[i];
    }
    return CCalendarFileText::RecurrenceKey(unfolded);
}

std::string UidOf(icalcomponent* component)
{
    const char* uid = icalcomponent_get_uid(component);
    return uid ? uid : "";
}
} // namespace

CiCalendarThread::CiCalendarThread(CiCalendarHandler* handler, iCalendarSettings* settings)
    : wxThread(wxTHREAD_JOINABLE), m_Handler(handler), m_FileSettings(settings)
{
}

CiCalendarThread::~CiCalendarThread()
{
    delete m_FileSettings;
}

wxThread::ExitCode CiCalendarThread::Entry()
{
    HandleOperations(m_Handler, 0, false);
    return 0;
}

unsigned int CiCalendarThread::Initialize(COffline*, bool)
{
    return OPERATION_OK;
}

unsigned int CiCalendarThread::Finalize()
{
    return OPERATION_OK;
}

unsigned int CiCalendarThread::WriteItems(icalcomponent*, COffline*)
{
    return OPERATION_FAILED;
}

unsigned int CiCalendarThread::RemoveItems(icalcomponent*)
{
    return OPERATION_FAILED;
}

wxString CiCalendarThread::GetCalendarPath() const
{
    wxFileName file(m_FileSettings ? m_FileSettings->fileName : wxString());
    const wxString settings = *Vantorelle_GetPath(9);
    file.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE, settings);
    return file.GetFullPath();
}

wxString CiCalendarThread::AttachmentFileName(const wxString& fullName, const wxString& uid)
{
    wxString name = fullName + "~" + uid;
    // The UID comes from calendar data: it must not name another folder.
    name.Replace("/", "_");
    name.Replace("\\", "_");
    name.Replace("..", "__");
    if (name.empty())
        name = "_";
    return name;
}

unsigned int CiCalendarThread::ReadItems(COffline*, const icaltimetype&, bool)
{
    const wxString path = GetCalendarPath();
    if (!wxFileName::FileExists(path))
    {
        m_Handler->LogArgs(LOG_WARNING, L"The file \"%s\" does not exist.", W(path));
        return OPERATION_FAILED;
    }
    std::string text;
    if (!ReadWholeFile(std::string(path.fn_str()), text))
    {
        m_Handler->LogArgs(LOG_ERROR, L"Unable to open file \"%s\" for reading.", W(path));
        return OPERATION_FAILED;
    }
    // The iCalendar library does not take a byte-order mark for text.
    const char* start = text.c_str();
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        start += 3;

    icalcomponent* root = *start ? icalparser_parse_string(start) : nullptr;
    std::string().swap(text);

    std::vector<icalcomponent*> tops;
    if (root && icalcomponent_isa(root) == ICAL_XROOT_COMPONENT)
    {
        for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_ANY_COMPONENT); c;
             c = icalcomponent_get_next_component(root, ICAL_ANY_COMPONENT))
            tops.push_back(c);
    }
    else if (root)
        tops.push_back(root);

    int events = 0;
    int tasks = 0;
    for (icalcomponent* calendar : tops)
    {
        if (ShouldQuit())
            break;
        if (icalcomponent_isa(calendar) != ICAL_VCALENDAR_COMPONENT)
            continue;

        std::vector<icalcomponent*> children;
        for (icalcomponent* c = icalcomponent_get_first_component(calendar, ICAL_ANY_COMPONENT); c;
             c = icalcomponent_get_next_component(calendar, ICAL_ANY_COMPONENT))
            children.push_back(c);

        // Exceptions wait until every master of this calendar is handed over.
        std::vector<icalcomponent*> exceptions;
        for (icalcomponent* child : children)
        {
            if (ShouldQuit())
                break;
            const icalcomponent_kind kind = icalcomponent_isa(child);
            if (kind != ICAL_VEVENT_COMPONENT && kind != ICAL_VTODO_COMPONENT &&
                kind != ICAL_VTIMEZONE_COMPONENT)
                continue;
            // Handed over by taking it out of the parsed tree: the same as a
            // copy, without the cost of one (copying costs as much as parsing).
            icalcomponent_remove_component(calendar, child);
            if (kind == ICAL_VTIMEZONE_COMPONENT)
            {
                Vantorelle_AddTimeZone(child);
                continue;
            }
            if (kind == ICAL_VEVENT_COMPONENT)
                ++events;
            else
                ++tasks;
            if (icalcomponent_get_first_property(child, ICAL_RECURRENCEID_PROPERTY))
                exceptions.push_back(child);
            else
                Vantorelle_AddComponent(child, m_Handler, 0);
        }
        for (icalcomponent* exception : exceptions)
            Vantorelle_AddComponent(exception, m_Handler, 0);
    }

    m_Handler->LogArgs(LOG_MESSAGE, L"Read %i VEVENTs and %i VTODOs from file \"%s\"", events, tasks,
                       W(path));
    if (root)
        icalcomponent_free(root);
    return OPERATION_OK;
}

unsigned int CiCalendarThread::WriteItems(const CIcalComponentArray& components, COffline*)
{
    return ChangeFile(components, CHANGE_WRITE);
}

unsigned int CiCalendarThread::RemoveItems(const CIcalComponentArray& components)
{
    return ChangeFile(components, CHANGE_REMOVE);
}

void CiCalendarThread::PostError(const wxString& text)
{
    m_Handler->Log(LOG_ERROR, text.wc_str());
    // A failed write is tried again every minute: the user hears of it once,
    // the log every time.
    if (m_FailureShown)
        return;
    m_FailureShown = true;
    Vantorelle_Message(_("Write error!") + "\n" + text, 0x204, true);
}

bool CiCalendarThread::ReplaceFile(const wxString& path, const std::string& text, bool exists,
                                   wxString& error)
{
    std::string target(path.fn_str());
    struct stat info;
    if (lstat(target.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
    {
        // A linked calendar: replace the file the link points to, keep the link.
        char resolved[PATH_MAX];
        if (realpath(target.c_str(), resolved))
            target = resolved;
    }
    mode_t mode = 0644;
    if (exists && stat(target.c_str(), &info) == 0)
        mode = info.st_mode & 07777;
    const std::string working = target + "-bak";

    const int fd = open(working.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        error = wxString::FromUTF8(strerror(errno));
        return false;
    }
    bool ok = WriteAll(fd, text.data(), text.size());
    ok = ok && fchmod(fd, mode) == 0;
    // The data must be on disk before the rename makes it the calendar.
    ok = ok && fsync(fd) == 0;
    int code = ok ? 0 : errno;
    if (close(fd) != 0 && ok)
    {
        ok = false;
        code = errno;
    }
    if (!ok)
    {
        // A working file cut short holds nothing worth keeping.
        unlink(working.c_str());
        error = wxString::FromUTF8(strerror(code ? code : EIO));
        return false;
    }
    if (rename(working.c_str(), target.c_str()) != 0)
    {
        // The working file keeps the new data for the user to recover.
        error = wxString::FromUTF8(strerror(errno));
        return false;
    }
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
    const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0)
    {
        fsync(folderFd);
        close(folderFd);
    }
    const struct timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
    utimensat(AT_FDCWD, target.c_str(), times, 0);
    return true;
}

unsigned int CiCalendarThread::ChangeFile(const CIcalComponentArray& components, eChange change)
{
    wxStopWatch watch;
    const bool writing = change == CHANGE_WRITE;
    const wxString configured = m_FileSettings ? m_FileSettings->fileName : wxString();
    const wxString path = GetCalendarPath();
    const wxString attachments = path + "-attachments";
    const std::string nativePath(path.fn_str());

    struct stat info;
    const bool exists = stat(nativePath.c_str(), &info) == 0;
    m_Handler->LogArgs(LOG_DEBUG, L"Writing %s", W(configured));
    m_Handler->LogArgs(LOG_DEBUG, L"File size: %i", exists ? static_cast<int>(info.st_size) : -1);

    wxString message = wxString::Format(_("Unable to open file \"%s\" for writing."), configured);
    if (writing && path.Lower().Contains("program files"))
        message += "\n" + _("The calendar file cannot be stored to the Program Files folder.") + "\n" +
                   _("You should move the file e.g. to your Documents folder.");

    // A file the user made read-only is not written, not even by a user
    // (root) whom the system would let write it. The write is kept and tried
    // again later; the editor learns that it failed.
    if (exists && (access(nativePath.c_str(), W_OK) != 0 || (info.st_mode & 0222) == 0))
    {
        PostError(message);
        Vantorelle_EventWritten(false, m_Handler->m_Name);
        return OPERATION_RETRY;
    }
    if (!wxFileName::DirExists(FolderOf(path)))
    {
        PostError(
            wxString::Format(_("The path to the calendar file \"%s\" does not exits. Go to "
                               "Options->Calendars and verify that the location of the file is correctly "
                               "set."),
                             configured));
        Vantorelle_EventWritten(false, m_Handler->m_Name);
        return OPERATION_RETRY;
    }

    bool allOk = true;
    // Items the store marks read-only (exceptions of a series and their
    // masters) are never written nor removed through a write.
    std::vector<icalcomponent*> batch;
    for (icalcomponent* component : components)
    {
        if (!component)
            continue;
        if (CPluginHandler::IsComponentReadOnly(component))
        {
            m_Handler->LogArgs(LOG_WARNING, L"The item \"%s\" is read-only and was not written.",
                               W(CPluginHandler::GetGuid(component)));
            allOk = false;
            continue;
        }
        batch.push_back(component);
    }
    if (batch.empty())
    {
        Vantorelle_EventWritten(allOk, m_Handler->m_Name);
        return OPERATION_OK;
    }

    m_Handler->PauseMonitor();
    m_Handler->Log(LOG_DEBUG, L"Making backup of the original file.");

    std::string original;
    if (exists && !ReadWholeFile(nativePath, original))
    {
        PostError(message);
        m_Handler->ResumeMonitor();
        Vantorelle_EventWritten(false, m_Handler->m_Name);
        return OPERATION_RETRY;
    }
    if (!exists && !writing)
    {
        // Nothing to remove from a calendar that has no file.
        m_Handler->ResumeMonitor();
        Vantorelle_EventWritten(allOk, m_Handler->m_Name);
        return OPERATION_OK;
    }

    CCalendarFileText file;
    file.Parse(original);
    std::string().swap(original);

    if (writing)
    {
        m_Handler->LogArgs(LOG_DEBUG, L"Writing %i components.", static_cast<int>(batch.size()));
        int target = -1;
        for (icalcomponent* component : batch)
        {
            icaltimezone* zone = Vantorelle_CheckForTimeZone(component);
            const char* zoneId = zone ? icaltimezone_get_tzid(zone) : nullptr;
            icalcomponent* zoneComponent = zone ? icaltimezone_get_component(zone) : nullptr;
            const std::string uid = UidOf(component);
            const std::string recurrence = RecurrenceKeyOf(component);
            const std::string kind = icalcomponent_kind_to_string(icalcomponent_isa(component));
            bool zonePresent = false;
            bool placed = false;

            auto addZone = [&]()
            {
                if (!zoneId || zonePresent || !zoneComponent)
                    return;
                file.AddComponent(target, ComponentText(zoneComponent), "VTIMEZONE", "", "", zoneId);
                zonePresent = true;
            };
            auto addItem = [&](int calendar, bool attachmentOk, bool changed)
            {
                StripParseErrors(component);
                file.AddComponent(calendar, ComponentText(component), kind, uid, recurrence, "");
                if (changed)
                    Vantorelle_AddComponent(icalcomponent_new_clone(component), m_Handler, 18);
                allOk = allOk && attachmentOk;
            };

            for (const CCalendarFileText::Item& item : file.m_Items)
            {
                if (item.calendar < 0)
                    continue;
                if (target < 0)
                    target = item.calendar;
                std::vector<CCalendarFileText::Piece>& pieces = file.m_Calendars[item.calendar].pieces;
                if (zoneId && !zonePresent)
                {
                    for (const CCalendarFileText::Piece& piece : pieces)
                    {
                        if (piece.kind == CCalendarFileText::PIECE_COMPONENT && !piece.removed &&
                            piece.name == "VTIMEZONE" && piece.tzid == zoneId)
                            zonePresent = true;
                    }
                }
                // UIDs compare exactly; an exception of a series shares its
                // master's UID and is told apart by its RECURRENCE-ID.
                for (CCalendarFileText::Piece& piece : pieces)
                {
                    if (piece.kind != CCalendarFileText::PIECE_COMPONENT || piece.removed ||
                        piece.uid != uid || piece.recurrenceId != recurrence || piece.name == "VTIMEZONE")
                        continue;
                    icalcomponent* stored = icalparser_parse_string(piece.text.c_str());
                    bool changed = false;
                    const bool attachmentOk = UpdateAttachment(attachments, stored, component, changed);
                    if (stored)
                        icalcomponent_free(stored);
                    piece.removed = true;
                    addItem(item.calendar, attachmentOk, changed);
                    addZone();
                    placed = true;
                    break;
                }
                if (placed)
                    break;
            }
            if (!placed)
            {
                if (target < 0)
                    target = file.AddCalendar(wxString::Format(c_CalendarHeader, 1, 15).ToStdString());
                bool changed = false;
                const bool attachmentOk = UpdateAttachment(attachments, nullptr, component, changed);
                addItem(target, attachmentOk, changed);
                addZone();
            }
        }

        if (target >= 0 && !m_Handler->m_Name.empty())
        {
            // The calendar's name goes into X-WR-CALNAME; a line that already
            // holds it is left as it is.
            const std::string name = Utf8(m_Handler->m_Name);
            CCalendarFileText::Piece* piece = file.FindProperty(target, "X-WR-CALNAME");
            if (!piece)
            {
                icalproperty* property = icalproperty_new_x(name.c_str());
                icalproperty_set_x_name(property, "X-WR-CALNAME");
                file.AddProperty(target, "X-WR-CALNAME", PropertyText(property));
                icalproperty_free(property);
            }
            else
            {
                std::string line;
                for (size_t i = 0; i < piece->text.size(); ++i)
                {
                    const char c = piece->text[i];
                    if (c == '\r')
                        continue;
                    if (c == '\n')
                    {
                        if (i + 1 < piece->text.size() &&
                            (piece->text[i + 1] == ' ' || piece->text[i + 1] == '\t'))
                            ++i;
                        continue;
                    }
                    line += c;
                }
                icalproperty* property = icalproperty_new_from_string(line.c_str());
                const char* value = property ? icalproperty_get_x(property) : nullptr;
                if (value && *value && name != value)
                {
                    icalproperty_set_x(property, name.c_str());
                    piece->text = file.Adapt(PropertyText(property));
                }
                if (property)
                    icalproperty_free(property);
            }
        }
    }
    else
    {
        m_Handler->LogArgs(LOG_DEBUG, L"Deleting %i components.", static_cast<int>(batch.size()));
        for (icalcomponent* component : batch)
        {
            // The master goes with every exception of its series.
            const std::string uid = UidOf(component);
            for (CCalendarFileText::Calendar& calendar : file.m_Calendars)
            {
                for (CCalendarFileText::Piece& piece : calendar.pieces)
                {
                    if (piece.kind == CCalendarFileText::PIECE_COMPONENT && !piece.removed &&
                        piece.uid == uid && piece.name != "VTIMEZONE")
                    {
                        RemoveAttachments(attachments, component);
                        piece.removed = true;
                    }
                }
            }
        }
    }

    m_Handler->LogArgs(LOG_DEBUG, L"Writing data to backup file: %s", W(path + "-bak"));
    wxString error;
    const bool replaced = ReplaceFile(path, file.Join(), exists, error);
    if (replaced)
    {
        m_Handler->Log(LOG_DEBUG, L"All is ok");
        m_FailureShown = false;
    }
    else
        PostError(wxString::Format(_("Unable to replace the file \"%s\"."), path) + " (" + error + ")");

    m_Handler->LogArgs(LOG_DEBUG, L"Done: %i", static_cast<int>(watch.Time()));
    m_Handler->ResumeMonitor();
    Vantorelle_EventWritten(replaced && allOk, m_Handler->m_Name);
    // A write that did not reach the file is kept and tried again.
    return replaced ? OPERATION_OK : OPERATION_RETRY;
}

bool CiCalendarThread::UpdateAttachment(const wxString& folder, icalcomponent* stored,
                                        icalcomponent* component, bool& changed)
{
    changed = false;
    wxString storedText;
    wxString newText;
    if (stored)
        CPluginHandler::GetProperty(stored, ICAL_ATTACH_PROPERTY, storedText);
    CPluginHandler::GetProperty(component, ICAL_ATTACH_PROPERTY, newText);
    const wxString uid = CPluginHandler::GetGuid(component);

    // Links and inline data are no files of ours: they stay as they are.
    const bool newIsFile = IsFileReference(newText);
    const wxString storedPath = IsFileReference(storedText) ? AttachmentPath(storedText) : wxString();
    const wxString newPath = newIsFile ? AttachmentPath(newText) : wxString();

    if (newIsFile && FolderOf(newPath) == folder)
        return true;
    if (!storedPath.empty() && FolderOf(storedPath) == folder && newText != storedText)
        RemoveAttachments(folder, stored);
    if (newText.empty() || !newIsFile)
        return true;
    // A reference the user did not change whose file is not here (the
    // calendar came from elsewhere) is kept as it is.
    if (newText == storedText && !wxFileName::FileExists(newPath))
        return true;

    const wxString target =
        folder + wxFileName::GetPathSeparator() + AttachmentFileName(wxFileName(newPath).GetFullName(), uid);
    if (!wxFileName::DirExists(folder) && !wxFileName::Mkdir(folder, 0777))
    {
        m_Handler->Log(LOG_WARNING, (wxString("Unable to create the attachment folder: ") + folder).wc_str());
        CPluginHandler::RemoveProperty(component, ICAL_ATTACH_PROPERTY);
        changed = true;
        return false;
    }
    if (!wxCopyFile(newPath, target, true))
    {
        m_Handler->Log(LOG_WARNING, (wxString("Failed to copy ") + newPath + " to " + target).wc_str());
        CPluginHandler::RemoveProperty(component, ICAL_ATTACH_PROPERTY);
        changed = true;
        return false;
    }
    wxString url = target;
    url.Replace("\\", "/");
    CPluginHandler::SetProperty(component, ICAL_ATTACH_PROPERTY, "file:" + wxURI(url).BuildURI());
    changed = true;
    return true;
}

void CiCalendarThread::RemoveAttachments(const wxString& folder, icalcomponent* component)
{
    if (!component)
        return;
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_ATTACH_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_ATTACH_PROPERTY))
    {
        char* raw = icalproperty_get_value_as_string_r(p);
        const wxString text = CPluginHandler::ConvertString(raw);
        if (raw)
            icalmemory_free_buffer(raw);
        if (!IsFileReference(text))
            continue;
        const wxString path = AttachmentPath(text);
        wxFileName file(path);
        // Only files in the attachment folder itself are ours to delete.
        if (FolderOf(path) == folder && file.GetFullName() != ".." && !path.Contains("/../"))
        {
            if (!wxRemoveFile(path))
                m_Handler->Log(LOG_WARNING, (wxString("Failed to delete the attachment: ") + path).wc_str());
        }
        else
            m_Handler->Log(
                LOG_WARNING,
                (wxString("Attachment file doesn't point to the correct folder: ") + path).wc_str());
    }
}
