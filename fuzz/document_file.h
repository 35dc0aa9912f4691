// The fuzzer's bytes as a file, for readers that load a document by name as
// they would the download cycle's temporary file. One private file per
// process, removed at exit.
#pragma once

#include <cstddef>
#include <cstdint>

// The file's name after writing data to it, or nullptr when it failed.
const char *WriteDocumentFile(const uint8_t *data, std::size_t size);
