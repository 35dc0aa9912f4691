// Marks the calls of os2api.h for export from libos2; everything else in
// the library is hidden (the build sets hidden visibility).
#pragma once

#define OS2_EXPORT __attribute__((visibility("default")))
