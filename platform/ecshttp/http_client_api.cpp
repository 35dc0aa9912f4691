// The C entry points of the HTTP client. Connections live in a handle
// table; each call works on its connection under the connection's lock, and
// no exception leaves these functions.
#include <new>

#include "api_export.h"
#include "ecshttp.h"
#include "field_list_table.h"
#include "handle_table.h"
#include "cached_exchange.h"
#include "last_host.h"

namespace {

using ecshttp::Exchange;

ecshttp::HandleTable<Exchange> &Connections() {
    static ecshttp::HandleTable<Exchange> table;
    return table;
}

// Finds the connection and runs body on it under its lock; turns an
// unknown handle or an escaping exception into a result code.
template <typename Body> uint32_t WithConnection(uint32_t handle, Body body) {
    try {
        std::shared_ptr<Exchange> connection = Connections().find(handle);
        if (!connection)
            return HTTP_INTERNAL;
        std::lock_guard<std::mutex> lock(connection->mutex);
        return body(*connection);
    } catch (const std::bad_alloc &) {
        return HTTP_NO_MEMORY;
    } catch (...) {
        return HTTP_INTERNAL;
    }
}

} // namespace

ECSHTTP_API uint32_t HTTPClntLastHost(char *buffer, uint32_t size) {
    if (buffer == nullptr || size == 0)
        return HTTP_INTERNAL;
    ecshttp::CopyLastHost(buffer, size);
    return HTTP_OK;
}

// flags (33 by convention) carries no options in this implementation.
ECSHTTP_API uint32_t HTTPClntOpen(const char *url, uint32_t *connection, uint32_t /*flags*/, uint32_t headers) {
    if (connection == nullptr)
        return HTTP_INTERNAL;
    try {
        std::vector<ecshttp::Field> fields;
        if (headers != FIELD_LIST_NONE && !ecshttp::SnapshotFieldList(headers, &fields))
            return HTTP_INTERNAL;
        std::shared_ptr<Exchange> opened;
        uint32_t rc = Exchange::open(url, headers == FIELD_LIST_NONE ? nullptr : &fields,
                                           ecshttp::CurrentSettings(), &opened);
        if (rc != HTTP_OK)
            return rc;
        *connection = Connections().add(std::move(opened));
        return HTTP_OK;
    } catch (const std::bad_alloc &) {
        return HTTP_NO_MEMORY;
    } catch (...) {
        return HTTP_INTERNAL;
    }
}

ECSHTTP_API uint32_t HTTPClntWait(uint32_t connection, uint32_t waitUnits) {
    return WithConnection(connection, [&](Exchange &c) { return c.wait(waitUnits); });
}

ECSHTTP_API uint32_t HTTPClntSetWake(uint32_t connection, int fd) {
    return WithConnection(connection, [&](Exchange &c) {
        c.setWake(fd);
        return uint32_t{HTTP_OK};
    });
}

ECSHTTP_API uint32_t HTTPClntRead(uint32_t connection, void *buffer, uint32_t size, uint32_t *count) {
    if (count == nullptr || (buffer == nullptr && size > 0))
        return HTTP_INTERNAL;
    return WithConnection(connection, [&](Exchange &c) { return c.read(buffer, size, count); });
}

ECSHTTP_API uint32_t HTTPClntGetStatusCode(uint32_t connection, uint32_t *status) {
    if (status == nullptr)
        return HTTP_INTERNAL;
    *status = 0;
    return WithConnection(connection, [&](Exchange &c) { return c.statusCode(status); });
}

ECSHTTP_API uint32_t HTTPClntGetStatusLine(uint32_t connection, char *buffer, uint32_t size) {
    if (buffer == nullptr || size == 0)
        return HTTP_INTERNAL;
    buffer[0] = '\0';
    return WithConnection(connection, [&](Exchange &c) { return c.statusLine(buffer, size); });
}

ECSHTTP_API uint32_t HTTPClntGetResponseField(uint32_t connection, const char *name, char *buffer, uint32_t size) {
    if (name == nullptr || buffer == nullptr || size == 0)
        return HTTP_INTERNAL;
    buffer[0] = '\0';
    return WithConnection(connection, [&](Exchange &c) { return c.responseField(name, buffer, size); });
}

ECSHTTP_API uint32_t HTTPClntClose(uint32_t connection) {
    try {
        // A thread still inside a call on it keeps the connection until it returns.
        return Connections().remove(connection) ? uint32_t{HTTP_OK} : uint32_t{HTTP_INTERNAL};
    } catch (...) {
        return HTTP_INTERNAL;
    }
}
