// What the window settles in the environment before SDL's video starts: X11's input method
// gets an empty compose table (the game takes no text), unless the user named one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/render/Window.h"

namespace {

// Keeps a variable's value across a test and puts it back afterwards.
class SavedVariable {
 public:
  explicit SavedVariable(const char* name) : _name(name) {
    if (const char* value = std::getenv(name)) _value = value;
  }
  ~SavedVariable() {
    if (_value)
      ::setenv(_name, _value->c_str(), 1);
    else
      ::unsetenv(_name);
  }

 private:
  const char* _name;
  std::optional<std::string> _value;
};

}  // namespace

TEST(WindowEnvironmentTest, TheComposeTableIsEmptyUnlessTheUserNamedOne) {
  struct Case {
    const char* name;
    const char* before;  // null: unset
    const char* after;
  };
  const Case cases[] = {
      {"unset", nullptr, "/dev/null"},
      {"the user's table", "/home/someone/.XCompose", "/home/someone/.XCompose"},
  };
  SavedVariable saved("XCOMPOSEFILE");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.before)
      ::setenv("XCOMPOSEFILE", c.before, 1);
    else
      ::unsetenv("XCOMPOSEFILE");
    Engine::Window::PrepareEnvironment();
    const char* value = std::getenv("XCOMPOSEFILE");
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, c.after);
  }
}
