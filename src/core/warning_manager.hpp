#pragma once

#include <string>
#include <vector>

namespace dravo {

// The warnings raised in one environment, in the order they were raised. Each
// warning is also logged at level WARNING when the reporting level allows it.
class WarningManager {
 public:
  void warn(const std::string& text);

  // Read directly by the C interface; only ever grows.
  std::vector<std::string> warnings_;
};

}  // namespace dravo
