/* The host contract of the weather plug-ins: plain C, shared by the modules
 * and any host that loads them.
 *
 * Ownership: the host owns the instance blocks, the settings and output
 * field lists, the HostServices table and the DisplayPrefs record. A module
 * owns its PluginInfo and its module-wide texts; an instance owns what its
 * Init created. No entry point of one instance runs while another of the
 * same instance does.
 */
#ifndef WEATHER_PLUGIN_H
#define WEATHER_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TimeOfDay {
    uint32_t minute; /* 0..59 */
    uint32_t hour;   /* 0..23 */
} TimeOfDay;

/* Filled by the host; slots in this fixed order. */
typedef struct HostServices {
    /* 0: nonzero when out holds the translation (terminated, within size);
     *    0 leaves out untouched. */
    uint32_t (*translate)(const char *text, char *out, uint32_t size);
    /* 1: the current local time of day. */
    void (*timeOfDay)(TimeOfDay *now);
    /* 2: nonzero when out (size 320) holds a file name the module may
     *    create, write, read and delete during one download. */
    uint32_t (*tempFileName)(char *out, uint32_t size);
    /* 3: not used by the modules. */
    void *reserved;
    /* 4: a Celsius temperature in the scale of the display. */
    int32_t (*displayTemperature)(int32_t celsius);
} HostServices;

typedef struct PluginInfo {
    const char *shortName;
    uint32_t instanceSize; /* bytes the host allocates per instance */
    const char *title;
    const char *home;        /* address of the service's home page */
    const char *description; /* may hold a line feed */
} PluginInfo;

#define DISPLAY_CELSIUS 2u /* bit of DisplayPrefs.flags */

typedef struct DisplayPrefs {
    uint32_t host;     /* the host's own */
    uint32_t flags;    /* DISPLAY_CELSIUS set: Celsius, else Fahrenheit */
    char suffix[4];    /* unit suffix, at most 3 characters, terminated */
} DisplayPrefs;

/* No value, in every integer temperature. */
#define NO_TEMPERATURE 1000

/* Init results. */
enum { INIT_READY = 0, INIT_NO_RESOURCE = 1, INIT_BAD_SETTINGS = 2 };

/* Entry points, with their ordinals. Field lists are ecshttp handles. */
void InitModule(const HostServices *host);                            /* 10 */
void DoneModule(void);                                                /* 11 */
const PluginInfo *GetInfo(void);                                      /* 12 */
uint32_t Init(uint32_t settings, void *instance);                     /* 13 */
void Done(void *instance);                                            /* 14 */
uint32_t Store(void *instance, uint32_t settings);                    /* 15 */
uint32_t GetResult(void *instance, const DisplayPrefs *prefs, uint32_t output); /* 16 */
uint32_t Update(void *instance, uint32_t cancelSem);                  /* 17 */

/* Every module also exports ModuleExports: its description text and its
 * entry points by ordinal, for hosts that bind by number. */
typedef struct ModuleOrdinal {
    uint32_t ordinal;
    const char *name;
    void (*proc)(void); /* cast to the entry point's own type */
} ModuleOrdinal;

typedef struct ModuleExportTable {
    const char *description; /* "@#vendor:version#@ text" */
    uint32_t count;
    const ModuleOrdinal *entries;
} ModuleExportTable;

#define MODULE_EXPORTS_SYMBOL "ModuleExports"

#ifdef __cplusplus
}
#endif

#endif
