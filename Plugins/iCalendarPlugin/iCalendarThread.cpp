#include "iCalendarThread.h"

#include "CalendarFileText.h"
#include "CalendarItemText.h"
#include "Log.h"
#include "ParallelWork.h"
#include "PluginInterface.h"
#include "SafeFile.h"
#include "Util.h"
#include "iCalendarHandler.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/stopwatch.h>
#include <wx/uri.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <mutex>
#include <unordered_set>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace
{
const char* const c_CalendarHeader = "PRODID:-//Vantorelle/iCalendarPlugin V%i.%i//EN\r\n"
                                     "VERSION:2.0\r\n"
                                     "METHOD:PUBLISH\r\n";

const wchar_t* W(const wxString& text)
{
    return static_cast<const wchar_t*>(text.wc_str());
}

// The rest of an open file.
bool ReadRest(int fd, std::string& text)
{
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
            return false;
        if (got == 0)
            return true;
        text.append(buffer, static_cast<size_t>(got));
    }
}

bool ReadWholeFile(const std::string& path, std::string& text)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool read = ReadRest(fd, text);
    close(fd);
    return read;
}

// A calendar file's bytes for reading. A large file's are read into a
// mapping of their own whose pages are all made at once, huge where the
// system gives them: left to be faulted in 4 KB at a time as the copy
// reaches them, tens of megabytes took several times longer to map than
// to read.
class CFileBytes
{
public:
    CFileBytes() = default;
    CFileBytes(const CFileBytes&) = delete;
    CFileBytes& operator=(const CFileBytes&) = delete;
    ~CFileBytes() { Release(); }

    bool Read(const std::string& path)
    {
        Release();
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat info;
        if (fstat(fd, &info) == 0 && static_cast<size_t>(info.st_size) >= c_MappedBytes)
            Map(static_cast<size_t>(info.st_size) + 1);
        const bool read = m_Mapped ? ReadMapped(fd) : ReadRest(fd, m_Text);
        close(fd);
        return read;
    }
    std::string_view View() const
    {
        return m_Mapped ? std::string_view(m_Mapped, m_Size) : std::string_view(m_Text);
    }
    void Release()
    {
        if (m_Mapped)
            munmap(m_Mapped, m_Capacity);
        m_Mapped = nullptr;
        m_Size = 0;
        m_Capacity = 0;
        std::string().swap(m_Text);
    }

private:
    static constexpr size_t c_MappedBytes = 4 << 20;
    static constexpr size_t c_HugePage = 2 << 20;

    bool ReadMapped(int fd)
    {
        for (;;)
        {
            // A file that grew since it was measured gets the room it needs.
            if (m_Size == m_Capacity && !Map(m_Capacity * 2))
                return false;
            const ssize_t got = read(fd, m_Mapped + m_Size, m_Capacity - m_Size);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return got == 0;
            m_Size += static_cast<size_t>(got);
        }
    }
    // Room for `capacity` bytes (in whole huge pages), what was read kept.
    bool Map(size_t capacity)
    {
        capacity = (capacity + c_HugePage - 1) / c_HugePage * c_HugePage;
        void* room = m_Mapped ? mremap(m_Mapped, m_Capacity, capacity, MREMAP_MAYMOVE)
                              : mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (room == MAP_FAILED)
            return false;
        // Both only ask: without them the pages come as they are touched.
        // The pages are made one huge page at a time: while they are made
        // the process's memory map is held, and the interface thread, which
        // maps and unmaps image memory as it draws, would wait for all of a
        // large file's (tens of milliseconds).
        char* fresh = static_cast<char*>(room) + m_Capacity;
        madvise(fresh, capacity - m_Capacity, MADV_HUGEPAGE);
        for (size_t made = 0; made < capacity - m_Capacity; made += c_HugePage)
            madvise(fresh + made, c_HugePage, MADV_POPULATE_WRITE);
        m_Mapped = static_cast<char*>(room);
        m_Capacity = capacity;
        return true;
    }

    std::string m_Text;
    char* m_Mapped = nullptr;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
};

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
    return CCalendarFileText::RecurrenceKey(CCalendarItemText::PropertyLine(property));
}

std::string UidOf(icalcomponent* component)
{
    const char* uid = icalcomponent_get_uid(component);
    return uid ? uid : "";
}

// The UIDs of a batch, as the write reports name them.
wxArrayString UidsOf(const CIcalComponentArray& components)
{
    wxArrayString uids;
    for (icalcomponent* component : components)
        if (component)
            uids.Add(wxString::FromUTF8(UidOf(component).c_str()));
    return uids;
}

// The VTIMEZONE text to add for a TZID that no VTIMEZONE of the file
// defines (see ZoneDefinition); empty when no zone of that name is known.
std::string ZoneText(const std::string& tzid)
{
    icalcomponent* copy = CiCalendarThread::ZoneDefinition(tzid);
    if (!copy)
        return std::string();
    const std::string text = ComponentText(copy);
    icalcomponent_free(copy);
    return text;
}

// Whether an item's bytes may hold an ATTACH property: the name is looked
// for in any case and with the folding of lines undone. Anything else the
// writer needs of the old copy is in its bytes.
bool MayHoldAttachment(std::string_view text)
{
    // Looked for where it may begin, without a flattened copy of the text:
    // a fold (a line end and the blank after it) is skipped between letters.
    static const char c_Name[] = "attach";
    const size_t size = text.size();
    auto skipFolds = [&text, size](size_t at)
    {
        for (;;)
        {
            size_t next = at;
            if (next < size && text[next] == '\r')
                next++;
            if (next < size && text[next] == '\n')
                next++;
            if (next == at || next >= size || (text[next] != ' ' && text[next] != '\t'))
                return at;
            at = next + 1;
        }
    };
    for (size_t i = 0; i < size; i++)
    {
        if (text[i] != 'a' && text[i] != 'A')
            continue;
        size_t at = i + 1;
        size_t matched = 1;
        for (; matched < sizeof(c_Name) - 1; matched++)
        {
            at = skipFolds(at);
            if (at >= size || (text[at] | 0x20) != c_Name[matched])
                break;
            at++;
        }
        if (matched == sizeof(c_Name) - 1)
            return true;
    }
    return false;
}

// Where the items of a cut file are, by their UID and RECURRENCE-ID's key,
// and which zones its VTIMEZONEs define: found in one pass over the file and
// kept up to date as the writer adds pieces, so that a batch does not search
// the whole file for each of its items.
class CFilePlaces
{
public:
    explicit CFilePlaces(CCalendarFileText& file) : m_File(file)
    {
        for (size_t position = 0; position < file.m_Items.size(); position++)
        {
            const int calendar = file.m_Items[position].calendar;
            if (calendar < 0)
                continue;
            SetRank(calendar, position);
            if (m_First < 0)
                m_First = calendar;
            for (size_t piece = 0; piece < file.m_Calendars[calendar].pieces.size(); piece++)
                Note(calendar, piece);
        }
    }
    // The calendar new items go to when they were in none; negative when
    // the file has no calendar.
    int FirstCalendar() const { return m_First; }
    // The item's first piece in file order that is not removed, and its
    // calendar; null when there is none. UIDs compare exactly; an exception
    // of a series shares its master's UID and is told apart by its
    // RECURRENCE-ID. Good until the next piece is added.
    CCalendarFileText::Piece* Find(const std::string& uid, const std::string& recurrenceId, int& calendar)
    {
        const auto found = m_Items.find(Key(uid, recurrenceId));
        if (found == m_Items.end())
            return nullptr;
        for (const Place& place : found->second)
        {
            CCalendarFileText::Piece& piece = m_File.m_Calendars[place.calendar].pieces[place.piece];
            if (!piece.removed)
            {
                calendar = place.calendar;
                return &piece;
            }
        }
        return nullptr;
    }
    // After CCalendarFileText::AddCalendar.
    void CalendarAdded(int calendar)
    {
        for (size_t position = m_File.m_Items.size(); position-- > 0;)
        {
            if (m_File.m_Items[position].calendar == calendar)
            {
                SetRank(calendar, position);
                break;
            }
        }
        if (m_First < 0)
            m_First = calendar;
    }
    // After CCalendarFileText::AddComponent of an item into the calendar
    // (before its END piece).
    void PieceAdded(int calendar)
    {
        const CCalendarFileText::PieceArray& pieces = m_File.m_Calendars[calendar].pieces;
        const bool ended = pieces.size() >= 2 && pieces.back().kind == CCalendarFileText::PIECE_END;
        Note(calendar, pieces.size() - (ended ? 2 : 1));
    }
    // True the first time a zone is asked for that no VTIMEZONE of the file
    // defines; the caller adds its definition when there is one.
    bool FirstLookAtZone(const std::string& tzid) { return m_Zones.insert(tzid).second; }

private:
    struct Place
    {
        size_t rank; // the calendar's position among the file's items
        int calendar;
        size_t piece;
        bool operator<(const Place& other) const
        {
            return rank != other.rank ? rank < other.rank : piece < other.piece;
        }
    };
    static std::string Key(std::string_view uid, std::string_view recurrenceId)
    {
        std::string key;
        key.reserve(uid.size() + 1 + recurrenceId.size());
        key.append(uid).append(1, '\n').append(recurrenceId);
        return key;
    }
    void SetRank(int calendar, size_t position)
    {
        if (m_Ranks.size() <= static_cast<size_t>(calendar))
            m_Ranks.resize(static_cast<size_t>(calendar) + 1, 0);
        m_Ranks[static_cast<size_t>(calendar)] = position;
    }
    void Note(int calendar, size_t index)
    {
        const CCalendarFileText::Piece& piece = m_File.m_Calendars[calendar].pieces[index];
        if (piece.kind != CCalendarFileText::PIECE_COMPONENT || piece.removed)
            return;
        if (piece.name == "VTIMEZONE")
        {
            m_Zones.insert(piece.tzid.str());
            return;
        }
        std::vector<Place>& places = m_Items[Key(piece.uid, piece.recurrenceId)];
        const Place place{m_Ranks[static_cast<size_t>(calendar)], calendar, index};
        places.insert(std::upper_bound(places.begin(), places.end(), place), place);
    }

    CCalendarFileText& m_File;
    int m_First = -1;
    std::vector<size_t> m_Ranks; // by calendar index
    std::unordered_map<std::string, std::vector<Place>> m_Items;
    std::unordered_set<std::string> m_Zones;
};

} // namespace

void CiCalendarThread::CollectTzids(icalcomponent* component, std::vector<std::string>& tzids)
{
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_ANY_PROPERTY))
    {
        icalparameter* tzid = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER);
        const char* text = tzid ? icalparameter_get_tzid(tzid) : nullptr;
        if (text && *text && std::find(tzids.begin(), tzids.end(), text) == tzids.end())
            tzids.push_back(text);
    }
    for (icalcomponent* c = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT))
        CollectTzids(c, tzids);
}

icalcomponent* CiCalendarThread::ZoneDefinition(const std::string& tzid)
{
    // Looked up as the item's own times look their zone up (a producer's
    // prefix before the location included).
    icalcomponent* probe = icalcomponent_new_vevent();
    icalproperty* start = icalproperty_new_dtstart(icaltime_from_string("20000101T000000"));
    icalproperty_add_parameter(start, icalparameter_new_tzid(tzid.c_str()));
    icalcomponent_add_property(probe, start);
    icaltimezone* zone = Vantorelle_CheckForTimeZone(probe);
    icalcomponent_free(probe);
    icalcomponent* definition = zone ? icaltimezone_get_component(zone) : nullptr;
    if (!definition)
        return nullptr;
    icalcomponent* copy = CUtil::CloneComponent(definition);
    icalproperty* id = icalcomponent_get_first_property(copy, ICAL_TZID_PROPERTY);
    if (id)
        icalproperty_set_tzid(id, tzid.c_str());
    else
        icalcomponent_add_property(copy, icalproperty_new_tzid(tzid.c_str()));
    return copy;
}


wxString CiCalendarThread::DescribeFault(const CCalendarFileText::Fault& fault)
{
    const wxString name = wxString::FromUTF8(fault.name.c_str());
    const wxString other = wxString::FromUTF8(fault.other.c_str());
    const unsigned line = static_cast<unsigned>(fault.line);
    switch (fault.kind)
    {
    case CCalendarFileText::FAULT_UTF16:
        return _("The file is UTF-16 text; a calendar file is UTF-8.");
    case CCalendarFileText::FAULT_NO_CALENDAR:
        return _("The file holds no calendar (it may be a web page, a picture or an address card).");
    case CCalendarFileText::FAULT_PARAMETERS:
        return wxString::Format(_("Line %u: a damaged %s line."), line, other);
    case CCalendarFileText::FAULT_MISMATCH:
        return wxString::Format(_("Line %u: END:%s where %s should end."), line, name, other);
    case CCalendarFileText::FAULT_NESTED:
        return wxString::Format(_("Line %u: %s begins inside %s, which has no end."), line, name, other);
    case CCalendarFileText::FAULT_CUT_OFF:
        return wxString::Format(_("The file ends inside %s: it was cut off."), name);
    case CCalendarFileText::FAULT_NUL:
        return wxString::Format(_("Line %u: a NUL byte inside %s; the item was left out."), line, name);
    case CCalendarFileText::FAULT_UNREADABLE:
        return wxString::Format(_("Line %u: the %s cannot be read; it was left out."), line, name);
    }
    return wxString();
}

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

void CKnownItems::Clear()
{
    std::vector<Entry>().swap(m_Entries);
    std::vector<uint32_t>().swap(m_Slots);
    std::string().swap(m_Keys);
    m_Erased = 0;
}

void CKnownItems::Reserve(size_t items, size_t keyBytes)
{
    m_Entries.reserve(items);
    m_Keys.reserve(keyBytes);
    if (!Fits(items, m_Slots.size()))
        Rebuild(items);
}

uint64_t CKnownItems::HashOf(std::string_view uid, std::string_view recurrenceId)
{
    // FNV-1a over the UID, a line feed and the RECURRENCE-ID's key.
    uint64_t hash = 14695981039346656037ull;
    auto add = [&hash](std::string_view text)
    {
        for (unsigned char c : text)
            hash = (hash ^ c) * 1099511628211ull;
    };
    add(uid);
    add("\n");
    add(recurrenceId);
    return hash ^ (hash >> 29);
}

uint64_t CKnownItems::HashOf(const Entry& entry) const
{
    const std::string_view key(m_Keys.data() + entry.keyAt, entry.keyLength & ~c_Erased);
    const size_t feed = key.rfind('\n'); // a RECURRENCE-ID's key has no line feed
    return HashOf(key.substr(0, feed), key.substr(feed + 1));
}

bool CKnownItems::Matches(const Entry& entry, std::string_view uid, std::string_view recurrenceId) const
{
    return (entry.keyLength & ~c_Erased) == uid.size() + 1 + recurrenceId.size() &&
           m_Keys.compare(entry.keyAt, uid.size(), uid.data(), uid.size()) == 0 &&
           m_Keys[entry.keyAt + uid.size()] == '\n' &&
           m_Keys.compare(entry.keyAt + uid.size() + 1, recurrenceId.size(), recurrenceId.data(),
                          recurrenceId.size()) == 0;
}

size_t CKnownItems::Probe(uint64_t hash, std::string_view uid, std::string_view recurrenceId) const
{
    const size_t mask = m_Slots.size() - 1;
    size_t index = static_cast<size_t>(hash) & mask;
    while (m_Slots[index])
    {
        if (Matches(m_Entries[m_Slots[index] - 1], uid, recurrenceId))
            break;
        index = (index + 1) & mask;
    }
    return index;
}

void CKnownItems::Rebuild(size_t items)
{
    if (m_Erased)
    {
        // The erased entries and their keys' texts are left behind.
        std::vector<Entry> entries;
        entries.reserve(std::max(items, m_Entries.size() - m_Erased));
        std::string keys;
        keys.reserve(m_Keys.size());
        for (Entry entry : m_Entries)
        {
            if (entry.keyLength & c_Erased)
                continue;
            const uint32_t at = static_cast<uint32_t>(keys.size());
            keys.append(m_Keys, entry.keyAt, entry.keyLength);
            entry.keyAt = at;
            entries.push_back(entry);
        }
        m_Entries.swap(entries);
        m_Keys.swap(keys);
        m_Erased = 0;
    }
    size_t capacity = 16;
    while (!Fits(std::max(items, m_Entries.size()), capacity))
        capacity *= 2;
    std::vector<uint32_t>(capacity, 0).swap(m_Slots);
    const size_t mask = capacity - 1;
    for (size_t i = 0; i < m_Entries.size(); i++)
    {
        size_t index = static_cast<size_t>(HashOf(m_Entries[i])) & mask;
        while (m_Slots[index])
            index = (index + 1) & mask;
        m_Slots[index] = static_cast<uint32_t>(i + 1);
    }
}

void CKnownItems::Set(std::string_view uid, std::string_view recurrenceId, const Known& known)
{
    if (!Fits(m_Entries.size() + 1, m_Slots.size()))
        Rebuild(std::max<size_t>(16, 2 * m_Entries.size()));
    const size_t index = Probe(HashOf(uid, recurrenceId), uid, recurrenceId);
    if (m_Slots[index])
    {
        Entry& entry = m_Entries[m_Slots[index] - 1];
        if (entry.keyLength & c_Erased)
        {
            entry.keyLength &= ~c_Erased;
            m_Erased--;
        }
        entry.digest = known.digest;
        entry.stamp = PackStamp(known.stamp);
        return;
    }
    Entry entry;
    entry.digest = known.digest;
    entry.stamp = PackStamp(known.stamp);
    entry.keyAt = static_cast<uint32_t>(m_Keys.size());
    entry.keyLength = static_cast<uint32_t>(uid.size() + 1 + recurrenceId.size());
    m_Keys.append(uid);
    m_Keys.push_back('\n');
    m_Keys.append(recurrenceId);
    m_Entries.push_back(entry);
    m_Slots[index] = static_cast<uint32_t>(m_Entries.size());
}

bool CKnownItems::Find(std::string_view uid, std::string_view recurrenceId, Known& known, size_t* found) const
{
    if (m_Slots.empty())
        return false;
    const size_t index = Probe(HashOf(uid, recurrenceId), uid, recurrenceId);
    if (!m_Slots[index])
        return false;
    const Entry& entry = m_Entries[m_Slots[index] - 1];
    if (entry.keyLength & c_Erased)
        return false;
    known.digest = entry.digest;
    known.stamp = UnpackStamp(entry.stamp);
    if (found)
        *found = m_Slots[index] - 1;
    return true;
}

void CKnownItems::Erase(std::string_view uid, std::string_view recurrenceId)
{
    if (m_Slots.empty())
        return;
    const size_t index = Probe(HashOf(uid, recurrenceId), uid, recurrenceId);
    if (!m_Slots[index])
        return;
    // The entry stays in its slot, so that probing goes on past it; it is
    // left out at the next rebuild. Set brings it back.
    Entry& entry = m_Entries[m_Slots[index] - 1];
    if (!(entry.keyLength & c_Erased))
    {
        entry.keyLength |= c_Erased;
        m_Erased++;
    }
}

// Bits from the lowest: second, minute, hour, day, month (8 each), year
// (16), whether it is a date, whether it is UTC. CCalendarItemText::StampOf
// gives UTC or floating times; the fields of a time read from a file are
// far inside their ranges.
uint64_t CKnownItems::PackStamp(const icaltimetype& stamp)
{
    auto field = [](int value, int bits) { return static_cast<uint64_t>(std::clamp(value, 0, (1 << bits) - 1)); };
    return field(stamp.second, 8) | field(stamp.minute, 8) << 8 | field(stamp.hour, 8) << 16 |
           field(stamp.day, 8) << 24 | field(stamp.month, 8) << 32 | field(stamp.year, 16) << 40 |
           static_cast<uint64_t>(stamp.is_date ? 1 : 0) << 56 |
           static_cast<uint64_t>(icaltime_is_utc(stamp) ? 1 : 0) << 57;
}

icaltimetype CKnownItems::UnpackStamp(uint64_t packed)
{
    icaltimetype stamp = icaltime_null_time();
    stamp.second = static_cast<int>(packed & 0xff);
    stamp.minute = static_cast<int>(packed >> 8 & 0xff);
    stamp.hour = static_cast<int>(packed >> 16 & 0xff);
    stamp.day = static_cast<int>(packed >> 24 & 0xff);
    stamp.month = static_cast<int>(packed >> 32 & 0xff);
    stamp.year = static_cast<int>(packed >> 40 & 0xffff);
    stamp.is_date = static_cast<int>(packed >> 56 & 1);
    stamp.zone = (packed >> 57 & 1) ? icaltimezone_get_utc_timezone() : nullptr;
    return stamp;
}

uint64_t CiCalendarThread::Digest(std::string_view text)
{
    return CCalendarFileText::Digest(text);
}

void CiCalendarThread::Remember(std::string_view uid, std::string_view recurrenceId, std::string_view text,
                                icalcomponent* component)
{
    Remember(uid, recurrenceId, Digest(text), component);
}

void CiCalendarThread::Remember(std::string_view uid, std::string_view recurrenceId, uint64_t digest,
                                icalcomponent* component)
{
    m_Known.Set(uid, recurrenceId, CKnownItems::Known{digest, CCalendarItemText::StampOf(component)});
}

bool CiCalendarThread::ChangedOutside(std::string_view uid, std::string_view recurrenceId, std::string_view text,
                                      CKnownItems::Known& known) const
{
    return m_Known.Find(uid, recurrenceId, known) && known.digest != Digest(text);
}

bool CiCalendarThread::ChangedOutside(std::string_view uid, std::string_view recurrenceId, uint64_t digest,
                                      CKnownItems::Known& known) const
{
    return m_Known.Find(uid, recurrenceId, known) && known.digest != digest;
}

bool CiCalendarThread::NotOlder(icalcomponent* fileCopy, const CKnownItems::Known& known)
{
    // Another program changed it. Its copy is kept unless it is older than
    // the one this thread knew (an old copy put back).
    const icaltimetype stamp = CCalendarItemText::StampOf(fileCopy);
    return icaltime_is_null_time(stamp) || icaltime_is_null_time(known.stamp) ||
           icaltime_compare(stamp, known.stamp) >= 0;
}

bool CiCalendarThread::StateOf(const wxString& path, FileState& state)
{
    struct stat info;
    if (stat(path.fn_str(), &info) != 0)
        return false;
    state.size = static_cast<long long>(info.st_size);
    state.seconds = static_cast<long long>(info.st_mtim.tv_sec);
    state.nanoseconds = info.st_mtim.tv_nsec;
    return true;
}

namespace
{
// The state of each file whose faults the user was last told of.
std::mutex& ToldMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::unordered_map<std::string, CiCalendarThread::FileState>& Told()
{
    static std::unordered_map<std::string, CiCalendarThread::FileState> told;
    return told;
}
} // namespace

bool CiCalendarThread::FirstToldOf(const wxString& path, const FileState& state)
{
    std::lock_guard<std::mutex> lock(ToldMutex());
    const std::string key(path.utf8_str());
    const auto found = Told().find(key);
    if (found != Told().end() && found->second == state)
        return false;
    Told()[key] = state;
    return true;
}

void CiCalendarThread::ForgetTold(const wxString& path)
{
    std::lock_guard<std::mutex> lock(ToldMutex());
    Told().erase(std::string(path.utf8_str()));
}

void CiCalendarThread::ToldOfNewState(const wxString& path, const FileState& state)
{
    std::lock_guard<std::mutex> lock(ToldMutex());
    const auto found = Told().find(std::string(path.utf8_str()));
    if (found != Told().end())
        found->second = state;
}

void CiCalendarThread::ReportFaults(const CCalendarFileText& file, const wxString& path, const FileState& state)
{
    wxString faults;
    bool structural = false;
    for (const CCalendarFileText::Fault& fault : file.Faults())
    {
        const wxString text = DescribeFault(fault);
        m_Handler->LogArgs(fault.structural ? LOG_ERROR : LOG_WARNING, L"%s: %s", W(path), W(text));
        faults += "\n" + text;
        structural = structural || fault.structural;
    }
    if (faults.empty())
    {
        ForgetTold(path);
        return;
    }
    // A file read again while it stays as it is (a reload, a settings
    // refresh, a write that waits for it) has nothing new to tell.
    if (!FirstToldOf(path, state))
        return;
    wxString message =
        structural ? wxString::Format(_("The calendar \"%s\" cannot be read as iCalendar, and nothing is written "
                                        "to it until it can:"),
                                      m_Handler->m_Name)
                   : wxString::Format(_("Some items of the calendar \"%s\" cannot be read:"), m_Handler->m_Name);
    Vantorelle_Message(_("Read error!") + "\n" + message + faults, 0x204, true);
}

unsigned int CiCalendarThread::RefuseUnreadable(const CIcalComponentArray& components, bool writing,
                                                const wxArrayString& uids)
{
    m_Handler->SetStorageState(CCalendarHandler::STORAGE_UNREADABLE);
    // The items by their summaries (their UIDs when they have none): one a
    // line for the user, quoted in one line for the log.
    wxString list;
    wxString logged;
    for (icalcomponent* component : components)
    {
        if (!component)
            continue;
        const char* summary = icalcomponent_get_summary(component);
        const wxString name = wxString::FromUTF8(summary && *summary ? summary : UidOf(component).c_str());
        list += "\n" + name;
        logged += " \"" + name + "\"";
    }
    // Also when nobody sees the message any more (the program quits): the
    // log names what was not saved.
    m_Handler->LogArgs(LOG_ERROR,
                       writing ? L"The calendar file cannot be read; these items were not written:%s"
                               : L"The calendar file cannot be read; these items were not removed:%s",
                       W(logged));
    const wxString reason =
        wxString::Format(_("The calendar \"%s\" cannot be read, and nothing is written to it until it can."),
                         m_Handler->m_Name);
    Vantorelle_Message(_("Write error!") + "\n" + reason + "\n" +
                           (writing ? _("These changes were not saved:") : _("These items were not deleted:")) + list,
                       0x204, true);
    Vantorelle_ComponentsWritten(false, m_Handler->m_Name, uids, reason);
    // The store shows the change already; what the file holds comes back.
    m_Handler->AskForWholeRead();
    return OPERATION_FAILED;
}

namespace
{
// The pieces of a cut whose items a read hands the store.
bool IsStoredItem(const CCalendarFileText::Piece& piece)
{
    return piece.kind == CCalendarFileText::PIECE_COMPONENT && !piece.damaged &&
           (piece.name == "VEVENT" || piece.name == "VTODO");
}

// How items go to the store when a file is read again in place: those it
// holds are overwritten whatever their stamps say, in the calendars they are
// in (ADD_OVERWRITE | ADD_KEEP_CALENDARS); an item that left the file
// leaves the store without the calendar being asked to remove it
// (ADD_DELETE | ADD_DELETE_WITHOUT_REMOVE).
const int c_AddOverwriting = 0x2 | 0x10;
const int c_AddDeletingFromStore = 0x4 | 0x8000;

// More series changed than this and the file is read whole: the store then
// merges it in slices.
const size_t c_MostSeriesInPlace = 256;

// An item that names only the item with these keys, to take it out of the
// store: its UID and, of an exception, the RECURRENCE-ID that the key (see
// CCalendarFileText::RecurrenceKey) was made of. Null when the key does not
// give that RECURRENCE-ID back.
icalcomponent* KeysOnly(const std::string& uid, const std::string& recurrenceKey)
{
    icalcomponent* component = icalcomponent_new_vevent();
    icalcomponent_add_property(component, icalproperty_new_uid(uid.c_str()));
    if (recurrenceKey.empty())
        return component;
    const size_t bar = recurrenceKey.find('|');
    const std::string time = recurrenceKey.substr(0, bar);
    const std::string tzid = bar == std::string::npos ? std::string() : recurrenceKey.substr(bar + 1);
    icalproperty* recurrence = icalproperty_new_recurrenceid(icaltime_from_string(time.c_str()));
    if (!tzid.empty())
        icalproperty_add_parameter(recurrence, icalparameter_new_tzid(tzid.c_str()));
    icalcomponent_add_property(component, recurrence);
    if (CCalendarFileText::RecurrenceKey(CCalendarItemText::PropertyLine(recurrence)) != recurrenceKey)
    {
        icalcomponent_free(component);
        return nullptr;
    }
    return component;
}
} // namespace

bool CiCalendarThread::PlanReread(const CCalendarFileText& file, std::unordered_set<std::string>& touched,
                                  std::vector<std::pair<std::string, std::string>>& removed) const
{
    std::vector<const CCalendarFileText::Piece*> pieces;
    for (const CCalendarFileText::Calendar& calendar : file.m_Calendars)
        for (const CCalendarFileText::Piece& piece : calendar.pieces)
            if (IsStoredItem(piece))
                pieces.push_back(&piece);
    // The digests of a large file's items on the cores free.
    std::vector<uint64_t> digests(pieces.size());
    std::atomic<size_t> next{0};
    const size_t block = 256;
    RunOnThreads(ThreadsForFreeCores(pieces.size(), 8 * block),
                 [&](unsigned)
                 {
                     for (size_t from = next.fetch_add(block); from < pieces.size(); from = next.fetch_add(block))
                         for (size_t i = from; i < std::min(pieces.size(), from + block); i++)
                             digests[i] = Digest(pieces[i]->Bytes());
                 });

    // A series is read again when one of its items is new, changed or gone.
    std::vector<char> seen(m_Known.Entries(), 0);
    size_t found = 0;
    for (size_t i = 0; i < pieces.size(); i++)
    {
        CKnownItems::Known known;
        size_t entry = 0;
        if (!m_Known.Find(pieces[i]->uid, pieces[i]->recurrenceId, known, &entry))
        {
            touched.insert(pieces[i]->uid.str());
            continue;
        }
        if (known.digest != digests[i])
            touched.insert(pieces[i]->uid.str());
        found += seen[entry] ? 0 : 1;
        seen[entry] = 1;
    }
    // An item gone from the file leaves the store, and the rest of its
    // series is read again (a master without the exception shows the
    // occurrence it moved again).
    if (found < m_Known.Size())
        m_Known.ForEach(
            [&](std::string_view uid, std::string_view recurrenceId, size_t entry)
            {
                if (seen[entry])
                    return;
                touched.insert(std::string(uid));
                removed.emplace_back(std::string(uid), std::string(recurrenceId));
            });
    return touched.size() <= c_MostSeriesInPlace;
}

unsigned int CiCalendarThread::ReadItems(COffline*, const icaltimetype&, bool refresh)
{
    const wxString path = GetCalendarPath();
    if (!wxFileName::FileExists(path))
    {
        // The first write makes it.
        m_Handler->SetStorageState(CCalendarHandler::STORAGE_READABLE);
        ForgetTold(path);
        m_Handler->LogArgs(LOG_WARNING, L"The file \"%s\" does not exist.", W(path));
        return OPERATION_FAILED;
    }
    // Taken before the bytes: a change while they are read is a new state.
    FileState state;
    StateOf(path, state);
    CFileBytes bytes;
    if (!bytes.Read(std::string(path.fn_str())))
    {
        m_Handler->SetStorageState(CCalendarHandler::STORAGE_UNREADABLE);
        m_Handler->LogArgs(LOG_ERROR, L"Unable to open file \"%s\" for reading.", W(path));
        if (FirstToldOf(path, state))
            Vantorelle_Message(_("Read error!") + "\n" +
                                   wxString::Format(_("Unable to open file \"%s\" for reading."), path),
                               0x204, true);
        return OPERATION_FAILED;
    }
    const std::string_view text = bytes.View();

    // The same cut as the writer's: both see the same items. The items are
    // read where they lie in the file's text, not from copies of their
    // bytes, and neither is needed once they are read and digested: the
    // writer cuts the file anew.
    CCalendarFileText file;
    file.Parse(text, 0, 0, false);
    // A file the writer would refuse takes nothing new for as long as it
    // stays so.
    m_Handler->SetStorageState(file.IsWritable() ? CCalendarHandler::STORAGE_READABLE
                                                 : CCalendarHandler::STORAGE_UNREADABLE);

    // Read again after another program changed the file, the store holds
    // what this thread handed it last time: only the series that changed
    // are read and handed in, and those that left the file leave the store.
    // When too much changed, the calendar is read whole instead.
    const bool inPlace = refresh && m_HasRead;
    std::unordered_set<std::string> touched;
    std::vector<std::pair<std::string, std::string>> removed;
    if (inPlace && !PlanReread(file, touched, removed))
    {
        m_Handler->LogArgs(LOG_MESSAGE, L"Many items of the file \"%s\" changed: it is read whole.", W(path));
        m_Handler->AskForWholeRead();
        return OPERATION_OK;
    }
    // Looked up for every item: by the UIDs' bytes, with no copy made.
    std::unordered_set<std::string_view> touchedUids(touched.begin(), touched.end());
    auto isTouched = [&touchedUids](const CCalendarFileText::Piece& piece)
    { return touchedUids.count(std::string_view(piece.uid)) != 0; };
    std::function<bool(const CCalendarFileText::Piece&)> unchanged;
    if (inPlace)
        unchanged = [&isTouched](const CCalendarFileText::Piece& piece)
        { return piece.name != "VTIMEZONE" && !isTouched(piece); };

    CCalendarItemText reader;
    std::vector<std::string> warnings;
    std::vector<CCalendarItemText::ReadItem> items =
        reader.ReadFile(file, warnings, [this] { return ShouldQuit(); }, 0, true, unchanged);
    bytes.Release();
    for (const std::string& warning : warnings)
        m_Handler->LogArgs(LOG_WARNING, L"An invalid date was left out of the item %s",
                           W(wxString::FromUTF8(warning.c_str())));

    // What this thread knows of each item, from what the reading threads
    // took of it; read in place, what it knew of the items not read again
    // stays.
    std::vector<int> flags;
    std::vector<icalcomponent*> stubs;
    {
        if (inPlace && ShouldQuit())
        {
            // Stopped before every item was read: nothing is handed over,
            // and what was known stays.
            for (const CCalendarItemText::ReadItem& item : items)
                icalcomponent_free(item.component);
            return OPERATION_OK;
        }
        if (inPlace)
        {
            // An item read again that the library no longer reads leaves the
            // store too.
            std::unordered_set<std::string> read;
            for (const CCalendarItemText::ReadItem& item : items)
                read.insert(item.piece->uid.str() + "\n" + item.piece->recurrenceId.str());
            for (const CCalendarFileText::Calendar& calendar : file.m_Calendars)
                for (const CCalendarFileText::Piece& piece : calendar.pieces)
                {
                    CKnownItems::Known kept;
                    if (IsStoredItem(piece) && isTouched(piece) &&
                        !read.count(piece.uid.str() + "\n" + piece.recurrenceId.str()) &&
                        m_Known.Find(piece.uid, piece.recurrenceId, kept))
                        removed.emplace_back(piece.uid.str(), piece.recurrenceId.str());
                }
            for (const std::pair<std::string, std::string>& keys : removed)
            {
                icalcomponent* stub = KeysOnly(keys.first, keys.second);
                if (!stub)
                {
                    for (const CCalendarItemText::ReadItem& item : items)
                        icalcomponent_free(item.component);
                    for (icalcomponent* made : stubs)
                        icalcomponent_free(made);
                    m_Handler->LogArgs(LOG_MESSAGE, L"An item of the file \"%s\" went that is not named "
                                                    L"exactly: the file is read whole.",
                                       W(path));
                    m_Handler->AskForWholeRead();
                    return OPERATION_OK;
                }
                stubs.push_back(stub);
            }
            for (const CCalendarItemText::ReadItem& item : items)
            {
                CKnownItems::Known kept;
                const bool stored = item.kind != ICAL_VTIMEZONE_COMPONENT &&
                                    m_Known.Find(item.piece->uid, item.piece->recurrenceId, kept);
                flags.push_back(stored ? c_AddOverwriting : 0);
            }
            for (const std::pair<std::string, std::string>& keys : removed)
                m_Known.Erase(keys.first, keys.second);
        }
        else
        {
            size_t keyBytes = 0;
            for (const CCalendarItemText::ReadItem& item : items)
                keyBytes += item.piece->uid.size() + 1 + item.piece->recurrenceId.size();
            m_Known.Clear();
            m_Known.Reserve(items.size(), keyBytes);
        }
        for (const CCalendarItemText::ReadItem& item : items)
        {
            if (item.kind != ICAL_VTIMEZONE_COMPONENT)
                m_Known.Set(item.piece->uid, item.piece->recurrenceId, CKnownItems::Known{item.digest, item.stamp});
        }
    }
    // The pieces the items were read from are let go before the store gets
    // the items: it makes its own records of them, and a large calendar's
    // memory is at its highest while it does.
    std::vector<CCalendarFileText::Calendar>().swap(file.m_Calendars);
    // So is everything else read of them but what the hand-in needs.
    std::vector<std::pair<icalcomponent*, icalcomponent_kind>> handed;
    handed.reserve(items.size());
    for (const CCalendarItemText::ReadItem& item : items)
        handed.emplace_back(item.component, item.kind);
    std::vector<CCalendarItemText::ReadItem>().swap(items);

    // The items that left the file leave the store first.
    for (icalcomponent* stub : stubs)
        Vantorelle_AddComponent(stub, m_Handler, c_AddDeletingFromStore);

    int events = 0;
    int tasks = 0;
    // The items go to the store in runs: a zone is registered after the
    // items before it were handed in, as each item reads its times with the
    // zones known when it is handed in.
    std::vector<icalcomponent*> run;
    int runFlags = 0;
    auto handIn = [&]
    {
        if (run.empty())
            return;
        Vantorelle_AddComponents(run.data(), run.size(), m_Handler, runFlags);
        run.clear();
    };
    for (size_t i = 0; i < handed.size(); i++)
    {
        const std::pair<icalcomponent*, icalcomponent_kind>& item = handed[i];
        if (item.second == ICAL_VTIMEZONE_COMPONENT)
        {
            handIn();
            Vantorelle_AddTimeZone(item.first);
            continue;
        }
        if (item.second == ICAL_VEVENT_COMPONENT)
            ++events;
        else
            ++tasks;
        const int itemFlags = flags.empty() ? 0 : flags[i];
        if (itemFlags != runFlags)
        {
            handIn();
            runFlags = itemFlags;
        }
        run.push_back(item.first);
    }
    handIn();
    std::vector<icalcomponent*>().swap(run);
    std::vector<std::pair<icalcomponent*, icalcomponent_kind>>().swap(handed);
    ReportFaults(file, path, state);
    m_HasRead = true;

    if (inPlace)
        m_Handler->LogArgs(LOG_MESSAGE, L"Reread %i VEVENTs and %i VTODOs of %i changed series from file \"%s\"",
                           events, tasks, static_cast<int>(touched.size()), W(path));
    else
        m_Handler->LogArgs(LOG_MESSAGE, L"Read %i VEVENTs and %i VTODOs from file \"%s\"", events, tasks,
                           W(path));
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

bool CiCalendarThread::ReplaceFile(const wxString& path, const std::string& text, wxString& error)
{
    // The working copy has the calendar's name with "-bak" appended: when
    // only the rename fails, the new data stays there for the user.
    CSafeFile::Options options;
    options.fixedSuffix = "-bak";
    options.newMode = 0644;
    if (!CSafeFile::Replace(path, text.data(), text.size(), options, error))
        return false;
    // The modification time is the moment of the replacement (a link is
    // followed); the access time stays.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
    utimensat(AT_FDCWD, path.fn_str(), times, 0);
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

    // Every way out reports the pass for the batch's items: editors that
    // wait for a write tell their item's report by its UID.
    const wxArrayString uids = UidsOf(components);
    auto report = [&](const wxArrayString& items, bool success, const wxString& reason)
    { Vantorelle_ComponentsWritten(success, m_Handler->m_Name, items, reason); };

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
        report(uids, false, message);
        return OPERATION_RETRY;
    }
    if (!wxFileName::DirExists(FolderOf(path)))
    {
        const wxString missing =
            wxString::Format(_("The path to the calendar file \"%s\" does not exits. Go to "
                               "Options->Calendars and verify that the location of the file is correctly "
                               "set."),
                             configured);
        PostError(missing);
        report(uids, false, missing);
        return OPERATION_RETRY;
    }

    bool allOk = true;
    // Items that were not written, with the reason the user is told.
    wxArrayString failed;
    wxString failure;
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
            failed.Add(CPluginHandler::GetGuid(component));
            continue;
        }
        batch.push_back(component);
    }
    // The items written and those that were not, each kind in a report of
    // its own.
    auto finish = [&](bool replaced, const wxString& error)
    {
        if (!replaced)
        {
            report(uids, false, error);
            return;
        }
        wxArrayString written;
        for (const wxString& uid : uids)
            if (failed.Index(uid, true) == wxNOT_FOUND)
                written.Add(uid);
        if (!failed.empty())
            report(failed, false, failure);
        if (!written.empty() || failed.empty())
            report(written, true, wxString());
    };

    if (batch.empty())
    {
        finish(true, wxString());
        return OPERATION_OK;
    }

    m_Handler->PauseMonitor();
    m_Handler->Log(LOG_DEBUG, L"Making backup of the original file.");

    std::string original;
    if (exists && !ReadWholeFile(nativePath, original))
    {
        m_Handler->LogArgs(LOG_ERROR, L"Unable to open file \"%s\" for reading.", W(path));
        m_Handler->ResumeMonitor();
        return RefuseUnreadable(components, writing, uids);
    }
    if (!exists && !writing)
    {
        // Nothing to remove from a calendar that has no file.
        m_Handler->ResumeMonitor();
        finish(true, wxString());
        return OPERATION_OK;
    }

    // The cut keeps the text: its items' pieces point into it.
    CCalendarFileText file;
    if (!file.Parse(std::move(original)))
    {
        // The file cannot be cut safely: writing into it would put the
        // change where a reader finds something else. It stays as it is,
        // and so does the calendar until the file reads clean again.
        FileState state;
        StateOf(path, state);
        ReportFaults(file, path, state);
        m_Handler->LogArgs(LOG_ERROR, L"The calendar file \"%s\" is damaged and was not written.", W(path));
        m_Handler->ResumeMonitor();
        return RefuseUnreadable(components, writing, uids);
    }
    CCalendarItemText items;
    // Items another program changed since this thread knew them.
    wxArrayString refused;
    // The file's copy of an item when another program changed it: kept,
    // and handed to the store in place of the edit.
    // `digest`: the piece's Digest when it was worked out already.
    auto refuse = [&](const CCalendarFileText::Piece& piece, const uint64_t* digest)
    {
        // Only bytes other than those this thread knew are read.
        CKnownItems::Known known;
        if (digest ? !ChangedOutside(piece.uid, piece.recurrenceId, *digest, known)
                   : !ChangedOutside(piece.uid, piece.recurrenceId, piece.Bytes(), known))
            return false;
        std::vector<std::string> warnings;
        icalcomponent* fileCopy = items.Read(piece, warnings);
        if (!fileCopy)
            return false;
        if (!NotOlder(fileCopy, known))
        {
            icalcomponent_free(fileCopy);
            return false;
        }
        const char* summary = icalcomponent_get_summary(fileCopy);
        refused.Add(summary && *summary ? wxString::FromUTF8(summary) : wxString::FromUTF8(piece.uid.c_str()));
        failed.Add(wxString::FromUTF8(piece.uid.c_str()));
        m_Handler->LogArgs(LOG_WARNING,
                           L"The item %s was changed by another program after it was read: that copy is kept.",
                           W(wxString::FromUTF8(piece.uid.c_str())));
        Remember(piece.uid, piece.recurrenceId, piece.Bytes(), fileCopy);
        Vantorelle_AddComponent(fileCopy, m_Handler, 18);
        return true;
    };
    // Items another program removed from the file since this thread last
    // read or wrote it.
    wxArrayString deleted;
    // An item of the batch that the file held then and holds no more was
    // deleted by another program: it is not written back, and the store
    // lets it go as a read of the file would. An item the store no longer
    // holds that the user saves again was forgotten here when the store let
    // it go, and is written as a new one.
    auto deletedOutside = [&](icalcomponent* component, const std::string& uid, const std::string& recurrence)
    {
        CKnownItems::Known known;
        if (!m_Known.Find(uid, recurrence, known))
            return false;
        const char* summary = icalcomponent_get_summary(component);
        deleted.Add(summary && *summary ? wxString::FromUTF8(summary) : wxString::FromUTF8(uid.c_str()));
        failed.Add(wxString::FromUTF8(uid.c_str()));
        m_Handler->LogArgs(LOG_WARNING,
                           L"The item %s was removed by another program after it was read: it is not written back.",
                           W(wxString::FromUTF8(uid.c_str())));
        m_Known.Erase(uid, recurrence);
        if (icalcomponent* stub = KeysOnly(uid, recurrence))
            Vantorelle_AddComponent(stub, m_Handler, c_AddDeletingFromStore);
        return true;
    };

    // How many items of a write went into the file.
    size_t placed = 0;
    if (writing)
    {
        m_Handler->LogArgs(LOG_DEBUG, L"Writing %i components.", static_cast<int>(batch.size()));
        // The file's items by their keys and the zones it defines, found
        // once for the whole batch.
        CFilePlaces places(file);
        int target = places.FirstCalendar();
        // What one item of the batch becomes: its text is made on any of
        // several threads, all else on this one in the batch's order.
        struct Job
        {
            icalcomponent* component;
            std::string uid;
            std::string recurrence;
            int calendar;
            bool changed;
            // The item's old bytes when they are merged with the edit.
            bool merged;
            std::string old;
            std::string text;
            // Digest of the text.
            uint64_t digest;
        };
        // An item of a run and the file's copy of it (null when the file
        // has none), with that copy's Digest.
        struct Found
        {
            icalcomponent* component;
            std::string uid;
            std::string recurrence;
            int calendar;
            CCalendarFileText::Piece* stored;
            uint64_t digest;
        };
        std::vector<Found> run;
        std::vector<Job> jobs;
        for (size_t begin = 0; begin < batch.size();)
        {
            // A run of the batch without a second copy of any item: a
            // second copy is merged with what the first one becomes, in a
            // run of its own.
            jobs.clear();
            run.clear();
            std::unordered_set<std::string> keys;
            size_t end = begin;
            for (; end < batch.size(); end++)
            {
                icalcomponent* component = batch[end];
                Found found{component, UidOf(component), RecurrenceKeyOf(component), -1, nullptr, 0};
                if (!keys.insert(found.uid + '\n' + found.recurrence).second)
                    break;
                found.stored = places.Find(found.uid, found.recurrence, found.calendar);
                run.push_back(std::move(found));
            }
            // The file's copies are told from those this thread knew by
            // their digests: those of a large batch are worked out on
            // several threads.
            std::atomic<size_t> nextDigest{0};
            RunOnThreads(ThreadsFor(run.size(), 128),
                         [&](unsigned)
                         {
                             for (size_t i = nextDigest++; i < run.size(); i = nextDigest++)
                                 if (run[i].stored)
                                     run[i].digest = Digest(run[i].stored->Bytes());
                         });
            for (Found& found : run)
            {
                icalcomponent* component = found.component;
                Job job{component, std::move(found.uid), std::move(found.recurrence), found.calendar, false, false,
                        {}, {}, 0};
                CCalendarFileText::Piece* stored = found.stored;
                if (stored ? refuse(*stored, &found.digest) : deletedOutside(component, job.uid, job.recurrence))
                {
                    allOk = false;
                    continue;
                }
                if (target < 0)
                {
                    target = file.AddCalendar(wxString::Format(c_CalendarHeader, 1, 15).ToStdString());
                    places.CalendarAdded(target);
                }
                if (job.calendar < 0)
                    job.calendar = target;

                // The old copy is read for its attachment only.
                std::vector<std::string> warnings;
                icalcomponent* storedCopy =
                    stored && MayHoldAttachment(stored->Bytes()) ? items.Read(*stored, warnings) : nullptr;
                const bool attachmentOk = UpdateAttachment(attachments, storedCopy, component, job.changed);
                if (storedCopy)
                    icalcomponent_free(storedCopy);
                allOk = allOk && attachmentOk;
                if (!attachmentOk)
                    failed.Add(wxString::FromUTF8(job.uid.c_str()));

                // Only what the edit changed is written anew; a new item (or
                // one whose old copy the library cannot read) is written
                // whole. The old piece goes; its bytes are not joined again.
                if (stored)
                {
                    job.merged = !stored->damaged;
                    if (job.merged)
                        job.old.assign(stored->Bytes());
                    std::string().swap(stored->text);
                    stored->removed = true;
                }
                jobs.push_back(std::move(job));
            }
            begin = end;

            std::atomic<size_t> next{0};
            auto makeTexts = [&](CCalendarItemText& merger)
            {
                for (size_t i = next++; i < jobs.size(); i = next++)
                {
                    Job& job = jobs[i];
                    if (job.merged)
                        job.text = merger.Merge(job.old, job.component, file);
                    else
                    {
                        icalcomponent* clean = CCalendarItemText::CleanCopy(job.component);
                        job.text = file.Format(ComponentText(clean));
                        icalcomponent_free(clean);
                    }
                    std::string().swap(job.old);
                    job.digest = Digest(job.text);
                }
            };
            RunOnThreads(ThreadsFor(jobs.size(), 128),
                         [&](unsigned thread)
                         {
                             if (thread == 0)
                                 makeTexts(items);
                             else
                             {
                                 CCalendarItemText merger;
                                 makeTexts(merger);
                             }
                         });

            for (Job& job : jobs)
            {
                // The zones the item refers to that no VTIMEZONE of the file
                // defines.
                std::vector<std::string> tzids;
                CollectTzids(job.component, tzids);
                for (const std::string& tzid : tzids)
                {
                    if (!places.FirstLookAtZone(tzid))
                        continue;
                    const std::string zone = ZoneText(tzid);
                    if (!zone.empty())
                        file.AddComponent(job.calendar, file.Format(zone), "VTIMEZONE", "", "", tzid);
                }
                const std::string kind = icalcomponent_kind_to_string(icalcomponent_isa(job.component));
                file.AddComponent(job.calendar, job.text, kind, job.uid, job.recurrence, "");
                places.PieceAdded(job.calendar);
                placed++;
                Remember(job.uid, job.recurrence, job.digest, job.component);
                if (job.changed)
                    Vantorelle_AddComponent(CUtil::CloneComponent(job.component), m_Handler, 18);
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
                const std::string line =
                    CCalendarFileText::Unfold(piece->text.data(), piece->text.data() + piece->text.size());
                icalproperty* property = icalproperty_new_from_string(line.c_str());
                const char* value = property ? icalproperty_get_x(property) : nullptr;
                if (value && *value && name != value)
                {
                    icalproperty_set_x(property, name.c_str());
                    piece->text = file.Format(PropertyText(property));
                }
                if (property)
                    icalproperty_free(property);
            }
        }
    }
    else
    {
        m_Handler->LogArgs(LOG_DEBUG, L"Deleting %i components.", static_cast<int>(batch.size()));
        // The file's items by UID, in file order, found once for the batch.
        std::unordered_map<std::string, std::vector<CCalendarFileText::Piece*>> byUid;
        for (CCalendarFileText::Calendar& calendar : file.m_Calendars)
        {
            for (CCalendarFileText::Piece& piece : calendar.pieces)
            {
                if (piece.kind == CCalendarFileText::PIECE_COMPONENT && piece.name != "VTIMEZONE")
                    byUid[piece.uid.str()].push_back(&piece);
            }
        }
        for (icalcomponent* component : batch)
        {
            // The master goes with every exception of its series; none of
            // them goes when another program changed one of them.
            const std::string uid = UidOf(component);
            std::vector<CCalendarFileText::Piece*> series;
            const auto found = byUid.find(uid);
            if (found != byUid.end())
            {
                for (CCalendarFileText::Piece* piece : found->second)
                    if (!piece->removed)
                        series.push_back(piece);
            }
            bool kept = false;
            for (CCalendarFileText::Piece* piece : series)
                kept = refuse(*piece, nullptr) || kept;
            if (kept)
            {
                allOk = false;
                continue;
            }
            for (CCalendarFileText::Piece* piece : series)
            {
                RemoveAttachments(attachments, component);
                piece->removed = true;
                m_Known.Erase(piece->uid, piece->recurrenceId);
            }
        }
    }

    // A write of which nothing went into the file leaves the file as it is,
    // and makes none where another program removed it.
    wxString error;
    bool replaced = true;
    if (!writing || placed)
    {
        m_Handler->LogArgs(LOG_DEBUG, L"Writing data to backup file: %s", W(path + "-bak"));
        replaced = ReplaceFile(path, file.Join(), error);
    }
    const wxString replaceError = wxString::Format(_("Unable to replace the file \"%s\"."), path) + " (" + error + ")";
    if (replaced)
    {
        m_Handler->Log(LOG_DEBUG, L"All is ok");
        m_FailureShown = false;
        m_Handler->SetStorageState(CCalendarHandler::STORAGE_READABLE);
        FileState state;
        if (StateOf(path, state))
            ToldOfNewState(path, state);
    }
    else
        PostError(replaceError);
    if (!refused.empty())
        failure = wxString::Format(_("Another program changed these items of the calendar \"%s\" "
                                     "after they were read. Its changes were kept; yours were not "
                                     "written:"),
                                   m_Handler->m_Name) +
                  "\n" + CUtil::ListForUser(refused);
    if (!deleted.empty())
        failure += (failure.empty() ? wxString() : wxString("\n\n")) +
                   wxString::Format(_("Another program removed these items from the calendar \"%s\" after "
                                      "they were read. They were left out and not written back:"),
                                    m_Handler->m_Name) +
                   "\n" + CUtil::ListForUser(deleted);
    if (!refused.empty() || !deleted.empty())
        Vantorelle_Message(_("Write error!") + "\n" + failure, 0x204, true);

    m_Handler->LogArgs(LOG_DEBUG, L"Done: %i", static_cast<int>(watch.Time()));
    m_Handler->ResumeMonitor();
    finish(replaced, replaceError);
    // A write that did not reach the file is kept and tried again.
    return replaced ? OPERATION_OK : OPERATION_RETRY;
}

bool CiCalendarThread::UpdateAttachment(const wxString& folder, icalcomponent* stored,
                                        icalcomponent* component, bool& changed)
{
    changed = false;
    // Neither copy has an attachment: nothing to copy or remove.
    if (!stored && !icalcomponent_get_first_property(component, ICAL_ATTACH_PROPERTY))
        return true;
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
    // Only a file the user attached in this program is copied: a local path
    // that arrived in calendar data (another program's file, or a private
    // file named on purpose) must not end up in a shared or synced folder.
    if (!CPluginHandler::IsUserAttachment(icalcomponent_get_first_property(component, ICAL_ATTACH_PROPERTY)))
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
