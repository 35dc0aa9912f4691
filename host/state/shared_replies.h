// The run's side of libecshttp's reply cache: its folder,
// $XDG_CACHE_HOME/infohost (~/.cache/infohost), the share time of
// [network], and the warnings about entries that are not used.
#pragma once

#include <string>

#include "config.h"

constexpr uint32_t kReplyCacheBound = 16u << 20; // bytes of every kept reply together

// $XDG_CACHE_HOME/infohost, else ~/.cache/infohost; empty when neither is known.
std::string ReplyCacheFolder();

// Turns the cache on for later downloads (unless share is 0); a folder
// that cannot be had is a warning, and every download then goes out.
// The folder when replies are shared, else empty.
std::string ShareReplies(const NetworkConfig &network);
