#include "document_file.h"

#include <string>

#include "file_bytes.h"
#include "tree_budget.h"

namespace ecoxml {

namespace {

// parse_fragment keeps text outside the root element in the tree so that
// the check below can refuse it; pugixml itself drops such text and takes
// several root elements or none.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_fragment;

// Forcing UTF-8 is what turns conversion off: with automatic detection
// pugixml would read a latin-1 declaration and convert the bytes.
constexpr pugi::xml_encoding kNoConversion = pugi::encoding_utf8;

bool HasSingleRootElement(const pugi::xml_document &tree) {
    pugi::xml_node first = tree.first_child();
    return first.type() == pugi::node_element && first == tree.last_child();
}

} // namespace

LoadResult ParseDocumentFile(const char *fileName, pugi::xml_document &tree) {
    std::string bytes;
    switch (ReadRegularFile(fileName, kTreeBudget, bytes)) {
    case FileRead::kRead:
        break;
    case FileRead::kTooLarge:
        return kTooLarge; // the parser's copy alone would pass the budget
    default:
        return kFileUnreadable;
    }
    TreeBudgetScope budget;
    pugi::xml_parse_result parsed = tree.load_buffer(bytes.data(), bytes.size(), kParseOptions, kNoConversion);
    switch (parsed.status) {
    case pugi::status_ok:
        return HasSingleRootElement(tree) ? kLoaded : kNotWellFormed;
    case pugi::status_out_of_memory:
        return budget.exceeded() ? kTooLarge : kOutOfMemory;
    default:
        return kNotWellFormed;
    }
}

} // namespace ecoxml
