#pragma once
// Numbers of a model file: base64 text of little-endian float32 values (one
// string, or several to be joined) or plain JSON number arrays.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace dravo::neural {

std::vector<float> decode_base64_floats(const std::string& text);

// `what` names the data in error messages.
std::vector<float> read_floats(const nlohmann::json& data, const std::string& what);

}  // namespace dravo::neural
