// Marks the contract's entry points for export from a module; everything
// else in a module is hidden (the build sets hidden visibility).
#pragma once

#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
