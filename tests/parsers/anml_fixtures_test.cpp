// Data-driven tests over the ANML fixtures:
// - tests/fixtures/anml/*.anml are valid problems whose printed text is valid
//   ANML too; each reads, prints as its .printed file, and reading the printed
//   text again prints the same text. The lines are compared as sorted lists:
//   the values of a constant print in hash order, which changes from one run
//   to the next, and statements print in the order their nodes were made;
// - tests/fixtures/anml/errors/*.anml are bad inputs; each fails with the
//   message of the .expected file beside it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "anml_test_support.hpp"

namespace dravo::testing {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> anml_files(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".anml") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string file_text(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string without_final_newline(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

const fs::path kFixtures = fs::path(DRAVO_FIXTURES_DIR) / "anml";

TEST(AnmlFixtures, ValidProblemsPrintAndReadBack) {
  auto files = anml_files(kFixtures);
  ASSERT_GE(files.size(), 2u);
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    Environment env;
    AnmlParser reader(env);
    std::ifstream in(file);
    std::string printed = text_of(reader.parse(in));
    auto golden = fs::path(file).replace_extension(".printed");
    ASSERT_TRUE(fs::exists(golden));
    EXPECT_EQ(sorted_lines(printed), sorted_lines(file_text(golden)));

    Environment other;
    AnmlParser again(other);
    std::istringstream text(printed);
    EXPECT_EQ(sorted_lines(text_of(again.parse(text))), sorted_lines(printed));
  }
}

TEST(AnmlFixtures, BadInputsFailWithTheirMessages) {
  auto files = anml_files(kFixtures / "errors");
  ASSERT_FALSE(files.empty());
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    auto expected = fs::path(file).replace_extension(".expected");
    ASSERT_TRUE(fs::exists(expected));
    Environment env;
    AnmlParser reader(env);
    std::ifstream in(file);
    EXPECT_EQ(error_text([&] { reader.parse(in); }), without_final_newline(file_text(expected)));
  }
}

}  // namespace
}  // namespace dravo::testing
