/* XML documents, provided on Linux by libecoxml over pugixml.
 *
 * Handles are uint32_t, 0 is none. Every call accepts 0 and unknown or stale
 * handles and then does nothing and returns 0 / NULL. The number after each
 * call is its ordinal in the original library.
 *
 * Texts are returned as they stand in the file: bytes of an 8-bit encoding
 * (windows-1251, say) are not converted; entities and character references
 * are decoded. A text stays valid while its node (or the document) is held.
 */
#ifndef ECOXML_H
#define ECOXML_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 11: a new empty document; 0 when none could be made. */
uint32_t XmlDocumentCreate(void);
/* 12: 0 when the file was read as well-formed XML into the document; nonzero
 * for a missing, empty or broken file, a bad handle, or a load that would take
 * more than 16 MiB (the file's bytes and its tree together). */
uint32_t XmlDocumentLoadFile(const char *fileName, uint32_t document);
/* 14: releases a document, node handle; 0 and unknown handles are ignored.
 * Releasing a document invalidates every node handle taken from it. */
void XmlRelease(uint32_t handle);
/* 15: a new node handle for the first direct child element named name
 * (case-sensitive); on a document, the root element if it has that name. */
uint32_t XmlFindChild(uint32_t parent, const char *name);
/* 17: the tag name of an element, the content of a text or CDATA node;
 * NULL for 0 or an unknown handle. */
const char *XmlNodeText(uint32_t node);
/* 18: an enumeration over every child node (elements and texts) in document
 * order; empty but valid for a node without children; 0 only on failure. */
uint32_t XmlChildrenOpen(uint32_t node);
/* 19 */
void XmlChildrenClose(uint32_t enumeration);
/* 20: a new node handle for the next child; 0 after the last. */
uint32_t XmlChildNext(uint32_t enumeration);

#ifdef __cplusplus
}
#endif

#endif
