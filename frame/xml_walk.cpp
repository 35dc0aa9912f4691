#include "xml_walk.h"

#include "ecoxml.h"
#include "xml_access.h"

bool VisitNamedChildren(const char *fileName, const NamedChildren &names, VisitChild visit, void *context,
                        uint32_t *visited) {
    uint32_t document = XmlDocumentCreate();
    if (document == 0)
        return false;
    if (XmlDocumentLoadFile(fileName, document) != 0) {
        XmlRelease(document);
        return false;
    }

    uint32_t root = XmlFindChild(document, names.root);
    uint32_t container = root != 0 ? XmlFindChild(root, names.container) : 0;
    uint32_t children = container != 0 ? XmlChildrenOpen(container) : 0;

    uint32_t count = 0;
    while (children != 0 && count < names.limit) {
        uint32_t child = XmlChildNext(children);
        if (child == 0)
            break;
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
