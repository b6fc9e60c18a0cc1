#pragma once

// The border of the C interface: every exported function runs its body through
// guard(), so that no exception crosses `extern "C"`. A caught exception's text
// becomes the process-wide last error message and the function returns the
// failure value of its result type. A successful call leaves the message alone:
// callers reset it themselves before a call whose failure they want to see.

#include <climits>
#include <cstddef>
#include <cstdint>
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

// Copies a file name argument into a library string. A null pointer fails
// with InvalidParameterError "No file name given: <parameter> is a null
// pointer", naming the parameter as the C header does.
std::string file_name_arg(const char* path, const char* parameter);

// Throws std::out_of_range with the text of the standard library's checked
// vector access, as the accessors that read library vectors report it.
[[noreturn]] void throw_out_of_range(std::size_t index, std::size_t size);

// A heap copy of `text` (made with strdup) for the caller to free.
char* heap_text(const std::string& text);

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

// Failure value of the 32-bit hashes of types and model objects.
inline constexpr unsigned int kHashFailure = UINT_MAX;

// The hash of a handle's object: the low 32 bits of the object's address, so
// that handles of one object hash alike.
inline unsigned int address_hash(const void* object) {
  return static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(object));
}

}  // namespace dravo::api
