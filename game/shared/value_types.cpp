#include "game/shared/value_types.hpp"

namespace game {

template <class T>
std::string AcValue<T>::ToString() const {
    // fmt's "{}" writes integers in full and floats in the shortest form that reads back exact.
    return fmt::format("{}", value_);
}

template class AcValue<std::int32_t>;
template class AcValue<float>;
template class AcValue<double>;

}  // namespace game
