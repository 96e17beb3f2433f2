#include "game/shared/value_types.hpp"
