// Access functions over libecoxml that the XML readers share. The two
// behaviours differ only when nothing can be stored: sixcast leaves the
// buffer untouched, daycast and ratefeed store an empty text.
#pragma once

#include <cstdint>

enum class MissingText {
    LeaveBuffer, // buffer untouched when the element or its text is missing
    StoreEmpty   // buffer gets "" when the element or its text is missing
};

// The text of node's first child node, cut to size - 1 (size >= 1);
// returns the characters stored. A failed enumeration leaves the buffer
// untouched under either policy.
uint32_t ElementText(uint32_t node, char *out, uint32_t size, MissingText policy);

// 1 when the node's text (the tag name of an element) equals name exactly,
// case-sensitive; else 0.
uint32_t NodeNameIs(uint32_t node, const char *name);

// ElementText of the direct child element name of node. *exists (when
// non-null) tells whether that element is there.
uint32_t ChildText(char *out, uint32_t size, uint32_t node, const char *name,
                   MissingText policy, bool *exists = nullptr);

// A new document loaded from fileName; 0 (with nothing left to release)
// when none can be made or the file is not a usable XML document.
[[nodiscard]] uint32_t LoadXmlDocument(const char *fileName);
