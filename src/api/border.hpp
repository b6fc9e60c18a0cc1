#pragma once

// The border of the C interface: every exported function runs its body through
// guard(), so that no exception crosses `extern "C"`. A caught exception's text
// becomes the process-wide last error message and the function returns the
// failure value of its result type. A successful call leaves the message alone:
// callers reset it themselves before a call whose failure they want to see.

#include <exception>
#include <string>
#include <utility>

namespace dravo::api {

// Text stored for an exception that is not a std::exception.
inline constexpr const char* kUnknownErrorText = "Unknown exception caught at the C interface";

// Replaces the last error message with a heap copy of `text`.
void set_last_error_message(const char* text) noexcept;

// Copies a text argument into a library string. A null pointer fails the way
// the standard library reports it, with the same text on every platform.
std::string text_arg(const char* text);

template <typename Result, typename Body>
Result guard(Result failure, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (const std::exception& error) {
    set_last_error_message(error.what());
  } catch (...) {
    set_last_error_message(kUnknownErrorText);
  }
  return failure;
}

// Failure value of int results (statuses, counts, predicates).
inline constexpr int kFailure = -1;

}  // namespace dravo::api
