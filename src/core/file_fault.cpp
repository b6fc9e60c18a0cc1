#include "core/file_fault.hpp"

#include <cstring>

namespace dravo {

std::string file_fault_message(const std::string& path, const std::string& doing, int error) {
  const std::string head = "File '" + path + "' cannot be " + doing;
  if (error == 0) return head + "!";
  return head + " (" + std::strerror(error) + ")";
}

}  // namespace dravo
