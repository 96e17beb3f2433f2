#pragma once
// Included ahead of every file of the web build: the web compiler's C++ library has no
// std::bit_cast, which the compiler itself can do.
#include <bit>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From), "bit_cast needs two types of the same size");
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
