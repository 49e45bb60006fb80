#pragma once
// A pooled object placed on the facade that needs nothing beyond the pool's own behaviour:
// the lit room behind an opened window, an air conditioner at a closed one.
#include "game/foundation/PoolObject.h"

namespace Level {

class Addition : public Pool::PoolObject {};

}  // namespace Level
