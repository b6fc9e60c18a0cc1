/*
 * Each warning is logged first, then kept in raising order.
 */
#include "core/warning_manager.hpp"

#include "core/log.hpp"

namespace dravo {

void WarningManager::warn(const std::string& text) {
  DRAVO_LOG(LogLevel::WARNING) << text;
  warnings_.push_back(text);
}

}  // namespace dravo
