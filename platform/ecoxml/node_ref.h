// What a document or node handle stands for in a tree: the document handle
// also serves as the parent of the root element.
#pragma once

#include <cstdint>

#include <pugixml.hpp>

#include "handle_table.h"

namespace ecoxml {

struct NodeRef {
    pugi::xml_node node;   // the element, text or document node
    uint32_t document = 0; // the document the node belongs to
};

// The node of a live document or node handle; false for anything else.
// Call with the library's lock held.
bool ResolveNode(HandleTable &handles, uint32_t handle, NodeRef &ref);

// The nodes that callers see: elements, texts and CDATA sections.
// Comments, processing instructions and declarations are never handed out.
bool IsListedNode(pugi::xml_node node);

// node itself or the first listed sibling behind it; empty when none.
pugi::xml_node ListedFrom(pugi::xml_node node);

} // namespace ecoxml
