/*
 * Loads an XML file and hands the matching children of one element to a callback; a missing root
 * or container ends as zero visits, not as a failure.
 */
#include "xml_walk.h"

#include "ecoxml.h"
#include "xml_access.h"

bool VisitNamedChildren(const char *fileName, const NamedChildren &names, VisitChild visit, void *context,
                        uint32_t *visited) {
    uint32_t document = LoadXmlDocument(fileName);
    if (document == 0)
        return false;

    uint32_t root = XmlFindChild(document, names.root);
    uint32_t container = 0;
    if (root != 0 && names.container != nullptr)
        container = XmlFindChild(root, names.container);
    uint32_t parent = names.container != nullptr ? container : root;
    uint32_t children = parent != 0 ? XmlChildrenOpen(parent) : 0;

    uint32_t count = 0;
    while (children != 0 && count < names.limit) {
        uint32_t child = XmlChildNext(children);
        if (child == 0)
            break;
        // The index counts matches only, so children of other names neither leave gaps nor use up
        // the limit. The handle is released right after the call.
        if (NodeNameIs(child, names.child) != 0)
            visit(context, count++, child);
        XmlRelease(child);
    }

    if (children != 0)
        XmlChildrenClose(children);
    XmlRelease(container);
    XmlRelease(root);
    XmlRelease(document);
    *visited = count;
    return true;
}
