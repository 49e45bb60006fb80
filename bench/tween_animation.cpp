// Frame cost of the tween pass and the animation pass: 200 animators playing 10-state
// controllers (cross-fades, clip events, poses of two children, a behaviour per state) and
// 500 running tweens (one-axis moves, rotations, sequences with callbacks).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/core/Scene.h"
#include "engine/tween/TweenManager.h"

namespace {

using namespace Engine;

// Times frames of animators and tweens, together and apart. A world builds one ring of ten states,
// shared by its animators, then fills the scene with looping tweens; each frame advances the
// tweens first and the animators after them. State behaviours, clip events and tween callbacks add
// to counters inside the world through raw pointers, so the world must stay in place while its
// scene runs.
struct Counting : StateMachineBehaviour {
  int* updates;
  explicit Counting(int* u) : updates(u) {}
  void OnStateUpdate(Animator&, const AnimatorStateInfo&, int) override { ++*updates; }
};

std::shared_ptr<AnimatorController> TenStates(int* updates) {
  auto controller = std::make_shared<AnimatorController>();
  controller->AddTrigger("Skip");
  controller->AddFloat("Speed", 1.0f);
  for (int i = 0; i < 10; ++i) {
    auto clip = std::make_shared<AnimationClip>();
    clip->length = 0.4f + 0.05f * static_cast<float>(i);
    clip->loop = i % 2 == 0;
    clip->AddCurve("Body", CurveProperty::LocalPosition,
                   {{0.0f, glm::vec3(0.0f)}, {0.2f, glm::vec3(0.0f, 1.0f, 0.0f)}, {0.4f, glm::vec3(0.0f)}});
    clip->AddCurve("Body/Arm", CurveProperty::LocalRotation,
                   {{0.0f, glm::vec3(0.0f)}, {0.4f, glm::vec3(0.0f, 40.0f, 0.0f)}})
        .interpolation = CurveInterpolation::Smooth;
    clip->AddEvent(0.5f, "Step");
    controller->AddState("S" + std::to_string(i), clip).AddBehaviour<Counting>("Counting", updates);
  }
  // A second pass, because S0 already names S1 and S5 as targets. The modulo closes the ring: S7
  // goes on to S8 or, on Skip, jumps to S2, and S9 returns to S0.
  for (int i = 0; i < 10; ++i) {
    controller->AddTransition("S" + std::to_string(i), "S" + std::to_string((i + 1) % 10))
        .AtExitTime(0.9f)
        .Over(0.1f);
    controller->AddTransition("S" + std::to_string(i), "S" + std::to_string((i + 5) % 10)).When("Skip");
  }
  controller->Finalize();
  return controller;
}

struct World {
  Scene scene;
  // Refers to a system obtained from the scene, so scene has to be declared first.
  TweenManager& tweens = scene.GetOrAddSystem<TweenManager>();
  AnimationSystem& animation = scene.GetOrAddSystem<AnimationSystem>();
  std::vector<Animator*> animators;
  int updates = 0, events = 0, callbacks = 0;

  World(int animatorCount, int tweenCount) {
    auto controller = TenStates(&updates);
    for (int i = 0; i < animatorCount; ++i) {
      Node& root = scene.CreateNode("Character");
      Node& body = scene.CreateNode("Body", &root);
      scene.CreateNode("Arm", &body);
      Animator& animator = root.AddComponent<Animator>(controller);
      animator.AddEventHandler("Step", [this] { ++events; });
      // Offsets run from 0 to 49 * 0.013 = 0.637, so with 200 animators four share each one.
      animator.Evaluate(0.013f * static_cast<float>(i % 50));  // spread them over the ring
      animators.push_back(&animator);
    }
    // 500 tweens: 200 endless one-axis yoyos, 150 rotations, 50 sequences of three (150 tweens).
    int made = 0;
    // Three nodes in a row add 3 + 1 + 1 = 5 to made, so a count of 500 takes 300 nodes: 100
    // sequences, 100 moves and 100 rotations. A sequence that would overshoot the count gives way
    // to a single rotation, so made ends exactly on tweenCount.
    for (int i = 0; made < tweenCount; ++i) {
      Node& node = scene.CreateNode("Tweened");
      if (i % 3 == 0 && made + 3 <= tweenCount) {
        tweens.CreateSequence()
            .Append(tweens.LocalMoveZ(node, 1.0f, 0.4f))
            .Join(tweens.LocalScale(node, glm::vec3(1.5f), 0.3f))
            .AppendCallback([this] { ++callbacks; })
            .Append(tweens.LocalMoveZ(node, 0.0f, 0.4f).SetEase(Ease::InOutSine))
            .SetLoops(-1, LoopType::Yoyo);
        made += 3;
      } else if (i % 3 == 1) {
        tweens.MoveY(node, 5.0f, 0.7f).SetLoops(-1, LoopType::Yoyo).SetEase(Ease::OutBack);
        ++made;
      } else {
        tweens.LocalRotate(node, {0.0f, 90.0f, 0.0f}, 1.3f).SetLoops(-1, LoopType::Yoyo);
        ++made;
      }
    }
  }

  void Frame(int frame) {
    // Every seventh frame one animator gets the trigger, before the animation pass of that same
    // frame. With 200 animators frame 203 picks number 3, and as 7 and 200 share no factor, each
    // gets its turn. The empty check also prevents a modulo by zero.
    if (!animators.empty() && frame % 7 == 0) animators[frame % animators.size()]->SetTrigger("Skip");
    tweens.Advance(1 / 60.0f, 1 / 60.0f);
    animation.Evaluate(1 / 60.0f, 1 / 60.0f);
  }
};

void Run(benchmark::State& state, int animators, int tweens) {
  World world(animators, tweens);
  int frame = 0;
  // Ten untimed frames come first, and the timed loop carries on from frame 10.
  for (int i = 0; i < 10; ++i) world.Frame(frame++);
  for (auto _ : state) world.Frame(frame++);
  state.counters["behaviourUpdates/frame"] =
      benchmark::Counter(static_cast<double>(world.updates), benchmark::Counter::kAvgIterations);
  state.SetLabel(std::to_string(animators) + " animators, " + std::to_string(tweens) + " tweens");
}

void BM_AnimatorsAndTweens(benchmark::State& state) { Run(state, 200, 500); }
void BM_AnimatorsOnly(benchmark::State& state) { Run(state, 200, 0); }
void BM_TweensOnly(benchmark::State& state) { Run(state, 0, 500); }

}  // namespace

BENCHMARK(BM_AnimatorsAndTweens)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnimatorsOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TweensOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
