// A settings list for fuzzing a module's Init: the input is split at zero
// bytes, and the n-th key gets the n-th part (a host's values end at a zero
// byte); keys without a part are left out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "ecshttp.h"

class FuzzSetting {
  public:
    FuzzSetting(std::initializer_list<const char *> keys, const uint8_t *data, std::size_t size) {
        std::string input(reinterpret_cast<const char *>(data), size);
        if (HTTPClntReqFldCreate(&list_) != 0) {
            list_ = FIELD_LIST_NONE;
            return;
        }
        std::size_t start = 0;
        for (const char *key : keys) {
            if (start > input.size())
                break;
            std::size_t end = input.find('\0', start);
            values_.push_back(input.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (HTTPClntReqFldSet(list_, key, values_.back().c_str(), FIELD_SET_REPLACE) != 0)
                return;
            start = end == std::string::npos ? input.size() + 1 : end + 1;
        }
        ok_ = true;
    }
    ~FuzzSetting() {
        if (list_ != FIELD_LIST_NONE)
            HTTPClntReqFldDestroy(list_);
    }
    FuzzSetting(const FuzzSetting &) = delete;
    FuzzSetting &operator=(const FuzzSetting &) = delete;

    bool ok() const { return ok_; }
    uint32_t list() const { return list_; }
    // The part the n-th key got ("" when it got none).
    std::string value(std::size_t n) const { return n < values_.size() ? values_[n] : std::string(); }

    // What store writes under key into a fresh list ("" when nothing).
    template <typename Store> static std::string storedBy(const char *key, Store store) {
        uint32_t out = 0;
        if (HTTPClntReqFldCreate(&out) != 0)
            return {};
        store(out);
        char text[256] = ""; // room beyond any stored setting, so a long one shows whole
        HTTPClntReqFldGet(out, key, text, sizeof text);
        HTTPClntReqFldDestroy(out);
        return text;
    }

  private:
    std::vector<std::string> values_;
    uint32_t list_ = FIELD_LIST_NONE;
    bool ok_ = false;
};
