// Every entry point runs its body through NoThrow: an exception (an
// allocation failing, say) becomes the call's failure result instead of
// leaving the library.
#pragma once

#include <type_traits>

namespace ecoxml {

template <typename Body>
auto NoThrow(std::invoke_result_t<Body> failure, Body body) noexcept {
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

template <typename Body>
void NoThrowVoid(Body body) noexcept {
    try {
        body();
    } catch (...) {
    }
}

} // namespace ecoxml
