/*
 * Fills both corners of a vector range from authored fields.
 */
#include "game/foundation/Vector3Bounds.h"

#include "engine/assets/FieldReader.h"

namespace Others {

void Vector3Bounds::ReadFields(Engine::Assets::FieldReader& fields) {
  fields.Read("min", min);
  fields.Read("max", max);
}

}  // namespace Others
