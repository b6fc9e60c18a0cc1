// Data-driven tests over the PDDL fixtures:
// - tests/fixtures/pddl/errors/*.pddl are bad inputs; each fails with the
//   message of the .expected file beside it;
// - tests/fixtures/pddl/bench/<name>/ hold competition domains and problems
//   inside the accepted subset; each pair reads, and the table below fixes
//   the size of what it reads into.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/concat_stream.hpp"
#include "pddl_test_support.hpp"

namespace dravo::testing {
namespace {

namespace fs = std::filesystem;

// Fixture root; the DRAVO_FIXTURES_DIR macro has to be defined when this file is compiled, and
// both tests read only from its "errors" and "bench" subfolders.
const fs::path kFixtures = fs::path(DRAVO_FIXTURES_DIR) / "pddl";

// Takes only the direct entries of the folder, with no recursion, whose extension matches exactly,
// dot included (".pddl"). The list is sorted because directory_iterator's order is unspecified, so
// the test order and its traces stay the same from run to run.
std::vector<fs::path> files_with(const fs::path& folder, const std::string& extension) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == extension) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Reads the whole file and drops every trailing newline, so an .expected file saved with one or
// more final newlines still equals a message that has none.
std::string file_text(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  std::string result = text.str();
  while (!result.empty() && result.back() == '\n') result.pop_back();
  return result;
}

// Each bad input gets a fresh Environment and parser, so one failure cannot leak state into the
// next. The ASSERT fails if the folder holds no .pddl file at all.
TEST(PddlFixtures, BadInputsFailWithTheirMessages) {
  auto files = files_with(kFixtures / "errors", ".pddl");
  ASSERT_FALSE(files.empty());
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    // Works on a copy of the path, so errors/x.pddl pairs with errors/x.expected.
    auto expected = fs::path(file).replace_extension(".expected");
    ASSERT_TRUE(fs::exists(expected));
    Environment env;
    PddlParser reader(env);
    ConcatIfStream in({file.string()});
    EXPECT_EQ(error_text([&] { reader.parse(*in.input_); }), file_text(expected));
  }
}

// Expected sizes of what one benchmark folder reads into; the fields are compared one by one
// against the parsed problem below.
struct BenchmarkSize {
  std::string folder;
  std::size_t actions;
  std::size_t fluents;
  std::size_t objects;
  std::size_t user_types;
  std::size_t statements;
};

TEST(PddlFixtures, CompetitionProblemsInsideTheSubsetRead) {
  const std::vector<BenchmarkSize> benchmarks = {
      {"crewplanning-2008", 15, 21, 8, 8, 53}, {"floortile-2011", 7, 10, 16, 4, 653},
      {"matchcellar-2011", 2, 4, 9, 2, 19},    {"parking-2011", 4, 5, 18, 2, 238},
      {"pegsol-2008", 1, 3, 33, 2, 36036},     {"satellite-time-simple", 5, 8, 12, 4, 45},
  };
  // Subfolders are counted so that a folder added without a row in the table, or a row whose
  // folder was removed, fails the test.
  std::size_t folders = 0;
  for (const auto& entry : fs::directory_iterator(kFixtures / "bench"))
    folders += entry.is_directory();
  EXPECT_EQ(folders, benchmarks.size());
  for (const auto& expected : benchmarks) {
    SCOPED_TRACE(expected.folder);
    auto folder = kFixtures / "bench" / expected.folder;
    auto instances = files_with(folder, ".pddl");
    // After domain.pddl is taken out, exactly one problem file must remain.
    std::erase(instances, folder / "domain.pddl");
    ASSERT_EQ(instances.size(), 1u);
    Environment env;
    PddlParser reader(env);
    // The domain comes first in the concatenated stream, ahead of the problem.
    ConcatIfStream in({(folder / "domain.pddl").string(), instances[0].string()});
    auto problem = reader.parse(*in.input_);
    EXPECT_EQ(problem->actions.size(), expected.actions);
    EXPECT_EQ(problem->fluents.size(), expected.fluents);
    EXPECT_EQ(problem->instances_by_name.size(), expected.objects);
    EXPECT_EQ(problem->user_types.size(), expected.user_types);
    EXPECT_EQ(problem->expressions.size(), expected.statements);
  }
}

}  // namespace
}  // namespace dravo::testing
