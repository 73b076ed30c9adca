// One entry of the tag lists that the library's variadic routines (text
// drawing, charts) take: a tag or a value after it, a number or an address.
// A list ends with a tag 0, which is also what an entry holds until given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

struct TagArg {
  uintptr_t value;
  constexpr TagArg() : value(0) {}
  template <typename T>
    requires std::is_integral_v<T> || std::is_enum_v<T>
  constexpr TagArg(T number) : value(uintptr_t(uint32_t(number))) {}
  template <typename T>
  TagArg(T* address) : value(reinterpret_cast<uintptr_t>(address)) {}
  constexpr TagArg(std::nullptr_t) : value(0) {}
};
