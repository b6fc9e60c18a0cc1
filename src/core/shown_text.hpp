#pragma once

// User input as a one-line message quotes it: a name or a line of megabytes
// would bury the message, so only its start is shown.

#include <cstddef>
#include <string>
#include <string_view>

namespace dravo {

// The first `shown` characters of `text`, followed by "..." when there are more.
std::string shown_text(std::string_view text, std::size_t shown = 30);

}  // namespace dravo
