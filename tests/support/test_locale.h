// Locales for tests, without root: a named glibc locale ("de_DE.UTF-8") is
// compiled with localedef from the system's locale sources into a private
// directory (once per process, removed at exit), LOCPATH is pointed at that
// directory, and the locale is set for one category of the process.
//
// Date formats of some locales: en_US.UTF-8 %m/%d/%Y, de_DE.UTF-8 %d.%m.%Y,
// sv_SE.UTF-8 %Y-%m-%d, ce_RU.UTF-8 %Y.%d.%m (year, day, month),
// ja_JP.UTF-8 %Y年%m月%d日. "C" and "POSIX" need no compiling (%m/%d/%y).
#pragma once

#include <string>

// setlocale(category, name) after making name available. False, with the
// reason in *message (or on stderr when message is null), when localedef
// or the locale's sources are missing or the locale cannot be set.
bool UseLocale(int category, const std::string &name, std::string *message = nullptr);

// UseLocale(LC_TIME, name, message).
bool UseTimeLocale(const std::string &name, std::string *message = nullptr);
