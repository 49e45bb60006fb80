/*
 * Maps UI enum values to the strings used for them in authored data, by specializing EnumNames
 * with one constexpr table per enum. Code that reads such an enum must include these
 * specializations before it first uses EnumNames for that type.
 */
#pragma once
// Authored names of the UI's enums ("icon": "SoundOn", "alignX": "Left").
#include "engine/assets/EnumNames.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

// A new icon needs a row here to have an authored name.
template <>
struct Engine::Assets::EnumNames<Engine::ImageIcon> {
  static constexpr Engine::Assets::EnumName<Engine::ImageIcon> kTable[] = {
      {"None", Engine::ImageIcon::None},
      {"SoundOn", Engine::ImageIcon::SoundOn},
      {"SoundOff", Engine::ImageIcon::SoundOff},
      {"VibrationOn", Engine::ImageIcon::VibrationOn},
      {"VibrationOff", Engine::ImageIcon::VibrationOff},
      {"MusicOn", Engine::ImageIcon::MusicOn},
      {"MusicOff", Engine::ImageIcon::MusicOff},
      {"Gear", Engine::ImageIcon::Gear},
      {"Play", Engine::ImageIcon::Play},
      {"Pause", Engine::ImageIcon::Pause},
      {"Close", Engine::ImageIcon::Close}};
};

// Values are paired by name, so row order need not follow the enum.
template <>
struct Engine::Assets::EnumNames<Engine::TextAlignX> {
  static constexpr Engine::Assets::EnumName<Engine::TextAlignX> kTable[] = {
      {"Left", Engine::TextAlignX::Left},
      {"Center", Engine::TextAlignX::Center},
      {"Right", Engine::TextAlignX::Right}};
};

// The array's length comes from its rows.
template <>
struct Engine::Assets::EnumNames<Engine::TextAlignY> {
  static constexpr Engine::Assets::EnumName<Engine::TextAlignY> kTable[] = {
      {"Top", Engine::TextAlignY::Top},
      {"Middle", Engine::TextAlignY::Middle},
      {"Bottom", Engine::TextAlignY::Bottom}};
};
