/*
 * Keeps the C interface's one last error message and the helpers that copy arguments in and
 * results out. Setting and resetting both free the old copy first. dravo_get_last_error_message
 * lends the stored pointer, which stays valid only until the next set or reset.
 */
#include "api/border.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "core/errors.hpp"
#include "dravo/api/dravo.h"

namespace {

// Null when no message is set; otherwise a strdup copy owned by this file.
char* last_error_message = nullptr;

}  // namespace

namespace dravo::api {

void set_last_error_message(const char* text) noexcept {
  std::free(last_error_message);
  // If strdup fails, the message becomes null, as if none were set.
  last_error_message = text != nullptr ? strdup(text) : nullptr;
}

std::string text_arg(const char* text) {
  if (text == nullptr) throw std::logic_error("basic_string::_M_construct null not valid");
  return std::string(text);
}

std::string file_name_arg(const char* path, const char* parameter) {
  if (path == nullptr) {
    throw InvalidParameterError("No file name given: ") << parameter << " is a null pointer";
  }
  return std::string(path);
}

void throw_out_of_range(std::size_t index, std::size_t size) {
  char text[128];
  // The worst case is 67 fixed characters plus two 20-digit values of a 64-bit size_t, 107 in all,
  // which fits the 128-byte buffer.
  std::snprintf(text, sizeof text,
                "vector::_M_range_check: __n (which is %zu) >= this->size() (which is %zu)", index,
                size);
  throw std::out_of_range(text);
}

char* heap_text(const std::string& text) {
  char* copy = strdup(text.c_str());
  // Throwing turns a failed copy into a recorded error message rather than a silent null result.
  if (copy == nullptr) throw std::bad_alloc();
  return copy;
}

}  // namespace dravo::api

extern "C" {

const char* dravo_get_last_error_message(void) {
  return last_error_message;
}

void dravo_reset_error_message(void) {
  std::free(last_error_message);
  last_error_message = nullptr;
}

}  // extern "C"
