/*
 * Writes each input over the last one, at a path under /tmp that carries the process id.
 */
#include "document_file.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const std::string &DocumentPath() {
    static const std::string path = "/tmp/fuzz-document." + std::to_string(getpid()) + ".xml";
    return path;
}

void RemoveDocument() {
    std::remove(DocumentPath().c_str());
}

} // namespace

const char *WriteDocumentFile(const uint8_t *data, std::size_t size) {
    static const bool removedAtExit = std::atexit(RemoveDocument) == 0;
    (void)removedAtExit;
    std::FILE *file = std::fopen(DocumentPath().c_str(), "wb");
    if (file == nullptr)
        return nullptr;
    bool written = std::fwrite(data, 1, size, file) == size;
    // fclose runs even after a short write; its own failure counts too, since buffered bytes may
    // reach the file only then.
    if (std::fclose(file) != 0 || !written)
        return nullptr;
    return DocumentPath().c_str();
}
