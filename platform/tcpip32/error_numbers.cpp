// The stack's error numbers: SOCBASEERR plus the BSD number of the error,
// translated from the system's errno (whose numbers differ on Linux).
#include <cerrno>

#include "tcpip32.h"
#include "tcpip32_export.h"

namespace {

struct ErrorPair {
    int system; // errno
    int bsd;    // the BSD number of the same error
};

// Each row matches an errno macro, so the system's own values are used. On Linux EAGAIN is the
// same number as EWOULDBLOCK, so the one row for 35 serves both.
constexpr ErrorPair kErrors[] = {
    {EPERM, 1},         {ENOENT, 2},           {ESRCH, 3},           {EINTR, 4},
    {EIO, 5},           {ENXIO, 6},            {E2BIG, 7},           {ENOEXEC, 8},
    {EBADF, 9},         {ECHILD, 10},          {EDEADLK, 11},        {ENOMEM, 12},
    {EACCES, 13},       {EFAULT, 14},          {ENOTBLK, 15},        {EBUSY, 16},
    {EEXIST, 17},       {EXDEV, 18},           {ENODEV, 19},         {ENOTDIR, 20},
    {EISDIR, 21},       {EINVAL, 22},          {ENFILE, 23},         {EMFILE, 24},
    {ENOTTY, 25},       {ETXTBSY, 26},         {EFBIG, 27},          {ENOSPC, 28},
    {ESPIPE, 29},       {EROFS, 30},           {EMLINK, 31},         {EPIPE, 32},
    {EDOM, 33},         {ERANGE, 34},          {EWOULDBLOCK, 35},    {EINPROGRESS, 36},
    {EALREADY, 37},     {ENOTSOCK, 38},        {EDESTADDRREQ, 39},   {EMSGSIZE, 40},
    {EPROTOTYPE, 41},   {ENOPROTOOPT, 42},     {EPROTONOSUPPORT, 43}, {ESOCKTNOSUPPORT, 44},
    {EOPNOTSUPP, 45},   {EPFNOSUPPORT, 46},    {EAFNOSUPPORT, 47},   {EADDRINUSE, 48},
    {EADDRNOTAVAIL, 49}, {ENETDOWN, 50},       {ENETUNREACH, 51},    {ENETRESET, 52},
    {ECONNABORTED, 53}, {ECONNRESET, 54},      {ENOBUFS, 55},        {EISCONN, 56},
    {ENOTCONN, 57},     {ESHUTDOWN, 58},       {ETOOMANYREFS, 59},   {ETIMEDOUT, 60},
    {ECONNREFUSED, 61}, {ELOOP, 62},           {ENAMETOOLONG, 63},   {EHOSTDOWN, 64},
    {EHOSTUNREACH, 65}, {ENOTEMPTY, 66},
};

} // namespace

// Searches the table from the top and returns the first match. On Linux ECONNREFUSED is 111, so
// the row {ECONNREFUSED, 61} gives SOCBASEERR + 61. Zero is answered before the search and stays
// 0, so no error never turns into a bare SOCBASEERR.
extern "C" TCPIP32_EXPORT int sock_errno_of(int error) {
    if (error == 0)
        return 0;
    for (const ErrorPair &pair : kErrors)
        if (pair.system == error)
            return SOCBASEERR + pair.bsd;
    // An errno without a row still gives a nonzero result, the same one for all such errors.
    return SOCEOS2ERR;
}

// Reads the calling thread's errno, so ask right after the failed call, before another call
// overwrites it.
extern "C" TCPIP32_EXPORT int sock_errno(void) { return sock_errno_of(errno); }
