/*
 * Sets up a small physics scene, steps it and records what its contacts report. A test builds
 * nodes through World, adds a Rigidbody with Body where one is needed and a recorder with Record,
 * then calls Step and reads the counters. Nodes without a body, such as walls and the ground,
 * serve as fixed obstacles. The builders, the loop and the physics system work on the same scene,
 * so whatever a builder adds takes part in the next Step.
 */
#pragma once
// Small scene builders and a contact recorder shared by the physics tests.
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/loop/FrameLoop.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace PhysicsTest {

// Counts every contact callback its node receives, and keeps the last collision.
struct ContactRecorder : Engine::Component {
  // The counts run for the recorder's whole life, so a contact that ends and starts again reads 2
  // enters.
  int triggerEnter = 0, triggerStay = 0, triggerExit = 0;
  int collisionEnter = 0, collisionStay = 0, collisionExit = 0;
  Engine::Collider* lastTriggerOther = nullptr;
  Engine::Collision lastCollision;
  // Stay and exit overwrite lastCollision, so the data of the latest enter is kept apart here.
  Engine::Collision enterCollision;
  std::string lastOtherTag;
  // Optional and not owned. Recorders that share one vector give a single order across nodes, and
  // the vector must outlive them.
  std::vector<std::string>* journal = nullptr;  // "<node>:<event>" in delivery order

  // Without a journal no string is built, which matters to the test that counts allocations.
  void Note(const char* what) {
    if (journal) journal->push_back(GetNode().Name() + ":" + what);
  }
  void OnTriggerEnter(Engine::Collider& other) override {
    ++triggerEnter;
    lastTriggerOther = &other;
    Note("TriggerEnter");
  }
  void OnTriggerStay(Engine::Collider& other) override {
    ++triggerStay;
    lastTriggerOther = &other;
  }
  void OnTriggerExit(Engine::Collider& other) override {
    ++triggerExit;
    lastTriggerOther = &other;
    Note("TriggerExit");
  }
  void OnCollisionEnter(const Engine::Collision& c) override {
    ++collisionEnter;
    lastCollision = c;
    enterCollision = c;
    lastOtherTag = c.GetNode().Tag();
    Note("CollisionEnter");
  }
  void OnCollisionStay(const Engine::Collision& c) override {
    ++collisionStay;
    lastCollision = c;
  }
  void OnCollisionExit(const Engine::Collision& c) override {
    ++collisionExit;
    lastCollision = c;
    Note("CollisionExit");
  }
};

// A scene, a loop stepping one fixed step per frame, and builders.
struct World {
  // Members are initialised in declaration order: the loop and the physics reference both need the
  // scene to exist first.
  Engine::Scene scene;
  Engine::FrameLoop loop{scene};
  Engine::PhysicsWorld& physics = scene.GetOrAddSystem<Engine::PhysicsWorld>();

  // One frame of exactly one fixed step.
  void Step(int frames = 1) { loop.Run(frames, Engine::Time::FixedDelta()); }

  Engine::Node& Box(const std::string& name, const glm::vec3& position, const glm::vec3& size,
                    bool trigger = false, Engine::Node* parent = nullptr) {
    Engine::Node& node = scene.CreateNode(name, parent);
    node.SetPosition(position);
    auto& box = node.AddComponent<Engine::BoxCollider>();
    box.SetSize(size);
    box.SetTrigger(trigger);
    return node;
  }
  Engine::Node& Sphere(const std::string& name, const glm::vec3& position, float radius,
                       bool trigger = false) {
    Engine::Node& node = scene.CreateNode(name);
    node.SetPosition(position);
    auto& sphere = node.AddComponent<Engine::SphereCollider>();
    sphere.SetRadius(radius);
    sphere.SetTrigger(trigger);
    return node;
  }
  Engine::Node& Capsule(const std::string& name, const glm::vec3& position, float radius, float height) {
    Engine::Node& node = scene.CreateNode(name);
    node.SetPosition(position);
    auto& capsule = node.AddComponent<Engine::CapsuleCollider>();
    capsule.SetRadius(radius);
    capsule.SetHeight(height);
    return node;
  }
  // Uses nothing but the node, so the same helper serves whichever World the node came from.
  static Engine::Rigidbody& Body(Engine::Node& node, bool kinematic, float mass = 1.0f) {
    auto& body = node.AddComponent<Engine::Rigidbody>();
    body.SetMass(mass);
    body.SetKinematic(kinematic);
    return body;
  }
  static ContactRecorder& Record(Engine::Node& node) { return node.AddComponent<ContactRecorder>(); }
};

}  // namespace PhysicsTest
