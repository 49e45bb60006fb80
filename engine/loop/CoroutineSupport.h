#pragma once
// The standard coroutine library, under its C++20 names in every build. The browser
// build's libc++ (Emscripten 3.1.6) still ships it only as the Coroutines TS header; clang
// looks the library types up in `std` first, so naming them there makes both compile the
// same code.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::noop_coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
