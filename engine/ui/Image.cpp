/*
 * Turns an image into one convex polygon or an icon. The shape is built in local units, cut to the
 * fill amount, then mapped to screen pixels and handed to the painter. Empty rectangles and fully
 * transparent colours add nothing.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiIcons.h"
#include "engine/ui/UiPainter.h"

namespace Engine {

void Image::Build(UiBuildContext& context) const {
  const RectTransform* rect = Rect();
  if (!rect) return;
  const UiRect local = rect->LocalRect();
  const glm::vec2 size = local.Size();
  if (size.x <= 0.0f || size.y <= 0.0f) return;
  const detail::Affine2D toScreen = detail::LocalToScreen(GetNode());
  const std::uint32_t packed = detail::PackColor(DrawColor());
  if ((packed >> 24) == 0) return;  // fully transparent: nothing to see

  if (icon != ImageIcon::None) {
    const float half = std::min(size.x, size.y) * 0.5f;
    // Maps icon coordinates from -1 to 1 onto the centred square; fillAmount and texture play no
    // part here.
    const detail::Affine2D unitToLocal{local.Center(), {half, 0.0f}, {0.0f, half}};
    detail::BuildIcon(context.painter, unitToLocal.Then(toScreen), icon, packed);
    return;
  }

  const float fill = std::clamp(fillAmount, 0.0f, 1.0f);
  if (fill <= 0.0f) return;
  const float pixelsPerUnit =
      std::sqrt(toScreen.axisX.x * toScreen.axisX.x + toScreen.axisX.y * toScreen.axisX.y);
  // Corners get finer with their size on screen: radius 10 at 2 pixels per unit gives ceil(20 / 3)
  // = 7 segments.
  const int segments = std::clamp(static_cast<int>(std::ceil(cornerRadius * pixelsPerUnit / 3.0f)), 2, 12);
  glm::vec2 outline[detail::kMaxPolygonPoints];
  int count = detail::RoundedRectOutline(local.min, local.max, cornerRadius, segments, outline);
  glm::vec2 clipped[detail::kMaxPolygonPoints];
  const glm::vec2* shape = outline;
  if (fill < 1.0f) {
    count = detail::ClipConvexToMaxX(outline, count, local.min.x + size.x * fill, clipped);
    shape = clipped;
  }
  glm::vec2 pixels[detail::kMaxPolygonPoints];
  glm::vec2 uvs[detail::kMaxPolygonPoints];
  for (int i = 0; i < count; ++i) {
    pixels[i] = toScreen.Apply(shape[i]);
    // Measured against the full rectangle, so a partial fill crops the texture instead of
    // squeezing it.
    uvs[i] = (shape[i] - local.min) / size;
  }
  context.painter.SetTexture(texture);
  context.painter.ConvexPolygon(pixels, uvs, count, packed);
  // Later shapes from the same painter must not inherit this texture.
  context.painter.SetTexture(0);
}

}  // namespace Engine
