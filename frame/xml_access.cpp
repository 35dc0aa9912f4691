#include "xml_access.h"

#include <cstring>

#include "ecoxml.h"
#include "text.h"

namespace {

// What a policy stores when there is nothing to copy.
void StoreMissing(char *out, uint32_t size, MissingText policy) {
    if (policy == MissingText::StoreEmpty && size > 0)
        out[0] = '\0';
}

} // namespace

// Only the first child node counts: text split into several nodes gives its
// first part, and a first child that is an element gives its tag name.
uint32_t ElementText(uint32_t node, char *out, uint32_t size, MissingText policy) {
    uint32_t children = XmlChildrenOpen(node);
    if (children == 0)
        return 0;
    uint32_t stored = 0;
    uint32_t child = XmlChildNext(children);
    if (child == 0) {
        StoreMissing(out, size, policy);
    } else {
        const char *text = XmlNodeText(child);
        stored = static_cast<uint32_t>(TextCopy(out, size, text != nullptr ? text : ""));
        XmlRelease(child);
    }
    XmlChildrenClose(children);
    return stored;
}

uint32_t NodeNameIs(uint32_t node, const char *name) {
    const char *text = XmlNodeText(node);
    return text != nullptr && name != nullptr && std::strcmp(text, name) == 0 ? 1 : 0;
}

uint32_t ChildText(char *out, uint32_t size, uint32_t node, const char *name, MissingText policy, bool *exists) {
    uint32_t child = XmlFindChild(node, name);
    if (exists != nullptr)
        *exists = child != 0;
    if (child == 0) {
        StoreMissing(out, size, policy);
        return 0;
    }
    uint32_t stored = ElementText(child, out, size, policy);
    XmlRelease(child);
    return stored;
}

uint32_t LoadXmlDocument(const char *fileName) {
    uint32_t document = XmlDocumentCreate();
    if (document == 0)
        return 0;
    if (XmlDocumentLoadFile(fileName, document) != 0) {
        XmlRelease(document);
        return 0;
    }
    return document;
}
