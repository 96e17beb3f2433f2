#pragma once
// EnumValues: how an enumeration lists its values, so that MyUtilities::EnumItems and EnumCounter
// can walk it (the language has no way to list an enumeration by itself). Kept apart from
// my_utilities.hpp so that declaring the list next to an enumeration costs one small include.
//
// Specialise it beside the enumeration, one entry per name (an alias is a name of its own), in any
// order:
//
//   template <>
//   struct game::EnumValues<Spring::Mode> {
//       static constexpr Spring::Mode Items[] = {Spring::Mode::Push, Spring::Mode::Pull};
//   };

#include <iterator>
#include <type_traits>

namespace game {

template <class E>
struct EnumValues;

// An enumeration whose values are listed through EnumValues.
template <class E>
concept ListedEnum = std::is_enum_v<E> && requires {
    std::size(EnumValues<E>::Items);
};

}  // namespace game
