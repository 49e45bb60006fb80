#pragma once
// Registers the UI's components under their authored names: "Canvas", "RectTransform",
// "Image", "Text", "Button".
//
// Authored fields (all optional):
//   Canvas         referenceResolution [w, h], sortOrder
//   RectTransform  anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition ([x, y])
//   Image          color, raycastTarget, cornerRadius, fillAmount, icon (ImageIcon name)
//   Text           color, raycastTarget, text, fontSize, alignX (Left|Center|Right),
//                  alignY (Top|Middle|Bottom)
//   Button         interactable, pressedTint, targetGraphic ("@Path:Image")
namespace Engine::Assets {
class ComponentRegistry;
}

namespace Engine {

void RegisterUiComponents(Assets::ComponentRegistry& registry);

}  // namespace Engine
