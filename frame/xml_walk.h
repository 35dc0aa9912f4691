// The walk every XML reader makes: load the file, find the root and the
// container in it, and visit the container's children of one name in
// document order. Every handle taken is released before it returns.
#pragma once

#include <cstdint>

struct NamedChildren {
    const char *root;      // the document's root element
    const char *container; // a child of the root, or nullptr to visit the root's own children
    const char *child;     // the name of the children visited (case-sensitive)
    uint32_t limit;        // visits at most this many; later children are not looked at
};

// Called for each matching child with its index (0, 1, ...) and its node.
using VisitChild = void (*)(void *context, uint32_t index, uint32_t node);

// False when no document could be created or the file not be loaded as
// XML (nothing visited, *visited untouched). Otherwise true with *visited
// the number of children visited: 0 when the root, the container or its
// children are missing.
[[nodiscard]] bool VisitNamedChildren(const char *fileName, const NamedChildren &names, VisitChild visit,
                                      void *context, uint32_t *visited);
