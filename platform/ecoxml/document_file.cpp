#include "document_file.h"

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

LoadResult ParseDocumentFile(const char *fileName, pugi::xml_document &tree, std::size_t *used) {
    *used = 0;
    // The file's bytes count against the budget like the tree's pages, and
    // the parser works in them instead of a copy.
    TreeBudgetScope budget;
    FileBytes bytes;
    switch (ReadRegularFile(fileName, kTreeBudget, bytes)) {
    case FileRead::kRead:
        break;
    case FileRead::kTooLarge:
        return kTooLarge;
    case FileRead::kNoMemory:
        return budget.exceeded() ? kTooLarge : kOutOfMemory;
    default:
        return kFileUnreadable;
    }
    std::size_t size = bytes.size();
    pugi::xml_parse_result parsed = tree.load_buffer_inplace_own(bytes.release(), size, kParseOptions, kNoConversion);
    *used = budget.used();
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
