// The library is built with hidden symbols; only the C entry points of
// ecshttp.h are exported.
#pragma once

#define ECSHTTP_API extern "C" __attribute__((visibility("default")))
