// What a run told the desktop of (the warnings, an instance's failure, the
// rules that hold), kept beside the kept views
// ($XDG_STATE_HOME/infohost/notified), so that the next start of infohost
// does not tell it again. One key a line; the file is the user's alone and
// read back as untrusted text: a line that is too long or holds a control
// character other than the keys' marks and separators is dropped.
#pragma once

#include <string>
#include <vector>

// The keys kept in folder; none when there is no such file or it cannot
// be trusted (then *why says so, and the run tells again).
std::vector<std::string> LoadNotifiedWarnings(const std::string &folder, std::string *why);

// Keeps keys (the newest last) in folder; false with *why.
bool SaveNotifiedWarnings(const std::string &folder, const std::vector<std::string> &keys, std::string *why);
