// Reading a file into a tree. The bytes are taken as they stand: no
// encoding is taken from the XML declaration and nothing is converted, so
// a windows-1251 (or any other 8-bit) document keeps its bytes in names
// and texts; only a UTF-8 byte order mark is skipped. Entities and
// character references are decoded, a character reference into UTF-8 (no
// conversion table is used). Line ends are normalised to LF as XML
// requires. Text nodes of white space only are dropped, so a
// pretty-printed document gives the same tree as its compact form.
// Beyond one root element and no text outside it, well-formedness is
// pugixml's: an unknown entity or a lone "&" is kept as text. One load
// takes at most kTreeBudget bytes (16 MiB), the file's bytes and the tree
// together; a file or tree that would need more is refused.
#pragma once

#include <cstddef>
#include <cstdint>

#include <pugixml.hpp>

namespace ecoxml {

// Results of a load; everything but kLoaded is a failure.
enum LoadResult : uint32_t {
    kLoaded = 0,
    kBadArgument = 1,    // no file name, or not a document handle
    kFileUnreadable = 2, // missing, or could not be read
    kNotWellFormed = 3,  // not XML, or not exactly one root element (an empty file, say)
    kOutOfMemory = 4,
    kTooLarge = 5,       // the file, or its tree, would pass kTreeBudget (tree_budget.h)
};

// Parses the file into tree (which holds whatever was read, possibly
// nothing, on failure); *used: the bytes the file and the tree took.
LoadResult ParseDocumentFile(const char *fileName, pugi::xml_document &tree, std::size_t *used);

} // namespace ecoxml
