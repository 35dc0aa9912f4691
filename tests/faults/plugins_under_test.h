// The plug-ins of the fault matrix: how each is run, a document of its
// service with what it shows, and what it shows for documents that are
// cut short, empty or of another kind. A new module is one more entry.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "plugin_run.h"
#include "test_host.h"

namespace faults {

struct PluginUnderTest {
    testhost::PluginSetup setup;
    std::string (*document)();               // a good document of the service
    testhost::Fields documentResult;         // what the plug-in shows for it
    // The document grown to size bytes with content the reader skips, so
    // that it still shows documentResult when read.
    std::string (*padded)(std::size_t size);
    std::size_t bodyLimit;                   // body bytes the download keeps at most
    bool bodyInFile;                         // kept in the host's temporary file, else in memory
    std::string (*truncated)();              // the document cut short
    testhost::Fields truncatedResult;
    testhost::Fields notDocumentResult;      // for a 200 with a plain-text page
    testhost::Fields emptyResult;            // for a 200 without a body
};

const std::vector<PluginUnderTest> &PluginsUnderTest();

} // namespace faults
