// A settings list holding one key whose value is the fuzzer's bytes up to
// the first zero byte, as a host would read it from its settings file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "ecshttp.h"

class FuzzSetting {
  public:
    FuzzSetting(const char *key, const uint8_t *data, std::size_t size)
        : key_(key), value_(reinterpret_cast<const char *>(data), size) {
        value_.resize(std::strlen(value_.c_str())); // a host's value ends at a zero byte
        if (HTTPClntReqFldCreate(&list_) != 0 || HTTPClntReqFldSet(list_, key_, value_.c_str(), FIELD_SET_REPLACE) != 0)
            ok_ = false;
    }
    ~FuzzSetting() {
        if (list_ != FIELD_LIST_NONE)
            HTTPClntReqFldDestroy(list_);
    }
    FuzzSetting(const FuzzSetting &) = delete;
    FuzzSetting &operator=(const FuzzSetting &) = delete;

    bool ok() const { return ok_; }
    uint32_t list() const { return list_; }
    const std::string &value() const { return value_; }

    // What store writes under the key into a fresh list ("" when nothing).
    template <typename Store> std::string storedBy(Store store) const {
        uint32_t out = 0;
        if (HTTPClntReqFldCreate(&out) != 0)
            return {};
        store(out);
        char text[64] = "";
        HTTPClntReqFldGet(out, key_, text, sizeof text);
        HTTPClntReqFldDestroy(out);
        return text;
    }

  private:
    const char *key_;
    std::string value_;
    uint32_t list_ = FIELD_LIST_NONE;
    bool ok_ = true;
};
