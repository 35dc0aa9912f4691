// Test helpers over the C interface of libecoxml: a fixture document from
// tests/fixtures/xml held for one test, and the texts of a node's children.
#pragma once

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ecoxml.h"
#include "loopback_server.h"

inline std::string XmlFixturePath(const std::string &name) {
    return loopback::fixturePath("xml/" + name);
}

class LoadedDocument {
  public:
    explicit LoadedDocument(const std::string &name) : handle_(XmlDocumentCreate()) {
        if (handle_ != 0)
            loadResult_ = XmlDocumentLoadFile(XmlFixturePath(name).c_str(), handle_);
    }
    ~LoadedDocument() { XmlRelease(handle_); }
    LoadedDocument(const LoadedDocument &) = delete;
    LoadedDocument &operator=(const LoadedDocument &) = delete;

    uint32_t handle() const { return handle_; }
    bool loaded() const { return handle_ != 0 && loadResult_ == 0; }

    // A new handle for the element at path ("weather/point") below the
    // document, or 0 when a step is missing; the steps between are released.
    uint32_t find(const std::string &path) const {
        std::istringstream steps(path);
        std::string name;
        uint32_t node = handle_;
        while (node != 0 && std::getline(steps, name, '/')) {
            uint32_t child = XmlFindChild(node, name.c_str());
            if (node != handle_)
                XmlRelease(node);
            node = child;
        }
        return node;
    }

  private:
    uint32_t handle_;
    uint32_t loadResult_ = 1;
};

// The text of a node as bytes, nothing for a null text.
inline std::optional<std::string> TextOf(uint32_t node) {
    const char *text = XmlNodeText(node);
    if (text == nullptr)
        return std::nullopt;
    return std::string(text);
}

// The texts of every child node, in the order the enumeration gives them;
// nothing when the enumeration cannot be opened.
inline std::optional<std::vector<std::string>> ChildTexts(uint32_t node) {
    uint32_t children = XmlChildrenOpen(node);
    if (children == 0)
        return std::nullopt;
    std::vector<std::string> texts;
    for (uint32_t child = XmlChildNext(children); child != 0; child = XmlChildNext(children)) {
        texts.push_back(TextOf(child).value_or("<null>"));
        XmlRelease(child);
    }
    XmlChildrenClose(children);
    return texts;
}
