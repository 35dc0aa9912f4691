// Documents: create (11), load a file (12) and release any handle (14).
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "document_file.h"
#include "ecoxml.h"
#include "ecoxml_export.h"
#include "library_state.h"
#include "no_throw.h"
#include "tree_budget.h"

using namespace ecoxml;

namespace {

bool IsDocument(HandleTable &handles, uint32_t handle) {
    Entry *entry = handles.find(handle);
    return entry != nullptr && entry->kind == EntryKind::Document;
}

} // namespace

ECOXML_EXPORT uint32_t XmlDocumentCreate(void) {
    return NoThrow(uint32_t{0}, [] {
        Entry entry;
        entry.kind = EntryKind::Document;
        entry.tree = std::make_unique<pugi::xml_document>();
        LibraryState &library = Library();
        std::lock_guard<std::mutex> lock(library.mutex);
        return library.handles.add(std::move(entry));
    });
}

// The file is parsed without the lock into a tree of its own, which then
// replaces the document's tree. Either way the document's old nodes are
// gone, so their handles are dropped with them; a failed load leaves the
// document empty.
ECOXML_EXPORT uint32_t XmlDocumentLoadFile(const char *fileName, uint32_t document) {
    return NoThrow(uint32_t{kOutOfMemory}, [&]() -> uint32_t {
        if (fileName == nullptr)
            return kBadArgument;
        LibraryState &library = Library();
        {
            std::lock_guard<std::mutex> lock(library.mutex);
            if (!IsDocument(library.handles, document))
                return kBadArgument;
        }
        // Declared first, so the tree goes before its share is given back.
        std::unique_ptr<DocumentMemory> memory = DocumentMemory::reserve(kTreeBudget, kRoomWait);
        if (!memory)
            return kOutOfMemory;
        auto tree = std::make_unique<pugi::xml_document>();
        std::size_t used = 0;
        LoadResult result = ParseDocumentFile(fileName, *tree, &used);
        if (result != kLoaded) {
            tree->reset();
            used = 0;
        }
        memory->keep(used);

        std::lock_guard<std::mutex> lock(library.mutex); // released before the old tree is destroyed
        Entry *entry = library.handles.find(document);
        if (entry == nullptr || entry->kind != EntryKind::Document)
            return kBadArgument; // released meanwhile
        library.handles.dropBelongingTo(document);
        std::swap(entry->tree, tree);
        std::swap(entry->memory, memory);
        return result;
    });
}

// A document takes its nodes and enumerations with it. An enumeration
// handle is not released here (XmlChildrenClose closes it).
ECOXML_EXPORT void XmlRelease(uint32_t handle) {
    NoThrowVoid([handle] {
        if (handle == 0)
            return;
        std::optional<Entry> gone; // destroyed after the lock is released
        LibraryState &library = Library();
        std::lock_guard<std::mutex> lock(library.mutex);
        Entry *entry = library.handles.find(handle);
        if (entry == nullptr || entry->kind == EntryKind::Children)
            return;
        if (entry->kind == EntryKind::Document)
            library.handles.dropBelongingTo(handle);
        gone = library.handles.take(handle);
    });
}
