// DosQueryPathInfo at the standard level with 64-bit sizes. The read-only
// attribute says that this process cannot write the object (its permission
// bits, its owner, a read-only file system), not only the mode bits.
#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os2_export.h"
#include "os2api.h"

static_assert(sizeof(FILESTATUS3L) == 32, "the record of level 11 is 32 bytes");

namespace {

void DateAndTime(time_t when, FDATE *date, FTIME *time) {
    tm local{};
    if (localtime_r(&when, &local) == nullptr || local.tm_year < 80) {
        date->value = (1 << 5) | 1; // the earliest date the fields can hold
        time->value = 0;
        return;
    }
    unsigned years = static_cast<unsigned>(local.tm_year - 80);
    if (years > 127)
        years = 127;
    date->value = static_cast<uint16_t>((years << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    time->value = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
}

APIRET ErrorOf(int err) {
    switch (err) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EACCES:
    case EPERM:
        return ERROR_ACCESS_DENIED;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_PATH_NOT_FOUND;
    }
}

} // namespace

extern "C" OS2_EXPORT APIRET DosQueryPathInfo(const char *path, uint32_t level, void *info, uint32_t size) {
    if (path == nullptr || info == nullptr || path[0] == '\0')
        return ERROR_INVALID_PARAMETER;
    if (level != FIL_STANDARDL)
        return ERROR_INVALID_LEVEL;
    if (size < sizeof(FILESTATUS3L))
        return ERROR_BUFFER_OVERFLOW;
    struct stat st{};
    if (stat(path, &st) != 0)
        return ErrorOf(errno);
    FILESTATUS3L status{};
    DateAndTime(st.st_ctime, &status.fdateCreation, &status.ftimeCreation);
    DateAndTime(st.st_atime, &status.fdateLastAccess, &status.ftimeLastAccess);
    DateAndTime(st.st_mtime, &status.fdateLastWrite, &status.ftimeLastWrite);
    status.cbFile = S_ISDIR(st.st_mode) ? 0 : static_cast<int64_t>(st.st_size);
    status.cbFileAlloc = static_cast<int64_t>(st.st_blocks) * 512;
    if (S_ISDIR(st.st_mode))
        status.attrFile |= FILE_DIRECTORY;
    if (faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) != 0)
        status.attrFile |= FILE_READONLY;
    std::memcpy(info, &status, sizeof status); // the buffer may be unaligned
    return NO_ERROR;
}
