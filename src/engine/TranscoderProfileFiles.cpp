#include "engine/Transcoder.h"

#include "platform/FileContent.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xmlerror.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr const char* RootName = "OstrelTranscoderConfig";

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct ValidCtxtFree {
    void operator()(xmlValidCtxt* ctxt) const { xmlFreeValidCtxt(ctxt); }
};
struct ParserCtxtFree {
    void operator()(xmlParserCtxt* ctxt) const { xmlFreeParserCtxt(ctxt); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

// An attribute's value, or false when the element has no such attribute.
bool attribute(xmlNode* element, const char* name, std::string& value) {
    xmlChar* raw = xmlGetProp(element, reinterpret_cast<const xmlChar*>(name));
    if (!raw)
        return false;
    value = reinterpret_cast<const char*>(raw);
    xmlFree(raw);
    return true;
}

bool isElement(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE && node->name &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// An element's text: empty, or exactly one text or CDATA child. Anything else cannot be read.
bool elementText(const xmlNode* element, std::string& text) {
    const xmlNode* child = element->children;
    if (!child) {
        text.clear();
        return true;
    }
    if (child->next || (child->type != XML_TEXT_NODE && child->type != XML_CDATA_SECTION_NODE))
        return false;
    text = child->content ? reinterpret_cast<const char*>(child->content) : "";
    return true;
}

// A decimal 32-bit integer, optionally preceded by blanks and signed; nothing may follow it.
bool toInt32(const std::string& text, std::int32_t& value) {
    size_t pos = text.find_first_not_of(' ');
    if (pos == std::string::npos)
        return false;
    const bool negative = text[pos] == '-';
    if (text[pos] == '+' || text[pos] == '-')
        ++pos;
    if (pos >= text.size())
        return false;
    long long magnitude = 0;
    for (; pos < text.size(); ++pos) {
        if (text[pos] < '0' || text[pos] > '9')
            return false;
        magnitude = magnitude * 10 + (text[pos] - '0');
        if (magnitude > static_cast<long long>(INT_MAX) + 1)
            return false;
    }
    const long long result = negative ? -magnitude : magnitude;
    if (result > INT_MAX)
        return false;
    value = static_cast<std::int32_t>(result);
    return true;
}

bool readTitle(xmlNode* element, TKXPLocalizedStrings& titles) {
    auto title = std::make_unique<TKXPLocalizedString>();
    if (!attribute(element, "Lang", title->Lang) || !elementText(element, title->Text))
        return false;
    titles.Add(title.release());
    return true;
}

bool isBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

// The lines of the text, each trimmed of blanks and control characters and ended by LF, blank
// ones left out. Every line break ends a line: the empty line between CR and LF is left out
// with the other blank ones.
std::string normaliseScript(std::string_view text) {
    std::string script;
    script.reserve(text.size() + 1);
    while (!text.empty()) {
        const size_t end = std::min(text.find_first_of("\r\n"), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        while (!line.empty() && isBlank(line.front()))
            line.remove_prefix(1);
        while (!line.empty() && isBlank(line.back()))
            line.remove_suffix(1);
        if (!line.empty()) {
            script += line;
            script += '\n';
        }
    }
    return script;
}

void readScript(const xmlNode* element, std::string& script) {
    for (const xmlNode* child = element->children; child; child = child->next) {
        if (child->type != XML_CDATA_SECTION_NODE)
            continue;
        script = child->content ? reinterpret_cast<const char*>(child->content) : "";
        if (!script.empty())
            script = normaliseScript(script);
        return;
    }
}

// A text that is equal for two title lists exactly when they hold the same (language, text)
// pairs, whatever their order and however often a pair repeats.
std::string titleSetKey(const TKXPLocalizedStrings& titles) {
    std::vector<std::pair<std::string_view, std::string_view>> pairs;
    pairs.reserve(static_cast<size_t>(titles.Count()));
    for (int32_t i = 0; i < titles.Count(); ++i)
        pairs.emplace_back(titles.Items(i)->Lang, titles.Items(i)->Text);
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    std::string key;
    const auto append = [&key](std::string_view part) {
        const auto size = static_cast<std::uint32_t>(part.size());
        key.append(reinterpret_cast<const char*>(&size), sizeof size);
        key.append(part);
    };
    for (const auto& [lang, text] : pairs) {
        append(lang);
        append(text);
    }
    return key;
}

void quiet(void*, const char*, ...) {}

// libxml2's last error as one line: "line 3: Opening and ending tag mismatch: a and b".
std::string errorText(const xmlError* error, const char* fallback) {
    if (error == nullptr || error->message == nullptr)
        return fallback;
    std::string message = error->message;
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    return error->line > 0 ? "line " + std::to_string(error->line) + ": " + message : message;
}

// The tree builder would merge a CDATA section into a CDATA section right before it (an empty
// one vanishes into the next), but the profile rules tell sections apart: a script is the first
// section, and an element text of two sections cannot be read. So every section becomes a
// node of its own.
void cdataSection(void* context, const xmlChar* value, int length) {
    auto* ctxt = static_cast<xmlParserCtxt*>(context);
    if (ctxt->node == nullptr || ctxt->disableSAX)
        return;
    xmlNode* node = xmlNewCDataBlock(ctxt->myDoc, value, length);
    if (node == nullptr || xmlAddChild(ctxt->node, node) == nullptr) {
        xmlFreeNode(node);
        ctxt->wellFormed = 0; // a document short of a node must not be read
        xmlStopParser(ctxt);
    }
}

// No network, no external entities or subsets, no messages on stderr; white space and every
// CDATA section stay nodes of their own. Short texts are kept inside their nodes, which saves
// an allocation for most of them; the tree is only read.
DocPtr parseDocument(std::string_view bytes, const std::string& url, std::string& problem) {
    std::unique_ptr<xmlParserCtxt, ParserCtxtFree> ctxt(xmlNewParserCtxt());
    if (!ctxt || !ctxt->sax) {
        problem = "out of memory";
        return nullptr;
    }
    ctxt->sax->cdataBlock = cdataSection;
    DocPtr doc(xmlCtxtReadMemory(
        ctxt.get(), bytes.data(), static_cast<int>(bytes.size()), url.c_str(), nullptr,
        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT));
    if (!doc)
        problem = errorText(xmlCtxtGetLastError(ctxt.get()), "not an XML document");
    return doc;
}

// Validates against the document's own declarations only: an external subset is never
// fetched, so a document that relies on one does not validate.
bool validAgainstOwnDtd(xmlDoc* doc, std::string& problem) {
    if (!doc->intSubset)
        return true;
    std::unique_ptr<xmlValidCtxt, ValidCtxtFree> ctxt(xmlNewValidCtxt());
    if (!ctxt)
        return false;
    ctxt->error = quiet;
    ctxt->warning = quiet;
    xmlResetLastError();
    if (xmlValidateDtd(ctxt.get(), doc, doc->intSubset) == 1)
        return true;
    problem = errorText(xmlGetLastError(), "does not follow its document type declaration");
    return false;
}

xmlNode* findRoot(xmlDoc* doc) {
    for (xmlNode* node = doc->children; node; node = node->next)
        if (isElement(node, RootName))
            return node;
    return nullptr;
}

} // namespace

bool TTranscoder::LoadProfileFile(const std::string& path) {
    std::string problem;
    return LoadProfileFile(path, problem);
}

bool TTranscoder::LoadProfileDocument(std::string_view bytes, const std::string& url) {
    std::string problem;
    return LoadProfileDocument(bytes, url, problem);
}

bool TTranscoder::LoadProfileFile(const std::string& path, std::string& problem) {
    problem.clear();
    try {
        const auto [bytes, error] = ReadFileContent(path);
        if (!bytes) {
            problem = error ? error.Text() : "no such file";
            return false;
        }
        return LoadProfileDocument(*bytes, path, problem);
    } catch (const std::exception& error) {
        problem = error.what();
        return false;
    } catch (...) {
        problem = "cannot be read";
        return false;
    }
}

bool TTranscoder::LoadProfileDocument(std::string_view bytes, const std::string& url,
                                      std::string& problem) {
    problem.clear();
    try {
        if (bytes.size() > static_cast<size_t>(INT_MAX)) {
            problem = "too large";
            return false;
        }
        xmlInitParser();
        DocPtr doc = parseDocument(bytes, url, problem);
        if (!doc || !validAgainstOwnDtd(doc.get(), problem))
            return false;
        xmlNode* root = findRoot(doc.get());
        if (!root) {
            problem = std::string("no ") + RootName + " element";
            return false;
        }
        const int32_t before = Profiles->Count();
        const bool read = loadRoot(root, problem);
        if (read && Profiles->Count() == before)
            problem = "holds no valid profile";
        return read;
    } catch (const std::exception& error) {
        problem = error.what();
        return false;
    } catch (...) {
        problem = "cannot be read";
        return false;
    }
}

bool TTranscoder::loadRoot(xmlNode* root, std::string& problem) {
    std::string versionText;
    std::int32_t version = 0;
    if (!attribute(root, "Version", versionText)) {
        problem = std::string(RootName) + " has no Version";
        return false;
    }
    if (!toInt32(versionText, version) || version > 1) {
        problem = "Version \"" + versionText + "\" is not a version up to 1";
        return false;
    }
    for (xmlNode* child = root->children; child; child = child->next) {
        if (isElement(child, "Group"))
            loadGroup(child);
        else if (isElement(child, "Profile"))
            loadProfile(child, nullptr);
    }
    return true;
}

void TTranscoder::loadGroup(xmlNode* group) {
    auto fresh = std::make_unique<TKXSection>();
    if (!ParseGroup(fresh.get(), group))
        return;
    TKXSection* section = nullptr;
    const int found = FindSection(fresh.get());
    if (found < 0) {
        section = fresh.get();
        Sections->Add(fresh.release());
    } else {
        section = Sections->Items(found);
    }
    for (xmlNode* child = group->children; child; child = child->next)
        if (isElement(child, "Profile"))
            loadProfile(child, section);
}

void TTranscoder::loadProfile(xmlNode* element, TKXSection* section) {
    auto profile = std::make_unique<TKXProfile>();
    if (!ParseProfile(profile.get(), element))
        return;
    profile->Section = section;
    Profiles->Add(profile.release());
}

bool TTranscoder::ParseGroup(TKXSection* section, xmlNode* group) {
    try {
        for (xmlNode* child = group->children; child; child = child->next)
            if (isElement(child, "Title") && !readTitle(child, section->Titles))
                return false;
        return section->Titles.Count() > 0;
    } catch (...) {
        return false;
    }
}

void TTranscoder::indexSections() const {
    if (indexedReorders_ != Sections->Reorders() || indexedSections_ > Sections->Count()) {
        sectionsByTitles_.clear();
        indexedSections_ = 0;
        indexedReorders_ = Sections->Reorders();
    }
    for (; indexedSections_ < Sections->Count(); ++indexedSections_)
        if (const TKXSection* indexed = Sections->Items(indexedSections_))
            sectionsByTitles_.emplace(titleSetKey(indexed->Titles), indexedSections_);
}

int TTranscoder::FindSection(const TKXSection* section) const {
    indexSections();
    const auto found = sectionsByTitles_.find(titleSetKey(section->Titles));
    return found != sectionsByTitles_.end() ? found->second : -1;
}

bool TTranscoder::ParseProfile(TKXProfile* profile, xmlNode* element) {
    try {
        for (xmlNode* child = element->children; child; child = child->next) {
            std::string text;
            if (isElement(child, "Title")) {
                if (!readTitle(child, profile->Titles))
                    return false;
            } else if (isElement(child, "Script")) {
                readScript(child, profile->Script);
            } else if (isElement(child, "ResultFileName")) {
                if (!elementText(child, text))
                    return false;
                profile->ResultFileNames.push_back(text);
            } else if (isElement(child, "PassCount")) {
                if (!elementText(child, text) || !toInt32(text, profile->PassCount))
                    return false;
            } else if (isElement(child, "PostAction")) {
                if (!elementText(child, text))
                    return false;
                profile->PostAction = ParsePostAction(text);
            }
        }
        return profile->Titles.Count() > 0 && !profile->ResultFileNames.empty() &&
               profile->PassCount > 0;
    } catch (...) {
        return false;
    }
}
