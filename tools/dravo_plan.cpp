// Command-line driver behind scripts/plan.sh.
#include <iostream>

#include "core/version.hpp"

int main(int argc, char** argv) {
  std::cout << dravo::dravo_version_string() << "\n";
  return 0;
}
