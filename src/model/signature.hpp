#pragma once

// The name, path and parameters that actions, fluents and constants share, and
// the way their registry functors hash and compare them.

#include <cstddef>
#include <string>
#include <vector>

#include "model/parameter.hpp"

namespace dravo::model {

using Path = std::vector<std::string>;

// Name, then each path element, then each parameter name, combined with the
// library's hash combining.
std::size_t hash_signature(const std::string& name, const Path& path, const Parameters& parameters);

// Equal names and paths, and the very same parameter objects in order.
bool same_signature(const std::string& name_a, const Path& path_a, const Parameters& parameters_a,
                    const std::string& name_b, const Path& path_b, const Parameters& parameters_b);

// Throws RedefinitionError "Parameter '<name>' already defined for this <owner_kind>"
// when a parameter of that name is present.
void check_new_parameter(const Parameters& parameters, const ParameterImpl& parameter,
                         const char* owner_kind);

}  // namespace dravo::model
