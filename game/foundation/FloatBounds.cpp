/*
 * Fills both ends of a float range from authored fields.
 */
#include "game/foundation/FloatBounds.h"

#include "engine/assets/FieldReader.h"

namespace Others {

void FloatBounds::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Read("min", min);
  fields.Read("max", max);
}

}  // namespace Others
