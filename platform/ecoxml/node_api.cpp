// Nodes: find a child element (15) and a node's text (17).
#include <cstring>
#include <mutex>

#include "ecoxml.h"
#include "ecoxml_export.h"
#include "library_state.h"
#include "node_ref.h"
#include "no_throw.h"

using namespace ecoxml;

namespace {

// The first direct child element named name, compared byte for byte.
pugi::xml_node FirstChildElement(pugi::xml_node parent, const char *name) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && std::strcmp(child.name(), name) == 0)
            return child;
    return {};
}

} // namespace

ECOXML_EXPORT uint32_t XmlFindChild(uint32_t parent, const char *name) {
    return NoThrow(uint32_t{0}, [&]() -> uint32_t {
        if (name == nullptr)
            return 0;
        LibraryState &library = Library();
        std::lock_guard<std::mutex> lock(library.mutex);
        NodeRef ref;
        if (!ResolveNode(library.handles, parent, ref))
            return 0;
        pugi::xml_node child = FirstChildElement(ref.node, name);
        if (!child)
            return 0;
        Entry entry;
        entry.kind = EntryKind::Node;
        entry.document = ref.document;
        entry.node = child;
        return library.handles.add(std::move(entry));
    });
}

// The text lives in the document's tree, which stays as it is until the
// document is released or loaded again.
ECOXML_EXPORT const char *XmlNodeText(uint32_t node) {
    return NoThrow(static_cast<const char *>(nullptr), [node]() -> const char * {
        LibraryState &library = Library();
        std::lock_guard<std::mutex> lock(library.mutex);
        NodeRef ref;
        if (!ResolveNode(library.handles, node, ref))
            return nullptr;
        switch (ref.node.type()) {
        case pugi::node_pcdata:
        case pugi::node_cdata:
            return ref.node.value();
        default:
            return ref.node.name(); // an element's tag; "" for the document
        }
    });
}
