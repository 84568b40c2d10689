/*
 * Reads a skin's XML documents, from a folder or a zip package, into one merged tree and sorts its
 * top-level definitions into lists of node pointers. Loading runs from LoadSkin through
 * ReadDocument, which opens the file, reads it within a byte budget, measures its nesting and only
 * then has the toolkit parse it; the node walk follows includes by the same route. The package
 * folder that locations and add-on listings depend on may be found only when "skin.xml" is opened,
 * so that document comes first. Attribute values are resolved on demand.
 */
#include "SkinXML.h"

#include "CategoryManager.h"
#include "Config.h"
#include "CoreServices.h"
#include "Log.h"
#include "LuaSupport.h"
#include "MathParser.h"
#include "SkinInfo.h"
#include "SkinWindowFactory.h"
#include "Util.h"
#include "ZipCheck.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/strconv.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <expat.h>
#include <lua.hpp>

#include <algorithm>
#include <memory>
#include <string>

namespace
{
// The pointer belongs to text, so it holds only while that string lives unchanged. A temporary
// passed as an argument lasts to the end of the full logging call, which is long enough there;
// don't store the result.
const wchar_t* W(const wxString& text)
{
    return text.wc_str();
}

// Collects what the toolkit logs while it is active (the XML parser reports
// its faults this way), so that it neither reaches the user as a dialog nor
// gets lost.
class CollectedLog : public wxLog
{
public:
    // Installing the target in the constructor and restoring it in the destructor ties the
    // redirection to a scope, so an early return can't leave the log pointing at a destroyed
    // object.
    CollectedLog() : m_Previous(wxLog::SetActiveTarget(this)) {}
    ~CollectedLog() override { wxLog::SetActiveTarget(m_Previous); }
    wxString m_Text;

protected:
    void DoLogText(const wxString& msg) override
    {
        if (!m_Text.empty())
            m_Text += "\n";
        m_Text += msg;
    }

private:
    wxLog* m_Previous;
};

// A package's documents and scripts are read whole into memory; nothing of
// a skin comes near this size.
const size_t c_MaxFileSize = static_cast<size_t>(CZipCheck::c_MaxEntrySize);

// Null when no category services are registered; GetCategoryPropertyValue then treats settings as
// empty.
CCategoryManager* GetCategoryStore()
{
    ICategoryServices* services = GetCategoryServices();
    return services ? services->GetCategoryManager() : nullptr;
}

void RemoveChildren(wxXmlNode* node)
{
    // RemoveChild only unlinks the child, so it has to be deleted by hand; taking the first child
    // anew each round avoids stepping from a node that is already freed.
    while (wxXmlNode* child = node->GetChildren())
    {
        node->RemoveChild(child);
        delete child;
    }
}

// The elements from the document's root down to node, both counted.
int NodeDepth(const wxXmlNode* node)
{
    int depth = 0;
    // Nodes that are not elements, such as the document node above the root, are passed over and
    // don't add to the depth.
    for (; node; node = node->GetParent())
        if (node->GetType() == wxXML_ELEMENT_NODE)
            ++depth;
    return depth;
}

// The nesting of a document's elements is measured before the toolkit
// builds its tree: the toolkit builds and frees that tree by recursion, so a
// document nested tens of thousands of levels deep would overflow the stack
// (also when it is not well-formed, as the toolkit frees what it built).
// The scan uses the XML parser the toolkit's reader uses, set up the way
// that reader sets it up: entities are not expanded, and single-byte
// encodings the parser does not know are mapped through the toolkit.
struct DepthScan
{
    XML_Parser m_Parser;
    int m_Limit;
    int m_Depth = 0;
    int m_Deepest = 0;
};

void XMLCALL OnStartElement(void* data, const XML_Char*, const XML_Char**)
{
    DepthScan* scan = static_cast<DepthScan*>(data);
    // The depth is raised before it is compared, so with a limit of 128 the 129th nested start tag
    // records 129 and then stops the parser. That one step beyond the limit is what lets the
    // caller tell "too deep" from "exactly at the limit".
    scan->m_Deepest = std::max(scan->m_Deepest, ++scan->m_Depth);
    if (scan->m_Depth > scan->m_Limit)
        XML_StopParser(scan->m_Parser, XML_FALSE);
}

void XMLCALL OnEndElement(void* data, const XML_Char*)
{
    --static_cast<DepthScan*>(data)->m_Depth;
}

// A default handler turns the expansion of internal entities off.
void XMLCALL OnOtherText(void*, const XML_Char*, int) {}

int XMLCALL OnUnknownEncoding(void*, const XML_Char* name, XML_Encoding* info)
{
    wxCSConv conv(wxString::FromUTF8(name));
    char single[2] = {0, 0};
    wchar_t wide[4] = {0, 0, 0, 0};
    // Builds a byte-to-character table by converting each byte by itself; -1 marks a byte that has
    // no character in this encoding. Byte 0 is set directly, as it would read as the end of the
    // string in the conversion.
    info->map[0] = 0;
    for (int i = 1; i < 256; ++i)
    {
        single[0] = static_cast<char>(i);
        info->map[i] = conv.MB2WC(wide, single, 2) == wxCONV_FAILED ? -1 : static_cast<int>(wide[0]);
    }
    info->data = nullptr;
    // With no multi-byte sequences in the table there is nothing to convert and no data to
    // release, so both callbacks stay null.
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
}

// The deepest nesting of the document's elements (its root counts 1); the
// scan stops as soon as it passes limit, and where the document stops being
// well-formed.
int ElementDepth(const std::string& bytes, int limit)
{
    XML_Parser parser = XML_ParserCreate(nullptr);
    // Reporting one more than the limit makes a parser that can't be created count as "too deep",
    // so an unmeasured document is not handed to the toolkit.
    if (!parser)
        return limit + 1;
    DepthScan scan{parser, limit};
    XML_SetUserData(parser, &scan);
    XML_SetElementHandler(parser, OnStartElement, OnEndElement);
    XML_SetDefaultHandler(parser, OnOtherText);
    XML_SetUnknownEncodingHandler(parser, OnUnknownEncoding, nullptr);
    // The result is left unused on purpose: a malformed document gives the depth reached up to its
    // fault, and ParseDocument reports the fault itself afterwards. The cast to int fits because
    // ReadDocument caps the size at c_MaxDocumentBytes.
    XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), XML_TRUE);
    XML_ParserFree(parser);
    return scan.m_Deepest;
}
} // namespace

CSkinXML::CSkinXML(const wxString& path, const wxString& name, bool packaged)
    : CSkin(name), m_SkinFile(path), m_Packaged(packaged)
{
}

CSkinXML::~CSkinXML()
{
    // The lists and the map only point into the document.
    m_ElementNodes.clear();
    m_ColorNodes.clear();
    m_ScriptNodes.clear();
    m_CategoryNodes.clear();
    m_WindowNodes.clear();
    m_TrayIconNodes.clear();
}

// A null parent gives null, so lookups can be chained without a check between them, as GetSkinInfo
// does for "skin" and then "info".
wxXmlNode* CSkinXML::GetNode(wxXmlNode* parent, const wxString& name)
{
    if (!parent)
        return nullptr;
    for (wxXmlNode* child = parent->GetChildren(); child; child = child->GetNext())
        if (child->GetName().IsSameAs(name, false))
            return child;
    return nullptr;
}

// ---- files ----

wxString CSkinXML::GetSkinFolder() const
{
    return wxFileName(m_SkinFile).GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
}

wxString CSkinXML::GetFullPath(const wxString& file) const
{
    // For a package "/skins/a.vtskin" with the folder "blue/", the file "skin.xml" becomes
    // "file:/skins/a.vtskin#zip:/blue/skin.xml", provided that EncodePath leaves the path as it
    // is. m_PackageFolder brings its own trailing slash, or is empty for a package whose files lie
    // at the top.
    if (m_Packaged)
        return "file:" + CUtil::EncodePath(m_SkinFile) + "#zip:/" + m_PackageFolder + file;
    return CUtil::EncodePath(wxFileName(m_SkinFile).GetPath(wxPATH_GET_VOLUME)) + "/" +
           CUtil::EncodePath(file);
}

bool CSkinXML::CheckPackage()
{
    // The verdict is kept in m_PackageState, so the archive is examined once and a refusal is
    // logged once, however many files are asked for afterwards.
    if (m_PackageState == 0)
    {
        wxString problem;
        if (CZipCheck::CheckArchive(m_SkinFile, &problem))
            m_PackageState = 1;
        else
        {
            m_PackageState = -1;
            CLog::ErrorArgs(L"The skin package \"%s\" is refused: %s", W(m_SkinFile), W(problem));
        }
    }
    return m_PackageState > 0;
}

void CSkinXML::FindPackageFolder()
{
    wxFFileInputStream file(m_SkinFile);
    if (!file.IsOk())
        return;
    wxZipInputStream zip(file, wxConvLocal);
    std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry());
    if (!entry)
        return;
    wxString name = entry->GetName(wxPATH_NATIVE);
    name.Replace("\\", "/");
    // Zip tools often list a folder's files without the folder entry
    // itself; the folder part of the first entry serves both layouts.
    m_PackageFolder = name.BeforeLast('/');
    if (!m_PackageFolder.empty())
        m_PackageFolder += "/";
}

wxArrayString CSkinXML::ListPackageFolder() const
{
    wxArrayString names;
    // A damaged archive gives fewer names, not a toolkit error box.
    wxLogNull quiet;
    wxFFileInputStream file(m_SkinFile);
    if (!file.IsOk())
        return names;
    wxZipInputStream zip(file, wxConvLocal);
    while (wxZipEntry* raw = zip.GetNextEntry())
    {
        // GetNextEntry hands over ownership of the entry, and holding it here frees it on the
        // continue paths too.
        std::unique_ptr<wxZipEntry> entry(raw);
        if (entry->IsDir())
            continue;
        wxString name = entry->GetName(wxPATH_NATIVE);
        name.Replace("\\", "/");
        // StartsWith also writes the rest of the text back into name. With the folder "blue/",
        // "blue/addon.xml" becomes "addon.xml" and is kept, while "blue/img/x.png" becomes
        // "img/x.png" and is dropped for its remaining slash.
        if (!name.StartsWith(m_PackageFolder, &name) || name.Contains("/"))
            continue;
        names.Add(name);
    }
    return names;
}

wxFSFile* CSkinXML::OpenFile(const wxString& file)
{
    if (m_Packaged && !CheckPackage())
        return nullptr;
    // Missing files are the caller's to report, in the skin's terms.
    wxLogNull quiet;
    wxFileSystem fileSystem;
    wxFSFile* opened = fileSystem.OpenFile(GetFullPath(file), wxFS_READ);
    // The first attempt looks at the top of the package. Just when "skin.xml" is missing there and
    // no folder is known yet is the folder searched for and the opening tried again; the folder
    // found then stays in m_PackageFolder and serves later files of the skin.
    if (!opened && file == "skin.xml" && m_PackageFolder.empty() && m_SkinFile.EndsWith(".vtskin"))
    {
        FindPackageFolder();
        if (!m_PackageFolder.empty())
            opened = fileSystem.OpenFile(GetFullPath(file), wxFS_READ);
    }
    return opened;
}

wxArrayString CSkinXML::ReadAddons(bool packages)
{
    const wxString suffix = packages ? ".vtskin-addon" : "addon.xml";
    wxArrayString found;
    wxArrayString names;
    if (m_Packaged)
    {
        // Add-ons of a package travel inside it, beside its "skin.xml".
        if (CheckPackage())
            names = ListPackageFolder();
    }
    else
    {
        wxDir folder(GetSkinFolder());
        if (folder.IsOpened())
        {
            wxString name;
            for (bool more = folder.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
                 more; more = folder.GetNext(&name))
                names.Add(name);
        }
    }
    for (const wxString& name : names)
        if (name.EndsWith(suffix))
            found.Add(name);
    // The platform's listing order is arbitrary; the load order must not be.
    found.Sort();
    return found;
}

// ---- documents ----

CSkinXML::DocumentRead CSkinXML::ReadDocument(const wxString& file, int levels, wxXmlDocument& document,
                                              wxString& detail)
{
    std::unique_ptr<wxFSFile> opened(OpenFile(file));
    wxInputStream* stream = opened ? opened->GetStream() : nullptr;
    if (!stream)
        return DocumentRead::NotOpened;

    // Read whole, and never more than the skin has left: a package entry
    // may unpack to far more than it says, and an include may name a file
    // without end.
    const size_t budget = c_MaxDocumentBytes - std::min(m_DocumentBytes, c_MaxDocumentBytes);
    std::string bytes;
    char block[16384];
    for (;;)
    {
        stream->Read(block, sizeof(block));
        const size_t got = stream->LastRead();
        // An empty read ends the loop for the end of the data and for a read error alike.
        if (got == 0)
            break;
        if (bytes.size() + got > budget)
        {
            // Marking the whole budget as spent leaves nothing for later documents, so each
            // further one that holds any bytes fails in the same way.
            m_DocumentBytes = c_MaxDocumentBytes;
            detail = wxString::Format("The documents of the skin hold more than %i MiB in all.",
                                      static_cast<int>(c_MaxDocumentBytes / (1024 * 1024)));
            return DocumentRead::NotParsed;
        }
        bytes.append(block, got);
    }
    opened.reset();
    m_DocumentBytes += bytes.size();

    // This has to stand before ParseDocument, since building the tree is the step that the depth
    // limit guards. For an include, levels is what the enclosing documents have left over, while
    // the message names the overall bound.
    if (ElementDepth(bytes, levels) > levels)
    {
        detail = wxString::Format("Its elements are nested more than %i levels deep.", c_MaxDepth);
        return DocumentRead::NotParsed;
    }
    wxMemoryInputStream memory(bytes.data(), bytes.size());
    return ParseDocument(memory, document, detail) ? DocumentRead::Read : DocumentRead::NotParsed;
}

bool CSkinXML::ParseDocument(wxInputStream& stream, wxXmlDocument& document, wxString& detail)
{
    // The collector must be in place before Load and still alive when its text is copied into
    // detail; it gives the log back on return.
    CollectedLog collected;
    const bool ok = document.Load(stream, "UTF-8");
    detail = collected.m_Text;
    return ok && document.IsOk();
}

bool CSkinXML::LoadSkin(bool infoOnly)
{
    CLog::MessageArgs(L"Reading skin %s", W(m_SkinFile));
    // The budgets cover one complete load, "skin.xml" with its includes and add-ons together, so
    // they are reset here and not for each document.
    m_IncludedFiles = 0;
    m_DocumentBytes = 0;
    // A failed "skin.xml" ends the load before any add-on is looked for; past this point a failing
    // add-on only turns the result false and the next one is still tried. Opening "skin.xml" also
    // settles m_PackageFolder, which ReadAddons needs to list the right folder of a package.
    if (!LoadSkin(infoOnly, "skin.xml"))
        return false;
    bool ok = true;
    const wxArrayString addons = ReadAddons(false);
    for (const wxString& addon : addons)
        if (!LoadSkin(infoOnly, addon))
            ok = false;
    return ok;
}

bool CSkinXML::LoadSkin(bool infoOnly, const wxString& file)
{
    wxXmlDocument parsed;
    wxString detail;
    const DocumentRead read = ReadDocument(file, c_MaxDepth, parsed, detail);
    if (read == DocumentRead::NotOpened)
    {
        CLog::ErrorArgs(L"Unable to open %s from file: %s", W(file), W(m_SkinFile));
        return false;
    }
    if (read == DocumentRead::NotParsed)
    {
        CLog::ErrorArgs(L"Unable to read the file: %s", W(file));
        if (!detail.empty())
            CLog::Error(detail);
        return false;
    }

    bool failed = false;
    m_IncludeStack.clear();
    // The document itself is the first entry, so an include that leads back to it is caught. The
    // location is taken after ReadDocument because opening "skin.xml" can change m_PackageFolder,
    // and with it the text that include locations are compared against.
    m_IncludeStack.Add(GetFullPath(file));
    LoadSkin(parsed.GetRoot(), failed);
    m_IncludeStack.clear();

    // The collections point into this tree, so it joins the merged document
    // whatever the walk found.
    wxXmlNode* root = parsed.DetachRoot();
    if (!m_Document.GetRoot())
        m_Document.SetRoot(new wxXmlNode(wxXML_ELEMENT_NODE, "Root"));
    if (root)
        m_Document.GetRoot()->AddChild(root);

    // Errors are reported only after the tree has been handed to m_Document; moving this return
    // above that step would leave collected nodes pointing into freed memory.
    if (failed)
        return false;
    if (!root)
    {
        CLog::Warning("The xml-file doesn't have any nodes.");
        return false;
    }
    if (!root->GetName().IsSameAs("skin", false))
    {
        CLog::Warning("Unable to find \"skin\"-node from the xml-file.");
        return false;
    }
    // A missing version reads as "0.0" and so falls below 1.0, but this gives just a warning and
    // the document still counts as loaded.
    if (CUtil::ToDouble(GetPropertyValue(root, "version", "0.0", false)) < 1.0)
        CLog::Warning("The skin-node doesn't have the version (or it's incorrect).");

    ReadCategories(true);
    return true;
}

// Definitions are told apart by lower-cased element name. A name that isn't known, "skin" among
// them, is looked through by walking its children, so definitions may stand at any depth inside
// such wrappers. Variables are read in the midst of the walk, hence in document order with the
// includes around them.
void CSkinXML::LoadSkin(wxXmlNode* node, bool& failed)
{
    for (; node && !failed; node = node->GetNext())
    {
        if (node->GetType() != wxXML_ELEMENT_NODE)
            continue;
        const wxString name = node->GetName().Lower();
        if (name == "include")
        {
            const wxString file = GetPropertyValue(node, "file", wxEmptyString, false);
            const wxString location = GetFullPath(file);
            // The stack holds only the chain of files now being walked, so including one file
            // twice in a row is allowed, while an include that leads back to a file still open is
            // refused.
            if (m_IncludeStack.Index(location) != wxNOT_FOUND)
            {
                // An include of a file that is being walked would never end.
                CLog::ErrorArgs(L"The file \"%s\" includes itself.", W(file));
                failed = true;
                break;
            }
            if (++m_IncludedFiles > c_MaxIncludes)
            {
                // Includes without a cycle can still multiply: a chain of
                // files that each include the next one twice.
                CLog::ErrorArgs(L"The skin includes more than %i files.", c_MaxIncludes);
                failed = true;
                break;
            }
            CLog::DebugArgs(L"Reading file %s", W(file));
            wxXmlDocument included;
            wxString detail;
            // The depth spent so far is taken off the bound: an include directly under the root
            // stands at depth 2, so its file may nest 126 levels, filling levels 3 to 128. An
            // include at depth 128 leaves 0, and any element in its file is too deep.
            const DocumentRead read = ReadDocument(file, c_MaxDepth - NodeDepth(node), included, detail);
            if (read == DocumentRead::NotOpened)
            {
                CLog::ErrorArgs(L"Failed to load the file \"%s\".", W(file));
                failed = true;
                break;
            }
            if (read == DocumentRead::NotParsed)
            {
                CLog::ErrorArgs(L"Failed to parse the file \"%s\".", W(file));
                if (!detail.empty())
                    CLog::Error(detail);
                failed = true;
                break;
            }
            // The loaded root replaces whatever the include element held and becomes part of the
            // same tree, which keeps collected pointers valid and lets NodeDepth count through
            // nested includes. The old children can be deleted here because the walk has not yet
            // collected any of them.
            RemoveChildren(node);
            if (wxXmlNode* root = included.DetachRoot())
                node->AddChild(root);
            m_IncludeStack.Add(location);
            // The walk starts at the loaded root itself, so an included file may have "elements"
            // or "window" as its root and needs no "skin" around it.
            LoadSkin(node->GetChildren(), failed);
            m_IncludeStack.RemoveAt(m_IncludeStack.size() - 1);
        }
        else if (name == "elements" || name == "colors" || name == "scripts" || name == "categories")
        {
            CXmlNodeList& list = name == "elements"  ? m_ElementNodes
                                 : name == "colors"  ? m_ColorNodes
                                 : name == "scripts" ? m_ScriptNodes
                                                     : m_CategoryNodes;
            // Child nodes are collected whatever their type, comments included, so the readers of
            // these lists have to skip what they can't use. Several blocks of one kind add up in
            // the order they are met. The children are not walked, so an "include" directly inside
            // such a block is not resolved here.
            for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
                list.push_back(child);
        }
        else if (name == "tooltip")
            m_TooltipNode = node;
        else if (name == "trayicon")
            m_TrayIconNodes.push_back(node);
        else if (name == "alarm")
            m_AlarmNode = node;
        else if (name == "todaywindow" || name == "today")
            m_TodayNode = node;
        else if (name == "window")
        {
            const wxString id = GetPropertyValue(node, "id", wxEmptyString, false);
            if (id.Contains("/"))
                CLog::ErrorArgs(L"Window \"%s\" contains an illegal character.", W(id));
            else if (id.empty())
                CLog::Error("Window doesn't have any id.");
            else if (m_WindowNodes.count(id))
                CLog::ErrorArgs(L"Window with id \"%s\" already exists.", W(id));
            else
            {
                m_WindowNodes[id] = node;
                // The continue skips the assignment below, which the three error branches share.
                // As m_WindowNodes is kept from one document to the next, an add-on that repeats
                // an id of "skin.xml" fails as well.
                continue;
            }
            failed = true;
        }
        else if (name == "variables")
            ReadVariables(node);
        else if (name == "themes")
            ReadThemes(node);
        else if (name == "languages")
            ReadLanguages(node);
        else
            LoadSkin(node->GetChildren(), failed);
    }
}

void CSkinXML::ReadLanguages(wxXmlNode* node)
{
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
    {
        const wxString name = GetPropertyValue(child, "name", wxEmptyString, false);
        if (!name.empty())
            m_Languages.Add(name);
    }
}

// ---- scripts ----

void CSkinXML::LoadScripts(lua_State* state)
{
    // A script that can't be opened or is too large is logged and skipped, and the ones after it
    // still run, in the order they were collected.
    for (wxXmlNode* node : m_ScriptNodes)
    {
        const wxString file = GetPropertyValue(node, "file", wxEmptyString, false);
        if (file.empty())
            continue;
        std::unique_ptr<wxFSFile> opened(OpenFile(file));
        wxInputStream* stream = opened ? opened->GetStream() : nullptr;
        if (!stream)
        {
            CLog::ErrorArgs(L"Unable to open file \"%s\"", W(file));
            continue;
        }
        std::string buffer;
        buffer.reserve(1024);
        char block[4096];
        bool tooLarge = false;
        while (!stream->Eof())
        {
            stream->Read(block, sizeof(block));
            const size_t read = stream->LastRead();
            if (read == 0)
                break;
            // The size is tested before the block is added, so the buffer does not grow past the
            // limit, and a script cut short here is not run in part.
            if (buffer.size() + read > c_MaxFileSize)
            {
                tooLarge = true;
                break;
            }
            buffer.append(block, read);
        }
        opened.reset();
        if (tooLarge)
        {
            CLog::ErrorArgs(L"Unable to open file \"%s\"", W(file));
            continue;
        }

        // Text chunks only: precompiled chunks can break the interpreter.
        const wxCharBuffer chunkName = file.fn_str();
        CLuaSupport::RunScript(state, file,
                               [&buffer, &chunkName](lua_State* target)
                               {
                                   return luaL_loadbufferx(target, buffer.data(), buffer.size(), chunkName.data(),
                                                           "t");
                               });
    }
}

// ---- attribute values ----

wxString CSkinXML::GetPropertyValue(wxXmlNode* node, const wxString& name, const wxString& defaultValue,
                                    bool evaluate)
{
    wxString value;
    if (!node || !node->GetAttribute(name, &value))
        value = defaultValue;
    // The default passes through the same variable and conditional steps as a written attribute,
    // so it may itself contain variables.
    value = CheckForConditional(ReplaceVariables(value, m_VariableSection));
    // Texts of one character skip the evaluator: "7" comes back as "7" and an empty text stays
    // empty, while "2+3" comes back as "5".
    if (evaluate && value.length() >= 2)
        return wxString::Format("%i", CMathParser::Evaluate(value));
    return value;
}

std::vector<int> CSkinXML::GetPropertyValueArray(wxXmlNode* node, const wxString& name,
                                                 const wxString& defaultValue)
{
    wxString value;
    if (!node || !node->GetAttribute(name, &value))
        value = defaultValue;
    std::vector<int> numbers;
    // Empty items are dropped, so "10,,20" gives two numbers and not three; callers can't rely on
    // a position or a fixed count without checking the size.
    const wxArrayString items = CUtil::ParseStrings(value, L",", false);
    for (const wxString& item : items)
        numbers.push_back(
            CMathParser::Evaluate(CheckForConditional(ReplaceVariables(item, m_VariableSection))));
    return numbers;
}

wxString CSkinXML::GetCategoryPropertyValue(wxXmlNode* node, const wxString& name,
                                            const wxString& defaultValue, bool evaluate,
                                            const wxString& category)
{
    // Evaluation is put off until the tokens are filled in, as the evaluator would otherwise be
    // given the raw "#key#" text.
    wxString value = GetPropertyValue(node, name, defaultValue, false);
    if (!category.empty())
    {
        const wxArrayString parts = wxSplit(value, '#', '\0');
        // A complete token needs two "#" and so at least three parts; "a#b" gives two and is left
        // alone. The '\0' turns off escaping, which keeps backslashes in the value.
        if (parts.size() >= 3)
        {
            CCategoryManager* store = GetCategoryStore();
            // The text between tokens is tried as a key too. In "#a#-#b#" with settings 1 and 2,
            // "#a#" gives "1-#b#", then "#-#" is looked for but its marks have gone with the first
            // replacement, and "#b#" gives "1-2". Without a store each token becomes empty.
            for (size_t i = 1; i + 1 < parts.size(); ++i)
            {
                const wxString setting =
                    store ? store->GetValue(m_Name, category, parts[i], nullptr) : wxString();
                value.Replace("#" + parts[i] + "#", setting);
            }
        }
    }
    if (evaluate && value.length() >= 2)
        return wxString::Format("%i", CMathParser::Evaluate(value));
    return value;
}

// ---- variables and themes ----

void CSkinXML::ReadVariables(wxXmlNode* node)
{
    CConfig* config = GetCoreConfig();
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
    {
        if (child->GetType() == wxXML_COMMENT_NODE)
            continue;
        const wxString name = GetPropertyValue(child, "name", wxEmptyString, false);
        if (name.Contains("/"))
        {
            CLog::ErrorArgs(
                L"Variable \"%s\" cannot be created because its name contains an illegal character.",
                W(name));
            continue;
        }
        const wxString defaultValue = GetPropertyValue(child, "default", wxEmptyString, false);
        const wxString window = GetPropertyValue(child, "window", wxEmptyString, false);
        const wxString values = GetPropertyValue(child, "values", wxEmptyString, false);
        const wxString description = GetPropertyValue(child, "description", wxEmptyString, false);
        long hidden = 0;
        if (!GetPropertyValue(child, "hidden", "0", true).ToLong(&hidden))
            hidden = 0;
        const wxString type = GetPropertyValue(child, "type", wxEmptyString, false);

        // The stored value is read here for the debug line; what is passed to CreateVariableValue
        // is the declared default.
        const wxString stored = config ? config->ReadVariable(m_Name, window, name) : wxString();
        CLog::DebugArgs(L"Variable: %s: %s (Set to %s)", W(name), W(defaultValue),
                        stored.empty() ? L"N/A" : W(stored));
        if (!name.empty())
            CreateVariableValue(window, name, defaultValue, description, values, type, hidden != 0);
    }
}

void CSkinXML::ReadThemes(wxXmlNode* node)
{
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
    {
        const wxString name = GetPropertyValue(child, "name", wxEmptyString, false);
        const wxString defaultValue = GetPropertyValue(child, "default", wxEmptyString, false);
        const wxString window = GetPropertyValue(child, "window", wxEmptyString, false);
        // Comment nodes aren't filtered out as in ReadVariables, but they have no "name"
        // attribute, so this test drops them.
        if (!name.empty())
            SetThemeVariableValue(window, name, defaultValue);
    }
}

// ---- windows ----

// The window classes live above this library: the registered factory reads
// the definitions and makes the windows.

namespace
{
// Logs the name of the calling operation when no factory is registered; the Create methods then
// return null, which their callers must expect, and InitializeTrayIcon leaves the icon untouched.
ISkinWindowFactory* WindowFactory(const wchar_t* operation)
{
    ISkinWindowFactory* factory = GetSkinWindowFactory();
    if (!factory)
        CLog::ErrorArgs(L"%s: no window factory is registered.", operation);
    return factory;
}
} // namespace

CWindowContainer* CSkinXML::CreateWindow(const wxString& windowId)
{
    ISkinWindowFactory* factory = WindowFactory(L"CSkinXML::CreateWindow()");
    return factory ? factory->CreateWindow(this, windowId) : nullptr;
}

CWindowTooltip* CSkinXML::CreateTooltip()
{
    ISkinWindowFactory* factory = WindowFactory(L"CSkinXML::CreateTooltip()");
    return factory ? factory->CreateTooltip(this) : nullptr;
}

void CSkinXML::InitializeTrayIcon(CTrayIcon& trayIcon)
{
    if (ISkinWindowFactory* factory = WindowFactory(L"CSkinXML::InitializeTrayIcon()"))
        factory->InitializeTrayIcon(this, trayIcon);
}

CWindowAlarm* CSkinXML::CreateAlarm()
{
    ISkinWindowFactory* factory = WindowFactory(L"CSkinXML::CreateAlarm()");
    return factory ? factory->CreateAlarm(this) : nullptr;
}

CWindowContainer* CSkinXML::CreateToday()
{
    ISkinWindowFactory* factory = WindowFactory(L"CSkinXML::CreateToday()");
    return factory ? factory->CreateToday(this) : nullptr;
}

// ---- description ----

wxString CSkinXML::FixString(const wxString& text)
{
    wxString fixed = text;
    fixed.Replace("\\n", "<br>");
    return fixed;
}

wxArrayString CSkinXML::ReadTrayIconElements()
{
    wxArrayString elements;
    for (wxXmlNode* node : m_TrayIconNodes)
        elements.Add(GetPropertyValue(node, "element", wxEmptyString, false));
    return elements;
}

// Allocates a new record and keeps no pointer to it, so the caller has to delete it. Without a
// loaded document or an "info" element, the descriptive fields keep their defaults and the rest is
// still filled in.
SkinInfo* CSkinXML::GetSkinInfo()
{
    SkinInfo* info = new SkinInfo;
    // "skin.xml" joins the merged document first, so its "skin" element is the one found here and
    // an add-on's "info" is not consulted.
    wxXmlNode* skin = GetNode(m_Document.GetRoot(), "skin");
    wxXmlNode* about = GetNode(skin, "info");
    if (about)
    {
        // The first child node's text, as written.
        auto text = [about](const wxString& name) -> wxString
        {
            wxXmlNode* node = GetNode(about, name);
            return node && node->GetChildren() ? node->GetChildren()->GetContent() : wxString();
        };
        info->version = text("version");
        info->author = text("author");
        info->email = text("email");
        info->homepage = text("homepage");
        info->comment = FixString(text("comment"));
        if (wxXmlNode* history = GetNode(about, "history"))
            for (wxXmlNode* entry = history->GetChildren(); entry; entry = entry->GetNext())
            {
                // The name is compared in exact case, unlike the lookups through GetNode, and an
                // entry without any child is skipped before its content is read.
                if (entry->GetName() != "version" || !entry->GetChildren())
                    continue;
                const wxString content = entry->GetChildren()->GetContent();
                if (content.empty())
                    continue;
                // An entry with the value "1.2" and the text "Faster\nSmaller", the "\n" being
                // written as two characters, becomes "<li><b>1.2</b> - Faster<br>Smaller</li>".
                info->history += "<li><b>" + entry->GetAttribute("value", wxEmptyString) + "</b> - " +
                                 FixString(content) + "</li>";
            }
        const wxString screenshot = text("screenshot");
        if (!screenshot.empty())
        {
            info->screenshot = GetFullPath(screenshot);
            info->screenshot.Replace("\\", "/");
        }
    }

    info->support = SKIN_SUPPORT_XML | SKIN_SUPPORT_BOTH;
    if (m_TooltipNode)
        info->support |= SKIN_SUPPORT_TOOLTIP;
    if (m_AlarmNode)
        info->support |= SKIN_SUPPORT_ALARM;
    if (m_TodayNode)
        info->support |= SKIN_SUPPORT_TODAY;

    for (const auto& window : m_WindowNodes)
    {
        info->windows.Add(window.first);
        // A written "1" reaches this comparison unevaluated because it is a single character; a
        // longer expression counts when it evaluates to 1.
        if (GetPropertyValue(window.second, "default", "0", true) == "1")
            info->defaultWindows.Add(window.first);
    }
    info->windows.Sort();

    CopyVariableMap(m_Variables, info->variables);
    // The add-on packages are listed anew on each call, from the folder or from inside the
    // package, so the result shows what is there now and not at load time.
    info->installedAddons = ReadAddons(true);
    info->trayIconElements = ReadTrayIconElements();
    return info;
}
