#include "followed_links.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace dravo::tool {

namespace {

constexpr int kMostLinks = 40;

// The target written in the link `path`, or "" when it cannot be read.
std::string link_text(const std::string& path, off_t size) {
  std::vector<char> text(static_cast<std::size_t>(size) + 1);
  const ssize_t length = readlink(path.c_str(), text.data(), text.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= text.size()) return "";
  return {text.data(), static_cast<std::size_t>(length)};
}

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace

std::string followed_links(std::string path) {
  for (int links = 0; links < kMostLinks; ++links) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) break;
    // Links under /proc report a size of 0: their text is read with room to spare.
    const std::string target = link_text(path, status.st_size > 0 ? status.st_size : 4096);
    if (target.empty()) break;
    path = target.front() == '/' ? target : folder_of(path) + target;
  }
  return path;
}

}  // namespace dravo::tool
