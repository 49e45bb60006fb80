/*
 * Lists the authored strings of six enums, one EnumNames specialization for each. The tables are
 * compile-time data, and a source file that reads one of these enums needs this header before that
 * read is instantiated. A new enumerator needs a row here before it can be written in JSON.
 */
#pragma once
// Authored names of the render enums, so FieldReader can read them from JSON.
#include "engine/assets/EnumNames.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"

template <>
struct Engine::Assets::EnumNames<Engine::BlendMode> {
  // The short name works at global scope because lookup inside the struct goes through
  // Engine::Assets and then Engine.
  static constexpr EnumName<BlendMode> kTable[] = {{"opaque", BlendMode::Opaque},
                                                   {"transparent", BlendMode::Transparent},
                                                   {"additive", BlendMode::Additive}};
};
template <>
struct Engine::Assets::EnumNames<Engine::FogMode> {
  // ParseFogMode in RenderSettings.cpp compares against the same three strings, so a change to one
  // belongs in both.
  static constexpr EnumName<FogMode> kTable[] = {
      {"none", FogMode::None}, {"linear", FogMode::Linear}, {"exponential", FogMode::Exponential}};
};
template <>
struct Engine::Assets::EnumNames<Engine::LineMode> {
  static constexpr EnumName<LineMode> kTable[] = {{"tube", LineMode::Tube}, {"ribbon", LineMode::Ribbon}};
};
template <>
struct Engine::Assets::EnumNames<Engine::SimulationSpace> {
  static constexpr EnumName<SimulationSpace> kTable[] = {{"local", SimulationSpace::Local},
                                                         {"world", SimulationSpace::World}};
};
template <>
struct Engine::Assets::EnumNames<Engine::EmitterShape> {
  static constexpr EnumName<EmitterShape> kTable[] = {
      {"point", EmitterShape::Point}, {"sphere", EmitterShape::Sphere}, {"cone", EmitterShape::Cone}};
};
template <>
struct Engine::Assets::EnumNames<Engine::ParticleRenderMode> {
  static constexpr EnumName<ParticleRenderMode> kTable[] = {{"billboard", ParticleRenderMode::Billboard},
                                                            {"mesh", ParticleRenderMode::Mesh}};
};
