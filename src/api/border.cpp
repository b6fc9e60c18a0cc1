#include "api/border.hpp"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "dravo/api/dravo.h"

namespace {

// Null when no message is set; otherwise a strdup copy owned by this file.
char* last_error_message = nullptr;

}  // namespace

namespace dravo::api {

void set_last_error_message(const char* text) noexcept {
  std::free(last_error_message);
  last_error_message = text != nullptr ? strdup(text) : nullptr;
}

std::string text_arg(const char* text) {
  if (text == nullptr) throw std::logic_error("basic_string::_M_construct null not valid");
  return std::string(text);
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
