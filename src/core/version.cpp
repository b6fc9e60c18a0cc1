/*
 * Returns the library's version text, held in static storage.
 */
#include "core/version.hpp"

namespace dravo {

const char* dravo_version_string() {
  static const char* const kVersion = "Dravo v0.0.1";
  return kVersion;
}

}  // namespace dravo
