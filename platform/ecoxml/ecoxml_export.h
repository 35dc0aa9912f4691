// Marks the calls of ecoxml.h for export from libecoxml; everything else in
// the library is hidden (the build sets hidden visibility).
#pragma once

#define ECOXML_EXPORT extern "C" __attribute__((visibility("default")))
