#pragma once
// The loader of a plain record asset (settings, tuning): a JSON object read field by field
// through the record's own `void ReadFields(FieldReader&)`. Keys the record does not read
// are errors, as they are for components, so a misspelt setting is reported, not ignored.
#include <memory>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/FieldReader.h"
#include "engine/assets/JsonPath.h"

namespace Engine::Assets {

template <typename T>
void RegisterRecordLoader(AssetDatabase& database) {
  database.RegisterLoader<T>([](const nlohmann::json& json, LoadContext& context) {
    const JsonPath root;
    FieldReader fields(json, context, root);
    auto record = std::make_shared<T>();
    record->ReadFields(fields);
    fields.CheckUnknownKeys();
    return record;
  });
}

}  // namespace Engine::Assets
