#pragma once
// What the model file says of one layer: its kind, name, configuration and
// decoded parameters. Only the reader and the layer makers see this.

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace dravo::neural {

struct LayerDescription {
  std::string kind;
  std::string name;
  nlohmann::json config;
  std::map<std::string, std::vector<float>> params;

  // The parameter `key`, which must be there.
  const std::vector<float>& param(const std::string& key) const;
  // A number of the configuration, or `fallback` when absent or null.
  double number(const std::string& key, double fallback) const;
  bool flag(const std::string& key, bool fallback) const;
};

}  // namespace dravo::neural
