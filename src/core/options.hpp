#pragma once

namespace dravo {

class Configuration;

// Registers the library's options (all but "version" and "function", which the
// store registers itself) with their defaults, in the order of the table.
void register_library_options(Configuration& configuration);

}  // namespace dravo
