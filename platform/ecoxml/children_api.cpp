// Enumerations over the child nodes of a node: open (18), close (19) and
// next (20). An enumeration remembers the next child to hand out.
#include <mutex>
#include <optional>

#include "ecoxml.h"
#include "ecoxml_export.h"
#include "library_state.h"
#include "node_ref.h"
#include "no_throw.h"

using namespace ecoxml;

namespace {

Entry *FindEnumeration(HandleTable &handles, uint32_t handle) {
    Entry *entry = handles.find(handle);
    return entry != nullptr && entry->kind == EntryKind::Children ? entry : nullptr;
}

} // namespace

ECOXML_EXPORT uint32_t XmlChildrenOpen(uint32_t node) {
    return NoThrow(uint32_t{0}, [node]() -> uint32_t {
        LibraryState &library = Library();
        std::lock_guard<std::mutex> lock(library.mutex);
        NodeRef ref;
        if (!ResolveNode(library.handles, node, ref))
            return 0;
        Entry entry;
        entry.kind = EntryKind::Children;
        entry.document = ref.document;
        entry.node = ListedFrom(ref.node.first_child());
        return library.handles.add(std::move(entry));
    });
}

// A node handle is not closed here (XmlRelease releases it).
ECOXML_EXPORT void XmlChildrenClose(uint32_t enumeration) {
    NoThrowVoid([enumeration] {
        LibraryState &library = Library();
        std::lock_guard<std::mutex> lock(library.mutex);
        if (FindEnumeration(library.handles, enumeration) != nullptr)
            library.handles.take(enumeration);
    });
}

// The enumeration moves on only once the child's handle exists, so a
// failure hands out nothing and loses no child.
ECOXML_EXPORT uint32_t XmlChildNext(uint32_t enumeration) {
    return NoThrow(uint32_t{0}, [enumeration]() -> uint32_t {
        LibraryState &library = Library();
        std::lock_guard<std::mutex> lock(library.mutex);
        Entry *position = FindEnumeration(library.handles, enumeration);
        if (position == nullptr || !position->node)
            return 0;
        pugi::xml_node child = position->node;
        Entry entry;
        entry.kind = EntryKind::Node;
        entry.document = position->document;
        entry.node = child;
        uint32_t handle = library.handles.add(std::move(entry)); // may move the table's entries
        if (handle != 0)
            FindEnumeration(library.handles, enumeration)->node = ListedFrom(child.next_sibling());
        return handle;
    });
}
