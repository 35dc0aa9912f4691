// The words the host shows in the user's language beside what the modules
// report: the modules' field labels and the download errors they give as
// English texts. The modules' keys and texts stay as they are; only their
// display is translated.
#pragma once

#include <string>

// The label of a field as shown: its translation when key is one of the
// modules' fixed labels ("Cloud Cover"), else key itself.
std::string ShownLabel(const std::string &key);

// An instance's error as shown: translated when it is one of the download
// cycle's texts ("Connection refused"), also when the host follows it
// ("Connection refused: 127.0.0.1:8080"), else as it stands (a status
// line, a text of the host's own that is already translated).
std::string ShownError(const std::string &error);

// Whether error is one of the download cycle's texts for a server that
// could not be found, reached or read, which the host the request went to
// explains.
bool IsConnectionError(const std::string &error);
