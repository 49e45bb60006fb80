/*
 * Fills the UI components from authored data and registers their types by name. Each ReadFields
 * hands its members to the FieldReader, which reports whether a field was read, and then checks
 * the values that have a limited range, reporting a bad one through Fail under the field's own
 * name. Image and Text share one helper for the fields they have as graphics. The checks look at
 * the member itself, so a default left in place has to pass them too.
 */
#include "engine/ui/UiComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/StringTable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEnumNames.h"

namespace Engine {

namespace {
void ReadGraphicFields(Graphic& graphic, Assets::FieldReader& fields) {
  fields.Read("color", graphic.color);
  fields.Read("raycastTarget", graphic.raycastTarget);
}
}  // namespace

void Canvas::ReadFields(Assets::FieldReader& fields) {
  fields.Read("referenceResolution", referenceResolution);
  if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f)
    fields.Fail("referenceResolution", "expected a width and height above 0");
  fields.Read("sortOrder", sortOrder);
}

void RectTransform::ReadFields(Assets::FieldReader& fields) {
  fields.Read("anchorMin", anchorMin);
  fields.Read("anchorMax", anchorMax);
  fields.Read("pivot", pivot);
  fields.Read("sizeDelta", sizeDelta);
  // Read into a local first, because the value belongs in the node's position and not in a member.
  // Without the field, the node and the layout state stay as they are.
  glm::vec2 anchored(0.0f);
  if (fields.Read("anchoredPosition", anchored)) {
    // The parent may not be attached yet: keep the value relative to "no offset", which the
    // first layout turns into the real position.
    _appliedOffset = glm::vec2(0.0f);
    _layoutParent = nullptr;
    // Only x and y are authored here; the node's z is carried over.
    const glm::vec3& local = GetNode().LocalPosition();
    GetNode().SetLocalPosition({anchored.x, anchored.y, local.z});
  }
}

void Image::ReadFields(Assets::FieldReader& fields) {
  ReadGraphicFields(*this, fields);
  fields.Read("cornerRadius", cornerRadius);
  fields.Read("fillAmount", fillAmount);
  if (fillAmount < 0.0f || fillAmount > 1.0f) fields.Fail("fillAmount", "expected a number from 0 to 1");
  fields.Read("icon", icon);
}

void Text::ReadFields(Assets::FieldReader& fields) {
  ReadGraphicFields(*this, fields);
  fields.Read("text", text);
  std::string key;
  if (fields.Read("key", key)) {
    // Both fields would set what is drawn: "text" directly, and the key by filling it in from the
    // string table.
    if (fields.Has("text")) fields.Fail("key", "expected either \"key\" or \"text\", not both");
    const StringTable& strings = StringTable::Global();
    if (!StringTable::IsValidKey(key))
      fields.Fail("key", "a key is lowercase words joined by dots (menu.hold_to_play)");
    // A missing key is reported only when the reference table is present; without it, no key could
    // be found and every keyed text would fail.
    if (strings.Has(StringTable::kReference) && !strings.HasKey(key))
      fields.Fail("key",
                  "no text \"" + key + "\" in strings/" + std::string(StringTable::kReference) + ".json");
    SetKey(key);
  }
  fields.Read("fontSize", fontSize);
  if (fontSize <= 0.0f) fields.Fail("fontSize", "expected a size above 0");
  fields.Read("alignX", alignX);
  fields.Read("alignY", alignY);
  fields.Read("wrap", wrap);
  fields.Read("maxLines", maxLines);
  if (maxLines < 0) fields.Fail("maxLines", "expected 0 (any) or more");
  fields.Read("minScale", minScale);
  // Written as a negated range so that NaN, for which both comparisons are false, is rejected too.
  if (!(minScale > 0.0f && minScale <= 1.0f))
    fields.Fail("minScale", "expected a fraction above 0, at most 1");
  fields.Read("shadowColor", shadowColor);
  fields.Read("shadowOffset", shadowOffset);
}

void Button::ReadFields(Assets::FieldReader& fields) {
  fields.Read("interactable", interactable);
  fields.Read("pressedTint", pressedTint);
  fields.Read("targetGraphic", targetGraphic);
}

void RegisterUiComponents(Assets::ComponentRegistry& registry) {
  registry.Register<Canvas>("Canvas");
  registry.Register<RectTransform>("RectTransform");
  registry.Register<Image>("Image");
  registry.Register<Text>("Text");
  registry.Register<Button>("Button");
}

}  // namespace Engine
