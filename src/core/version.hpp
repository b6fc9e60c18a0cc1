#pragma once

namespace dravo {

// The library's version text, "Dravo v0.0.1". Static storage: never freed.
const char* dravo_version_string();

}  // namespace dravo
