/* The subset of the OS/2 kernel and NLS interface that this project uses,
 * provided on Linux by libos2. Error numbers are OS/2's own, so callers can
 * test them exactly as they would on the original platform.
 *
 * Handles are 32-bit values valid in every module and thread of the process.
 */
#ifndef OS2API_H
#define OS2API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t APIRET; /* 0 on success, else an OS/2 error number */
typedef uint32_t HEV;    /* event semaphore handle */
typedef uint32_t HMTX;   /* mutex semaphore handle */
typedef uint32_t HMUX;   /* mux-wait semaphore handle */
typedef uint32_t HSEM;   /* an event or mutex handle in a mux-wait record */
typedef uint32_t TID;    /* thread identifier */
typedef uint32_t HMODULE; /* loaded module handle */

enum {
    NO_ERROR = 0,
    ERROR_INVALID_FUNCTION = 1,
    ERROR_FILE_NOT_FOUND = 2,
    ERROR_PATH_NOT_FOUND = 3,
    ERROR_ACCESS_DENIED = 5,
    ERROR_INVALID_HANDLE = 6,
    ERROR_NOT_ENOUGH_MEMORY = 8,
    ERROR_INVALID_PARAMETER = 87,
    ERROR_TOO_MANY_SEMAPHORES = 100,
    ERROR_TOO_MANY_SEM_REQUESTS = 103,
    ERROR_SEM_OWNER_DIED = 105,
    ERROR_BUFFER_OVERFLOW = 111,
    ERROR_INVALID_LEVEL = 124,
    ERROR_MOD_NOT_FOUND = 126,
    ERROR_PROC_NOT_FOUND = 127,
    ERROR_MAX_THRDS_REACHED = 164,
    ERROR_INVALID_ORDINAL = 182,
    ERROR_BAD_EXE_FORMAT = 193,
    ERROR_FILENAME_EXCED_RANGE = 206,
    ERROR_DUPLICATE_HANDLE = 284,
    ERROR_EMPTY_MUXWAIT = 286,
    ERROR_NOT_OWNER = 288,
    ERROR_PARAM_TOO_SMALL = 289,
    ERROR_TOO_MANY_HANDLES = 290,
    ERROR_WRONG_TYPE = 292,
    ERROR_THREAD_NOT_TERMINATED = 294,
    ERROR_ALREADY_POSTED = 299,
    ERROR_ALREADY_RESET = 300,
    ERROR_SEM_BUSY = 301,
    ERROR_INVALID_THREADID = 309,
    ERROR_NLS_NO_COUNTRY_FILE = 396,
    ERROR_TIMEOUT = 640
};

enum {
    QSV_MS_COUNT = 14 /* milliseconds since boot, 32-bit, wrapping */
};

#define SEM_IMMEDIATE_RETURN 0u
#define SEM_INDEFINITE_WAIT 0xFFFFFFFFu

/* Copies the values of indices first..last (4 bytes each) into buffer.
 * ERROR_INVALID_PARAMETER for an unknown index or first > last,
 * ERROR_BUFFER_OVERFLOW when size is too small for the range. */
APIRET DosQuerySysInfo(uint32_t first, uint32_t last, void *buffer, uint32_t size);

/* Event semaphores: manual reset; a posted semaphore stays posted until reset.
 * name must be NULL (named semaphores are not supported: ERROR_INVALID_PARAMETER);
 * attributes are accepted and ignored; initialState nonzero creates it posted. */
APIRET DosCreateEventSem(const char *name, HEV *handle, uint32_t attributes, uint32_t initialState);
APIRET DosCloseEventSem(HEV handle);
/* ERROR_ALREADY_POSTED when it was posted already (it stays posted). */
APIRET DosPostEventSem(HEV handle);
/* ERROR_ALREADY_RESET when it was not posted; postCount may be NULL. */
APIRET DosResetEventSem(HEV handle, uint32_t *postCount);
/* timeout in ms: 0 polls, SEM_INDEFINITE_WAIT waits without limit.
 * NO_ERROR when posted, ERROR_TIMEOUT, or ERROR_INVALID_HANDLE. */
APIRET DosWaitEventSem(HEV handle, uint32_t timeout);
/* Not of the original kernel: a descriptor for poll(2) that is readable
 * exactly while the semaphore is posted, so a wait on sockets can also end
 * on a post. Made at the first call and kept with the semaphore: valid
 * until DosCloseEventSem, never to be closed or read by the caller. */
APIRET DosQueryEventSemFd(HEV handle, int *fd);

/* Mutex semaphores: owned by one thread at a time, recursive for it.
 * name must be NULL; initialState nonzero creates it owned by the caller. */
APIRET DosCreateMutexSem(const char *name, HMTX *handle, uint32_t attributes, uint32_t initialState);
/* ERROR_SEM_BUSY while any thread owns it (it stays open). */
APIRET DosCloseMutexSem(HMTX handle);
/* NO_ERROR when the caller owns it (once more, if it did already);
 * ERROR_TIMEOUT, ERROR_INVALID_HANDLE (also when closed during the wait),
 * ERROR_TOO_MANY_SEM_REQUESTS past 65535 nested requests.
 * ERROR_SEM_OWNER_DIED: the previous owner thread ended without releasing
 * it; the caller owns it now. ERROR_NOT_ENOUGH_MEMORY: the calling thread
 * has no memory to note that it owns it; nothing is taken. */
APIRET DosRequestMutexSem(HMTX handle, uint32_t timeout);
/* Undoes one request; ERROR_NOT_OWNER when the caller does not own it. */
APIRET DosReleaseMutexSem(HMTX handle);

/* Mux-wait semaphores: a list of up to 64 event semaphores or of up to 64
 * mutex semaphores (never both), each with a user value. */
typedef struct SEMRECORD {
    HSEM hsemCur;
    uint32_t ulUser;
} SEMRECORD;

#define DC_SEM_SHARED 1u
#define DCMW_WAIT_ANY 2u
#define DCMW_WAIT_ALL 4u

/* attributes: exactly one of DCMW_WAIT_ANY, DCMW_WAIT_ALL (DC_SEM_SHARED
 * is accepted and ignored), else ERROR_INVALID_PARAMETER. Records may be
 * NULL when count is 0. ERROR_TOO_MANY_SEMAPHORES past 64 records,
 * ERROR_INVALID_HANDLE for a record that is not a semaphore,
 * ERROR_WRONG_TYPE for a mux-wait semaphore or a mix of events and mutexes,
 * ERROR_DUPLICATE_HANDLE for a semaphore listed twice,
 * ERROR_SEM_OWNER_DIED for a mutex whose owner ended without releasing it
 * and that no thread has taken since. */
APIRET DosCreateMuxWaitSem(const char *name, HMUX *handle, uint32_t count, const SEMRECORD *records,
                           uint32_t attributes);
/* ERROR_SEM_BUSY while a thread waits on it. */
APIRET DosCloseMuxWaitSem(HMUX handle);
/* The errors of DosCreateMuxWaitSem, for one more record. */
APIRET DosAddMuxWaitSem(HMUX handle, const SEMRECORD *record);
/* ERROR_INVALID_HANDLE when either handle is unknown or the semaphore is
 * not in the list. */
APIRET DosDeleteMuxWaitSem(HMUX handle, HSEM semaphore);
/* *count: in, room in records; out, the number of records. When the room
 * is too small, ERROR_PARAM_TOO_SMALL and *count holds the number needed.
 * attributes may be NULL. */
APIRET DosQueryMuxWaitSem(HMUX handle, uint32_t *count, SEMRECORD *records, uint32_t *attributes);
/* Wait for any: ends when one event is posted (a post that a reset undid
 * at once counts), or takes one mutex; *user gets that record's user
 * value. Wait for all: ends when every event is posted or was posted
 * during the wait, or takes every mutex at once (or none); *user gets 0.
 * ERROR_TIMEOUT, ERROR_EMPTY_MUXWAIT, ERROR_INVALID_HANDLE (the mux-wait
 * or one of its semaphores closed); ERROR_SEM_OWNER_DIED when a mutex it
 * took was left by an owner that ended (taken all the same, *user set);
 * ERROR_NOT_ENOUGH_MEMORY when the thread cannot note its ownership
 * (nothing taken). user may be NULL. */
APIRET DosWaitMuxWaitSem(HMUX handle, uint32_t timeout, uint32_t *user);

/* Threads. The parameter is pointer-sized, so it can carry an address. */
typedef void (*PFNTHREAD)(uintptr_t parameter);

#define CREATE_READY 0u
#define CREATE_SUSPENDED 1u
#define STACK_SPARSE 0u
#define STACK_COMMITTED 2u
#define DCWW_WAIT 0u
#define DCWW_NOWAIT 1u

/* Starts procedure(parameter) on a new thread with at least stackSize
 * bytes of stack. flags: CREATE_READY or STACK_COMMITTED (suspended
 * threads are not supported: ERROR_INVALID_PARAMETER, as is a stack size
 * of 0). ERROR_NOT_ENOUGH_MEMORY, ERROR_MAX_THRDS_REACHED. */
APIRET DosCreateThread(TID *tid, PFNTHREAD procedure, uintptr_t parameter, uint32_t flags, uint32_t stackSize);
/* DCWW_WAIT waits until thread *tid ends; DCWW_NOWAIT answers
 * ERROR_THREAD_NOT_TERMINATED while it runs. A thread that ended stays
 * known until one wait has seen it end; after that, and for any unknown
 * identifier (0 included), ERROR_INVALID_THREADID. */
APIRET DosWaitThread(TID *tid, uint32_t option);
/* Sleeps at least ms milliseconds; 0 gives up the processor. */
APIRET DosSleep(uint32_t ms);

/* Modules: shared libraries. name is a path, or a file name that the
 * dynamic loader searches. On failure up to failSize - 1 bytes of the
 * failing name go to failName (may be NULL). ERROR_FILE_NOT_FOUND for a
 * missing path, ERROR_BAD_EXE_FORMAT for one that is no loadable module,
 * ERROR_MOD_NOT_FOUND for a name not found. Loading a module again gives
 * the same handle and needs one more free. */
APIRET DosLoadModule(char *failName, uint32_t failSize, const char *name, HMODULE *module);
APIRET DosFreeModule(HMODULE module);
/* ordinal nonzero: the entry of that ordinal in the module's ordinal
 * table (the data symbol "ModuleExports"); ERROR_INVALID_ORDINAL when the
 * module has no table or no such entry. ordinal 0: the symbol name;
 * ERROR_PROC_NOT_FOUND when absent. */
APIRET DosQueryProcAddr(HMODULE module, uint32_t ordinal, const char *name, void (**procedure)(void));

/* Path information at level FIL_STANDARDL. */
#define FIL_STANDARDL 11u
#define FILE_READONLY 0x01u  /* this process cannot write it */
#define FILE_DIRECTORY 0x10u

typedef struct FDATE {
    uint16_t value; /* day 1-31 (bits 0-4), month (5-8), years since 1980 (9-15) */
} FDATE;
typedef struct FTIME {
    uint16_t value; /* seconds / 2 (bits 0-4), minutes (5-10), hours (11-15) */
} FTIME;

/* Packed as on the original system: the 64-bit sizes sit at offset 12, so
 * read them by value, never through a pointer or reference. */
#pragma pack(push, 4)
typedef struct FILESTATUS3L {
    FDATE fdateCreation; /* the time of the last status change */
    FTIME ftimeCreation;
    FDATE fdateLastAccess;
    FTIME ftimeLastAccess;
    FDATE fdateLastWrite;
    FTIME ftimeLastWrite;
    int64_t cbFile;      /* bytes */
    int64_t cbFileAlloc; /* bytes allocated */
    uint32_t attrFile;   /* FILE_READONLY, FILE_DIRECTORY */
} FILESTATUS3L;
#pragma pack(pop)

/* Fills a FILESTATUS3L (32 bytes) for path. ERROR_INVALID_LEVEL for any
 * other level, ERROR_BUFFER_OVERFLOW when size is too small,
 * ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED,
 * ERROR_FILENAME_EXCED_RANGE. */
APIRET DosQueryPathInfo(const char *path, uint32_t level, void *info, uint32_t size);

/* Country information. */
typedef struct COUNTRYCODE {
    uint32_t country;  /* 0: the country of the process */
    uint32_t codepage; /* 0: the code page of the process */
} COUNTRYCODE;

typedef struct COUNTRYINFO {
    uint32_t country;
    uint32_t codepage;
    uint32_t fsDateFmt;          /* 0 month-day-year, 1 day-month-year, 2 year-month-day */
    char szCurrency[5];
    char szThousandsSeparator[2];
    char szDecimal[2];
    char szDateSeparator[2];     /* one character and a terminator */
    char szTimeSeparator[2];
    uint8_t fsCurrencyFmt;
    uint8_t cDecimalPlace;
    uint8_t fsTimeFmt;
    uint16_t abReserved1[2];
    char szDataSeparator[2];
    uint16_t abReserved2[5];
} COUNTRYINFO;

/* Fills info (at most size bytes) for country 0 / code page 0 from the
 * process's LC_TIME and LC_NUMERIC; *actual gets the bytes written.
 * ERROR_NLS_NO_COUNTRY_FILE when the locale's date format fits none of the
 * three orders or its separator is not one ASCII character; ERROR_INVALID_PARAMETER for other countries or NULL arguments. */
APIRET DosQueryCtryInfo(uint32_t size, const COUNTRYCODE *code, COUNTRYINFO *info, uint32_t *actual);

#ifdef __cplusplus
}
#endif

#endif
