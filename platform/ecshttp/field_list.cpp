/*
 * Scans the fields from the front, so with repeated keys both replacing and finding act on the
 * earliest one and later duplicates stay as they are.
 */
#include "field_list.h"

#include "ascii.h"

namespace ecshttp {

void FieldList::set(std::string_view key, std::string_view value, bool replace) {
    if (replace) {
        for (Field &field : fields) {
            if (AsciiEqualNoCase(field.key, key)) {
                field.value.assign(value);
                return;
            }
        }
    }
    fields.push_back(Field{std::string(key), std::string(value)});
}

const Field *FieldList::find(std::string_view key) const {
    for (const Field &field : fields)
        if (AsciiEqualNoCase(field.key, key))
            return &field;
    return nullptr;
}

} // namespace ecshttp
