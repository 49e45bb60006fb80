/*
 * Lists the text spellings of three animation enums as constexpr tables of name and value pairs,
 * one EnumNames specialisation per enum. There are no functions here; a table is picked by its
 * enum type at compile time.
 */
#pragma once
// Authored names of the animation enums (see engine/assets/EnumNames.h).
#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimatorController.h"
#include "engine/assets/EnumNames.h"

template <>
struct Engine::Assets::EnumNames<Engine::AnimatorParameterType> {
  static constexpr EnumName<AnimatorParameterType> kTable[] = {{"float", AnimatorParameterType::Float},
                                                               {"int", AnimatorParameterType::Int},
                                                               {"bool", AnimatorParameterType::Bool},
                                                               {"trigger", AnimatorParameterType::Trigger}};
};

// "true" / "false" read better on bools; they mean "if" / "ifNot".
template <>
struct Engine::Assets::EnumNames<Engine::ConditionMode> {
  // Going from value to name is ambiguous: ConditionMode::If stands in the rows "if" and "true",
  // IfNot in "ifNot" and "false". Going from name to value stays unique as long as a new alias
  // uses a text that is not yet in the table.
  static constexpr EnumName<ConditionMode> kTable[] = {
      {"if", ConditionMode::If},         {"ifNot", ConditionMode::IfNot},      {"true", ConditionMode::If},
      {"false", ConditionMode::IfNot},   {"greater", ConditionMode::Greater},  {"less", ConditionMode::Less},
      {"equals", ConditionMode::Equals}, {"notEqual", ConditionMode::NotEqual}};
};

template <>
struct Engine::Assets::EnumNames<Engine::CurveInterpolation> {
  static constexpr EnumName<CurveInterpolation> kTable[] = {{"linear", CurveInterpolation::Linear},
                                                            {"smooth", CurveInterpolation::Smooth},
                                                            {"step", CurveInterpolation::Step}};
};
