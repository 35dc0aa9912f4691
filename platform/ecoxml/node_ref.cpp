/*
 * Resolves handles to pugixml nodes and steps over the siblings that callers must not see.
 */
#include "node_ref.h"

namespace ecoxml {

bool ResolveNode(HandleTable &handles, uint32_t handle, NodeRef &ref) {
    Entry *entry = handles.find(handle);
    if (entry == nullptr)
        return false;
    switch (entry->kind) {
    case EntryKind::Document:
        ref.node = entry->tree->root();
        // A document's own entry stores 0 as its document, so the handle itself is passed on;
        // entries made from this ref need it for dropBelongingTo to find them.
        ref.document = handle;
        return true;
    case EntryKind::Node:
        ref.node = entry->node;
        ref.document = entry->document;
        return true;
    case EntryKind::Children:
        break;
    }
    return false;
}

bool IsListedNode(pugi::xml_node node) {
    switch (node.type()) {
    case pugi::node_element:
    case pugi::node_pcdata:
    case pugi::node_cdata:
        return true;
    default:
        return false;
    }
}

pugi::xml_node ListedFrom(pugi::xml_node node) {
    while (node && !IsListedNode(node))
        node = node.next_sibling();
    return node;
}

} // namespace ecoxml
