// An ordered list of key/value text fields. Keys compare regardless of
// ASCII case and may repeat; keys and values are owned copies. The API
// layer holds `mutex` around every use.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace ecshttp {

struct Field {
    std::string key;
    std::string value;
};

struct FieldList {
    std::mutex mutex;
    std::vector<Field> fields; // in the order they were added

    // Replace: the first field with that key gets the value, else the field
    // is appended. Append: always appended.
    void set(std::string_view key, std::string_view value, bool replace);
    // The first field with that key, or nullptr.
    const Field *find(std::string_view key) const;
};

} // namespace ecshttp
