// The C border's refusals of bad PDDL files: every case of
// fixtures/pddl_messages (domain.pddl and problem.pddl, or one of them given
// alone as the one file of dravo_parse_anml) fails with the one line of its
// `expected` file as the last error message, the files named as given.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "api_test_support.hpp"
#include "dravo/api/dravo.h"

namespace {

namespace fs = std::filesystem;

class PddlMessages : public dravo::api::testing::CInterfaceTest {
 protected:
  // The call's failure message with the case's folder taken out of the paths.
  std::string message_in(const fs::path& folder) {
    std::string text = message();
    const std::string prefix = folder.string() + "/";
    for (std::size_t at; (at = text.find(prefix)) != std::string::npos;)
      text.erase(at, prefix.size());
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
};

std::string first_line(const fs::path& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

TEST_F(PddlMessages, EachBadInputIsRefusedInItsOneLine) {
  std::vector<fs::path> cases;
  for (const auto& entry : fs::directory_iterator(fs::path(DRAVO_FIXTURES_DIR) / "pddl_messages"))
    cases.push_back(entry.path());
  std::sort(cases.begin(), cases.end());
  ASSERT_FALSE(cases.empty());
  for (const fs::path& folder : cases) {
    SCOPED_TRACE(folder.filename().string());
    const fs::path domain = folder / "domain.pddl";
    const fs::path problem = folder / "problem.pddl";
    dravo_problem read{};
    if (fs::exists(domain) && fs::exists(problem)) {
      read = dravo_parse_pddl(env_, domain.c_str(), problem.c_str());
    } else {
      read = dravo_parse_anml(env_, (fs::exists(domain) ? domain : problem).c_str());
    }
    EXPECT_EQ(read.repr, nullptr);
    const std::string line = message_in(folder);
    EXPECT_EQ(line, first_line(folder / "expected"));
    EXPECT_LT(line.size(), 400u);
  }
}

}  // namespace
