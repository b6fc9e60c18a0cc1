/*
 * Tests reading problems from ANML and PDDL files and writing ANML and PDDL back, through the C
 * interface. The fixture builds input paths under DRAVO_FIXTURES_DIR/api, text prints a problem,
 * read loads a written file, and ScratchFolder holds the outputs. Failure cases check for a null
 * repr or -1 together with the exact last error message. They also check that a file present
 * before a failed call keeps its content. The unreadable-path cases run the readers through
 * read_unprivileged and skip when the unreachable folder cannot be set up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "api_test_support.hpp"
#include "dravo/api/dravo.h"
#include "support/scratch_folder.hpp"
#include "unreadable_paths.hpp"

namespace {

class ProblemFiles : public dravo::api::testing::CInterfaceTest {
 protected:
  // fixture("") gives the api fixture directory itself, ending in a slash, which the tests use as
  // a path that is a directory.
  static std::string fixture(const std::string& name) {
    return std::string(DRAVO_FIXTURES_DIR) + "/api/" + name;
  }
  // Frees the printed text and maps a null result to "<null>".
  static std::string text(dravo_problem problem) {
    char* printed = dravo_problem_get_anml(problem);
    std::string result = printed != nullptr ? printed : "<null>";
    std::free(printed);
    return result;
  }
  static std::string read(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
  }
  // Splits the text into lines and sorts them, so two texts compare as collections of lines
  // whatever their order.
  static std::vector<std::string> sorted_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
  }
};

TEST_F(ProblemFiles, ReadsAnmlAndWritesItBack) {
  dravo_problem problem = keep(dravo_parse_anml(env_, fixture("robots.anml").c_str()));
  // Streams the parser's message, so a failed read shows its reason.
  ASSERT_EQ(dravo_problem_is_error(problem), 0) << message();
  const std::string printed = text(problem);
  EXPECT_NE(printed.find("action move(Location from, Location to) {"), std::string::npos);

  const dravo::testing::ScratchFolder dir;
  const auto path = dir / "robots.anml";
  ASSERT_EQ(dravo_dump_anml(problem, path.c_str()), 0) << message();
  // The dumped file holds exactly the printed text plus one trailing newline.
  EXPECT_EQ(read(path), printed + "\n");

  // The written text reads back as the same problem; statements may come in
  // another order, that of their nodes' creation.
  dravo_problem again = keep(dravo_parse_anml(env_, path.c_str()));
  ASSERT_EQ(dravo_problem_is_error(again), 0) << message();
  // Sorting both sides makes the comparison blind to statement order but not to any changed, lost
  // or added line.
  EXPECT_EQ(sorted_lines(text(again)), sorted_lines(printed));
}

TEST_F(ProblemFiles, ReadsPddl) {
  dravo_problem problem = keep(dravo_parse_pddl(env_, fixture("robots_domain.pddl").c_str(),
                                                fixture("robots_problem.pddl").c_str()));
  ASSERT_EQ(dravo_problem_is_error(problem), 0) << message();
  dravo_instance_iter objects = keep(dravo_problem_get_instances(problem));
  dravo_instance first = keep(dravo_instance_iter_next(objects));
  // The test expects l1 to be the first object that the iterator yields for this PDDL fixture.
  EXPECT_STREQ(dravo_instance_get_name(first), "l1");
}

TEST_F(ProblemFiles, FilesThatCannotBeRead) {
  const std::string missing = fixture("missing.anml");
  EXPECT_EQ(dravo_parse_anml(env_, missing.c_str()).repr, nullptr);
  // For ANML, a missing file gives a message with no error-kind prefix.
  EXPECT_EQ(message(), "File '" + missing + "' does not exist!");

  // A directory opens, but reading it fails: never an empty problem.
  const std::string directory = fixture("");
  EXPECT_EQ(dravo_parse_anml(env_, directory.c_str()).repr, nullptr);
  EXPECT_EQ(message(), "File '" + directory + "' cannot be read (Is a directory)");
  // The same directory message appears when the directory is given as the PDDL problem file.
  EXPECT_EQ(dravo_parse_pddl(env_, fixture("robots_domain.pddl").c_str(), directory.c_str()).repr,
            nullptr);
  EXPECT_EQ(message(), "File '" + directory + "' cannot be read (Is a directory)");

  const std::string domain = fixture("robots_domain.pddl");
  const std::string missing_problem = fixture("missing.pddl");
  // The PDDL reader words a missing file differently: it adds an InvalidParameterError prefix and
  // a trailing newline. When both files are missing, the domain is the one reported.
  EXPECT_EQ(dravo_parse_pddl(env_, domain.c_str(), missing_problem.c_str()).repr, nullptr);
  EXPECT_EQ(message(),
            "InvalidParameterError: Input file '" + missing_problem + "' does not exist!\n");
  EXPECT_EQ(dravo_parse_pddl(env_, missing.c_str(), missing_problem.c_str()).repr, nullptr);
  EXPECT_EQ(message(), "InvalidParameterError: Input file '" + missing + "' does not exist!\n");

  dravo_reset_error_message();
  // The file is also missing, yet the message is the deref one, so an error environment is refused
  // before any file is looked at.
  EXPECT_EQ(dravo_parse_anml(dravo_env{}, missing.c_str()).repr, nullptr);
  EXPECT_EQ(message(), "InternalError: Error-object passed to deref function");
}

// A path that does not open for another reason than that nothing is there is
// refused with the system's reason, by either reader and either PDDL file.
TEST_F(ProblemFiles, UnopenedFilesGiveTheSystemsReason) {
  const auto folder = dravo::api::testing::folder_nobody_reaches();
  // Without a folder that the unprivileged user cannot enter, the test is skipped with
  // kNobodyCannotEnter as the reason.
  if (!folder) GTEST_SKIP() << dravo::api::testing::kNobodyCannotEnter;
  const auto unreadable_paths = dravo::api::testing::make_unreadable_paths(folder->path());
  // The readable input beside each path is read by the same user.
  const std::string domain =
      dravo::api::testing::readable_copy(folder->path(), fixture("robots_domain.pddl"));
  const std::string problem =
      dravo::api::testing::readable_copy(folder->path(), fixture("robots_problem.pddl"));
  for (const auto& unreadable : unreadable_paths) {
    const std::string& path = unreadable.path;
    SCOPED_TRACE(path);
    // Built from the path and the system's reason that make_unreadable_paths pairs with it.
    const std::string expected = "File '" + path + "' cannot be read (" + unreadable.reason + ")";
    // Each unreadable path is tried in every role: as the ANML file, as the PDDL domain and as the
    // PDDL problem.
    const std::vector<std::function<dravo_problem()>> reads{
        [&] { return dravo_parse_anml(env_, path.c_str()); },
        [&] { return dravo_parse_pddl(env_, path.c_str(), problem.c_str()); },
        [&] { return dravo_parse_pddl(env_, domain.c_str(), path.c_str()); }};
    for (const auto& read : reads) {
      // Runs the read as the unprivileged user. A read that unexpectedly succeeds is destroyed
      // there and reported as "<read>", so the comparison fails with a readable value.
      EXPECT_EQ(dravo::api::testing::read_unprivileged([&] {
                  dravo_problem read_problem = read();
                  if (read_problem.repr != nullptr) {
                    dravo_problem_destroy(read_problem);
                    return std::string("<read>");
                  }
                  return message();
                }),
                expected);
    }
  }
}

// Every function that takes a file name refuses a null one by the parameter's
// name, before any file is opened: a file named beside it stays as it was.
TEST_F(ProblemFiles, NullFileNamesAreRefusedByName) {
  // A parsed problem is needed by the dump and ttplan cases.
  dravo_problem problem = keep(dravo_parse_anml(env_, fixture("robots.anml").c_str()));
  ASSERT_EQ(dravo_problem_is_error(problem), 0) << message();
  const dravo::testing::ScratchFolder scratch;
  const auto other = scratch / "untouched.txt";
  // Named beside the null file names; its content, checked after each case, shows that nothing was
  // opened for writing.
  std::ofstream(other) << "earlier";
  const char* named = other.c_str();
  const std::string domain = fixture("robots_domain.pddl");
  struct Case {
    const char* call;
    std::function<bool()> fails;  // true when the call returned its failure value
    const char* parameter;
  };
  // Each case names the call, a lambda reporting whether it returned its failure value, and the
  // parameter name expected in the message.
  const std::vector<Case> cases = {
      {"dravo_parse_anml", [&] { return dravo_parse_anml(env_, nullptr).repr == nullptr; }, "path"},
      {"dravo_parse_pddl domain",
       [&] { return dravo_parse_pddl(env_, nullptr, named).repr == nullptr; }, "domain_path"},
      {"dravo_parse_pddl problem",
       [&] { return dravo_parse_pddl(env_, domain.c_str(), nullptr).repr == nullptr; },
       "problem_path"},
      {"dravo_dump_anml", [&] { return dravo_dump_anml(problem, nullptr) == -1; }, "path"},
      {"dravo_dump_pddl domain", [&] { return dravo_dump_pddl(problem, nullptr, named) == -1; },
       "domain_path"},
      {"dravo_dump_pddl problem", [&] { return dravo_dump_pddl(problem, named, nullptr) == -1; },
       "problem_path"},
      {"dravo_parse_ttplan", [&] { return dravo_parse_ttplan(problem, nullptr).repr == nullptr; },
       "path"},
  };
  for (const Case& c : cases) {
    // Reset before every case, so each message comes from that case's own call.
    dravo_reset_error_message();
    EXPECT_TRUE(c.fails()) << c.call;
    EXPECT_EQ(message(), std::string("InvalidParameterError: No file name given: ") + c.parameter +
                             " is a null pointer")
        << c.call;
    EXPECT_EQ(read(other), "earlier") << c.call;
  }
}

TEST_F(ProblemFiles, ReaderErrorsPassThrough) {
  EXPECT_EQ(dravo_parse_anml(env_, fixture("broken.anml").c_str()).repr, nullptr);
  // rfind with position 0 tests only for the prefix, so the parser's own message passes through
  // with its kind and line number.
  EXPECT_EQ(message().rfind("ParserError: ", 0), 0u) << message();
  EXPECT_NE(message().find(" at line 3"), std::string::npos) << message();
}

TEST_F(ProblemFiles, DumpFailuresLeaveFilesAlone) {
  const dravo::testing::ScratchFolder dir;
  const auto path = dir / "kept.anml";
  std::ofstream(path) << "precious\n";
  // An error problem gives -1 and the deref message, and the existing file keeps its content.
  EXPECT_EQ(dravo_dump_anml(dravo_problem{}, path.c_str()), -1);
  EXPECT_EQ(message(), "InternalError: Error-object passed to deref function");
  EXPECT_EQ(read(path), "precious\n");

  // Every array is null with a count of 0, so the problem is empty but valid. The dump then fails
  // only because the target folder does not exist.
  dravo_problem empty = keep(dravo_problem_new(env_, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
                                               nullptr, 0, nullptr, 0));
  const std::string unreachable = (dir / "no" / "such.anml").string();
  EXPECT_EQ(dravo_dump_anml(empty, unreachable.c_str()), -1);
  EXPECT_EQ(message(), "Unable to open file '" + unreachable + "' for writing!");
}

}  // namespace
