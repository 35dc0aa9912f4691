// The settings "list" (required: "*" or codes separated by blanks) and
// "base" (three letters, EUR when absent or empty). Codes are kept in
// capitals, as the bank writes them.
#pragma once

#include <cstdint>

#include "ecb_instance.h"

namespace ecbrates {

constexpr char kListKey[] = "list";
constexpr char kBaseKey[] = "base";
constexpr char kEuro[] = "EUR";
constexpr uint32_t kListSize = 256; // the setting as read, at most 255 characters

// INIT_READY, or INIT_BAD_SETTINGS for a missing or empty list or a base
// that is not three letters.
[[nodiscard]] uint32_t ReadSettings(uint32_t settings, EcbInstance &instance);

// Writes "list" and "base" back in their stored form.
void StoreSettings(const EcbInstance &instance, uint32_t settings);

} // namespace ecbrates
