// The bytes of a regular file. Anything else (a directory, a device, a
// pipe) is refused: pugixml's own file reading asks a directory for its
// size and tries to allocate what comes back.
#pragma once

#include <string>

namespace ecoxml {

// False when the file is missing, not a regular file or cannot be read.
bool ReadRegularFile(const char *fileName, std::string &bytes);

} // namespace ecoxml
