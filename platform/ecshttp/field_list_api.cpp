// The C entry points of the field lists. Every call finds its list in the
// handle table and works on it under the list's own lock; no exception
// leaves these functions.
#include <new>

#include "api_export.h"
#include "ecshttp.h"
#include "field_list.h"
#include "field_list_table.h"
#include "handle_table.h"
#include "header_line.h"
#include "sized_text.h"

namespace ecshttp {

namespace {

// Built on the first call, which C++ makes safe between threads, and shared by every entry point
// below.
HandleTable<FieldList> &Lists() {
    static HandleTable<FieldList> table;
    return table;
}

bool ValidMode(uint32_t mode) { return mode == FIELD_SET_REPLACE || mode == FIELD_SET_APPEND; }

// Runs body and turns an escaping exception into a result code.
template <typename Body> uint32_t Guarded(Body body) {
    try {
        return body();
    } catch (const std::bad_alloc &) {
        return HTTP_NO_MEMORY;
    } catch (...) {
        return HTTP_INTERNAL;
    }
}

// Runs body(list) on the list of handle under its lock, guarded; an unknown
// handle is refused with HTTP_INTERNAL.
template <typename Body> uint32_t WithList(uint32_t handle, Body body) {
    return Guarded([&] {
        // This reference keeps the list alive if another thread destroys the handle meanwhile. It
        // is declared before the lock, so the mutex is released before the list can be freed.
        std::shared_ptr<FieldList> fields = Lists().find(handle);
        if (!fields)
            return uint32_t{HTTP_INTERNAL};
        std::lock_guard<std::mutex> lock(fields->mutex);
        return body(*fields);
    });
}

} // namespace

// Runs outside Guarded, so a failed allocation is thrown to the caller; HTTPClntOpen turns it into
// HTTP_NO_MEMORY. For an unknown handle *fields is left untouched.
bool SnapshotFieldList(uint32_t handle, std::vector<Field> *fields) {
    std::shared_ptr<FieldList> list = Lists().find(handle);
    if (!list)
        return false;
    std::lock_guard<std::mutex> lock(list->mutex);
    *fields = list->fields;
    return true;
}

} // namespace ecshttp

using namespace ecshttp;

ECSHTTP_API uint32_t HTTPClntReqFldCreate(uint32_t *list) {
    if (list == nullptr)
        return HTTP_INTERNAL;
    *list = FIELD_LIST_NONE;
    return Guarded([&] {
        *list = Lists().add(std::make_shared<FieldList>());
        return uint32_t{HTTP_OK};
    });
}

ECSHTTP_API uint32_t HTTPClntReqFldDestroy(uint32_t list) {
    // Only the table's reference goes here: a call still working on the list finishes first.
    // Destroying the same handle twice gives HTTP_INTERNAL.
    return Guarded([&] { return Lists().remove(list) ? uint32_t{HTTP_OK} : uint32_t{HTTP_INTERNAL}; });
}

ECSHTTP_API uint32_t HTTPClntReqFldClear(uint32_t list) {
    return WithList(list, [&](FieldList &fields) {
        fields.fields.clear();
        return uint32_t{HTTP_OK};
    });
}

ECSHTTP_API uint32_t HTTPClntReqFldSet(uint32_t list, const char *key, const char *value, uint32_t mode) {
    if (key == nullptr || value == nullptr || !ValidMode(mode))
        return HTTP_INTERNAL;
    return WithList(list, [&](FieldList &fields) {
        fields.set(key, value, mode == FIELD_SET_REPLACE);
        return uint32_t{HTTP_OK};
    });
}

ECSHTTP_API uint32_t HTTPClntReqFldSetString(uint32_t list, const char *text, uint32_t length, uint32_t mode) {
    HeaderLine line;
    if (!ValidMode(mode) || !ParseHeaderLine(text, length, &line))
        return HTTP_INTERNAL;
    return WithList(list, [&](FieldList &fields) {
        // The name and value are views into the caller's text; set copies them, so the text need
        // only last for this call.
        fields.set(line.name, line.value, mode == FIELD_SET_REPLACE);
        return uint32_t{HTTP_OK};
    });
}

ECSHTTP_API uint32_t HTTPClntReqFldGet(uint32_t list, const char *key, char *buffer, uint32_t size) {
    // Done before the checks and the look-up, so a failed call does not leave an earlier result in
    // the buffer.
    CopyCut(buffer, size, "");
    if (key == nullptr || buffer == nullptr || size == 0)
        return HTTP_INTERNAL;
    return WithList(list, [&](FieldList &fields) {
        const Field *field = fields.find(key);
        if (field == nullptr)
            return uint32_t{HTTP_INTERNAL};
        CopyCut(buffer, size, field->value);
        return uint32_t{HTTP_OK};
    });
}

ECSHTTP_API uint32_t HTTPClntReqFldCopy(uint32_t destination, uint32_t source, uint32_t flags) {
    if (flags != 0)
        return HTTP_INTERNAL;
    return Guarded([&] {
        std::shared_ptr<FieldList> to = Lists().find(destination);
        std::shared_ptr<FieldList> from = Lists().find(source);
        if (!to || !from)
            return uint32_t{HTTP_INTERNAL};
        // One list given twice needs its own path: locking the same mutex twice is undefined, and
        // a vector may not insert a range of its own elements. A list of A, B becomes A, B, A, B.
        if (to == from) {
            std::lock_guard<std::mutex> lock(to->mutex);
            std::vector<Field> copy = to->fields; // appending to itself doubles the list
            to->fields.insert(to->fields.end(), copy.begin(), copy.end());
        } else {
            // Takes both locks without risk of deadlock, even when another thread copies between
            // the same two lists the other way round.
            std::scoped_lock lock(to->mutex, from->mutex);
            // Keys are not compared, so a key in both lists is then there twice, and a look-up
            // still finds the destination's own field first.
            to->fields.insert(to->fields.end(), from->fields.begin(), from->fields.end());
        }
        return uint32_t{HTTP_OK};
    });
}

ECSHTTP_API uint32_t HTTPClntReqFldCount(uint32_t list, uint32_t *count) {
    if (count == nullptr)
        return HTTP_INTERNAL;
    *count = 0;
    return WithList(list, [&](FieldList &fields) {
        *count = static_cast<uint32_t>(fields.fields.size());
        return uint32_t{HTTP_OK};
    });
}

ECSHTTP_API uint32_t HTTPClntReqFldGetAt(uint32_t list, uint32_t index, char *key, uint32_t keySize, char *value,
                                         uint32_t valueSize) {
    CopyCut(key, keySize, "");
    CopyCut(value, valueSize, "");
    return WithList(list, [&](FieldList &fields) {
        // Indexes start at 0: with 3 fields, 2 is the last and 3 is refused. The lock is not held
        // between calls, so a count fetched earlier may be out of date by now.
        if (index >= fields.fields.size())
            return uint32_t{HTTP_INTERNAL};
        CopyCut(key, keySize, fields.fields[index].key);
        CopyCut(value, valueSize, fields.fields[index].value);
        return uint32_t{HTTP_OK};
    });
}
