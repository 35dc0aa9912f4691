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

enum {
    NO_ERROR = 0,
    ERROR_INVALID_FUNCTION = 1,
    ERROR_INVALID_HANDLE = 6,
    ERROR_NOT_ENOUGH_MEMORY = 8,
    ERROR_INVALID_PARAMETER = 87,
    ERROR_BUFFER_OVERFLOW = 111,
    ERROR_TOO_MANY_HANDLES = 290,
    ERROR_ALREADY_POSTED = 299,
    ERROR_ALREADY_RESET = 300,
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
