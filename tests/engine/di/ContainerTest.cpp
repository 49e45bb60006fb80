/*
 * Checks a dependency container that hands out one object per bound type, under that type and its
 * listed interfaces. Bound instances belong to the caller, while bound types are built on first
 * Resolve, given their dependencies through the constructor or Inject, and destroyed with the
 * container in reverse order of creation. Later tests let the container inject the components of a
 * Scene and run Initialize on what is bound. Order is observed through a shared Journal and object
 * counts through static counters, so tests reset these before they use them.
 */
#include "engine/di/Container.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace {

using Engine::Di::Container;
using Engine::Di::ResolveError;

// The list is created on first use and lives until the program ends, so entries from one test stay
// visible to the next until it is cleared.
std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

struct IClock {
  virtual ~IClock() = default;
  virtual int Now() const = 0;
};
struct IPauser {
  virtual ~IPauser() = default;
  virtual void Pause() = 0;
};
// Two bases, so the second one sits at an offset: resolving it must adjust the pointer.
struct Clock : IClock, IPauser {
  int Now() const override { return 42; }
  void Pause() override { paused = true; }
  bool paused = false;
};

TEST(ContainerTest, AnInstanceIsOneObjectUnderItsTypeAndEveryInterface) {
  Container container;
  Clock clock;
  Clock& bound = container.BindInstance<Clock, IClock, IPauser>(clock);
  // The same address comes back: the instance is bound by reference, not copied.
  EXPECT_EQ(&bound, &clock);
  EXPECT_EQ(&container.Resolve<Clock>(), &clock);
  EXPECT_EQ(&container.Resolve<IClock>(), static_cast<IClock*>(&clock));
  EXPECT_EQ(&container.Resolve<IPauser>(), static_cast<IPauser*>(&clock));
  // Calls through the second base and then reads the flag on the original object, which an
  // unadjusted pointer would not reach.
  container.Resolve<IPauser>().Pause();
  EXPECT_TRUE(clock.paused);
  EXPECT_EQ(container.Resolve<IClock>().Now(), 42);
}

struct Store {
  // Shared by all Store objects and kept between tests, so the test sets both counters to zero
  // first.
  static inline int created = 0;
  static inline int destroyed = 0;
  Store() { ++created; }
  ~Store() { ++destroyed; }
  // Called by the container after construction. The count reveals a second injection, and the
  // resolved clock shows that other bindings can be reached from here.
  void Inject(Container& container) {
    ++injected;
    clock = &container.Resolve<IClock>();
  }
  int injected = 0;
  IClock* clock = nullptr;
};
struct IStore {
  virtual ~IStore() = default;
};
struct StoreWithInterface : Store, IStore {};

// Takes the container in its constructor instead of Inject.
struct Service {
  // Resolving inside the constructor means the Store is complete before the Service is, so the
  // reference can be bound at once.
  explicit Service(Container& container) : store(container.Resolve<Store>()) {}
  Store& store;
};

TEST(ContainerTest, BoundTypesAreCreatedOnFirstResolveOnceAndInjected) {
  Store::created = Store::destroyed = 0;
  {
    // The inner scope ends the container's life before the destroyed counter is read.
    Container container;
    Clock clock;
    container.BindInstance<Clock, IClock>(clock);
    container.Bind<StoreWithInterface, Store, IStore>();
    container.Bind<Service>();
    // Bind only registers the type; nothing is constructed yet.
    EXPECT_EQ(Store::created, 0);

    // Service's constructor asks for Store, which is bound to StoreWithInterface, so this one call
    // creates both objects.
    Service& service = container.Resolve<Service>();
    EXPECT_EQ(Store::created, 1);
    // Resolving the concrete type returns the object Service already holds. The cast is needed
    // because the Store base and the full object are different pointer types.
    EXPECT_EQ(&service.store, static_cast<Store*>(&container.Resolve<StoreWithInterface>()));
    auto& created = container.Resolve<StoreWithInterface>();
    EXPECT_EQ(&container.Resolve<IStore>(), static_cast<IStore*>(&created));
    EXPECT_EQ(&container.Resolve<Service>(), &service);
    EXPECT_EQ(Store::created, 1);
    // Still one after the object was resolved under three types: injection belongs to creation,
    // not to each Resolve.
    EXPECT_EQ(service.store.injected, 1);
    EXPECT_EQ(service.store.clock, &clock);
  }
  EXPECT_EQ(Store::destroyed, 1);  // owned: destroyed with the container
}

struct Early {
  ~Early() { Journal().push_back("~Early"); }
};
struct Late {
  explicit Late(Container& container) : early(container.Resolve<Early>()) {}
  ~Late() { Journal().push_back("~Late"); }  // may still use `early` here
  Early& early;
};

TEST(ContainerTest, OwnedObjectsAreDestroyedNewestFirst) {
  Journal().clear();
  {
    Container container;
    container.Bind<Late>();  // bound first, but created after what it needs
    container.Bind<Early>();
    // Late's constructor resolves Early, so Early finishes first although it was bound second.
    // Creation runs Early, Late, and destruction therefore runs Late, Early.
    container.Resolve<Late>();
  }
  EXPECT_EQ(Journal(), (std::vector<std::string>{"~Late", "~Early"}));
}

struct GameSettings {
  int lives = 3;
};

TEST(ContainerTest, SettingsAreBoundOnlyWhenTheTypeIsNotBoundYet) {
  Container container;
  // The container keeps its own copy of the temporary and returns a reference to it, which stays
  // valid for the container's life.
  GameSettings& first = container.BindSettings(GameSettings{5});
  // Changing 5 to 6 makes the outcomes distinguishable: 6 means the stored object was kept, 9
  // would mean it was replaced, and 5 that it was reset.
  first.lives = 6;
  GameSettings& second = container.BindSettings(GameSettings{9});
  EXPECT_EQ(&second, &first);
  EXPECT_EQ(container.Resolve<GameSettings>().lives, 6);

  // An instance bound beforehand (a test's own settings) wins over the defaults too.
  Container other;
  GameSettings mine{1};
  // With no interfaces listed, the instance is bound under its own type only.
  other.BindInstance(mine);
  EXPECT_EQ(&other.BindSettings(GameSettings{3}), &mine);
}

struct Unbound {};

TEST(ContainerTest, ResolvingAnUnboundTypeThrowsAndNamesIt) {
  Container container;
  Engine::LogCapture log;
  // TryResolve answers null for a missing binding, where Resolve throws.
  EXPECT_EQ(container.TryResolve<Unbound>(), nullptr);
  try {
    container.Resolve<Unbound>();
    // Reached only if Resolve returns, which has to fail the test.
    FAIL() << "no error";
  } catch (const ResolveError& error) {
    EXPECT_NE(std::string(error.what()).find("Unbound"), std::string::npos) << error.what();
  }
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Unbound"));
}

struct CycleB;
struct CycleA {
  explicit CycleA(Container& container);
};
struct CycleB {
  explicit CycleB(Container& container) { container.Resolve<CycleA>(); }
};
// Defined down here because it resolves CycleB, which is complete only from this point on.
CycleA::CycleA(Container& container) { container.Resolve<CycleB>(); }

TEST(ContainerTest, ADependencyCycleIsAnErrorNotAStackOverflow) {
  Container container;
  container.Bind<CycleA>();
  container.Bind<CycleB>();
  Engine::LogCapture log;
  // A's constructor asks for B, whose constructor asks for A while A is still under construction.
  // The container has to notice that second request and throw.
  EXPECT_THROW(container.Resolve<CycleA>(), ResolveError);
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "cycle"));
}

// --- injection into scenes -----------------------------------------------------------------
struct Probe : Engine::Component {
  void Inject(Container& container) override {
    ++injected;
    clock = &container.Resolve<IClock>();
  }
  // Keeps what Awake saw. It would be null if the component woke before it was injected.
  void Awake() override { clockAtAwake = clock; }
  int injected = 0;
  IClock* clock = nullptr;
  IClock* clockAtAwake = nullptr;
};

TEST(ContainerTest, InjectSceneReachesEveryComponentOnceInactiveOnesIncluded) {
  Container container;
  Clock clock;
  container.BindInstance<Clock, IClock>(clock);
  Engine::Scene scene;
  Engine::Node& root = scene.CreateNode("Root");
  Engine::Node& hidden = scene.CreateNode("Hidden", &root);
  // The three probes cover an active node, a node below an inactive parent and one below the
  // staging root.
  hidden.SetActive(false);
  Probe& onRoot = root.AddComponent<Probe>();
  Probe& onHidden = scene.CreateNode("Child", &hidden).AddComponent<Probe>();
  Probe& staged = scene.CreateNode("Staged", &scene.StagingRoot()).AddComponent<Probe>();

  container.InjectScene(scene);
  // The second pass must skip components that were already injected, so the counts stay at one.
  container.InjectScene(scene);
  for (Probe* probe : {&onRoot, &onHidden, &staged}) {
    EXPECT_EQ(probe->injected, 1);
    EXPECT_EQ(probe->clock, &clock);
  }

  // From now on components are injected as they are attached, before Awake, and a later
  // InjectScene does not inject them again.
  scene.SetInjector(&container);
  Probe& later = scene.CreateNode("Later").AddComponent<Probe>();
  EXPECT_EQ(later.injected, 1);
  EXPECT_EQ(later.clockAtAwake, &clock);
  container.InjectScene(scene);
  EXPECT_EQ(later.injected, 1);
  EXPECT_EQ(onRoot.injected, 1);
}

// --- initialization ------------------------------------------------------------------------
template <int N>
struct Step {
  void Initialize() { Journal().push_back("Step" + std::to_string(N)); }
};
struct StatesManager {
  void Initialize() { Journal().push_back("StatesManager"); }
};
struct LazyInit {
  static inline int created = 0;
  LazyInit() { ++created; }
  void Initialize() { Journal().push_back("Lazy"); }
};
// Has no Initialize method; InitializeAll has to pass over it without an error.
struct NoInitialize {};
struct InitSettings {
  void Initialize() { Journal().push_back("Settings"); }
};

TEST(ContainerTest, InitializeAllRunsInBindingOrderWithTheChosenTypeLastAndOnce) {
  Journal().clear();
  LazyInit::created = 0;
  Container container;
  StatesManager manager;
  Step<1> one;
  NoInitialize none;
  container.BindInstance(manager);  // bound first, initialized last
  container.BindInstance(one);
  container.Bind<LazyInit>();
  container.BindInstance(none);
  container.BindSettings(InitSettings{});
  container.Bind<Step<2>>();

  // Walks the bindings in order and holds StatesManager back to the end. LazyInit and Step<2> have
  // not been resolved yet, so this call also creates them.
  container.InitializeAll<StatesManager>();
  EXPECT_EQ(Journal(), (std::vector<std::string>{"Step1", "Lazy", "Settings", "Step2", "StatesManager"}));
  EXPECT_EQ(LazyInit::created, 1);

  // Everything has been initialized already, so the journal keeps its five entries.
  container.InitializeAll<StatesManager>();
  EXPECT_EQ(Journal().size(), 5u);

  Container empty;
  // The type chosen to go last must be bound; an empty container throws.
  EXPECT_THROW(empty.InitializeAll<StatesManager>(), ResolveError);
}

}  // namespace
