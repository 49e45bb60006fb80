#pragma once
// A coloured rectangle, optionally with rounded corners, a texture, a horizontal fill (a
// progress bar) or one of a few procedural icons drawn in its colour.
#include <cstdint>

#include "engine/ui/Graphic.h"

namespace Engine {

enum class ImageIcon : std::uint8_t {
  None,  // the rectangle itself
  SoundOn,
  SoundOff,
  VibrationOn,
  VibrationOff,
  MusicOn,
  MusicOff,
  Gear,
  Play,
  Pause,
  Close,
};

class Image : public Graphic {
 public:
  // Reference pixels; clamped to half the shorter side.
  float cornerRadius = 0.0f;
  // Share of the width shown, from the left (0..1).
  float fillAmount = 1.0f;
  // Instead of the rectangle: an icon fitted into the largest centred square.
  ImageIcon icon = ImageIcon::None;
  // A renderer texture spread over the rectangle (0: plain colour).
  TextureId texture = 0;

  void SetIcon(ImageIcon value) { icon = value; }

  void Build(UiBuildContext& context) const override;
  void ReadFields(Assets::FieldReader& fields);
};

}  // namespace Engine
