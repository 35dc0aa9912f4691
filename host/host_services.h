// The HostServices table that infohost gives a module, and the private
// directory its temporary file names point into.
#pragma once

#include <cstdint>
#include <string>

#include "plugin.h"

// The private directory: made with mode 0700 by create, emptied and removed
// by remove (and by the destructor).
class TempDirectory {
  public:
    TempDirectory() = default;
    ~TempDirectory() { remove(); }
    TempDirectory(const TempDirectory &) = delete;
    TempDirectory &operator=(const TempDirectory &) = delete;

    bool create(std::string *error); // inside $TMPDIR, else /tmp
    void remove();
    // The same without forgetting the path: for a thread that removes the
    // directory just before the process ends while others may still read
    // path().
    void removeFiles() const;
    const std::string &path() const { return path_; }

  private:
    std::string path_;
};

// The table; slot 2 hands out names inside directory (which must outlive
// the module's use of the table).
const HostServices *HostServicesFor(const TempDirectory &directory);

// Slot 4: Celsius to Fahrenheit, rounded to the nearest degree.
int32_t CelsiusToFahrenheit(int32_t celsius);
