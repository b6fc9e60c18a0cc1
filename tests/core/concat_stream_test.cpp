/*
 * ConcatIfStream presents a list of files as one input stream through its input_ member. These
 * tests write scratch files and read them back to check several cases: the files join with nothing
 * between them, empty files are skipped, long files are refilled, formatted extraction crosses
 * file boundaries, an empty list is at end at once, and a missing file is named in the error.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "core/concat_stream.hpp"
#include "core/errors.hpp"
#include "support/scratch_folder.hpp"

namespace dravo {
namespace {

// Writes files into a fresh scratch folder, removed afterwards.
class ConcatStreamTest : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& content) {
    return folder_.write(name, content);
  }

  // Reads input_ from its current position up to end of stream.
  static std::string read_all(ConcatIfStream& stream) {
    return std::string(std::istreambuf_iterator<char>(*stream.input_),
                       std::istreambuf_iterator<char>());
  }

  const testing::ScratchFolder folder_;
};

TEST_F(ConcatStreamTest, DeliversFilesBackToBack) {
  ConcatIfStream stream({write("a", "(define"), write("empty", ""), write("b", " x)\n")});
  EXPECT_EQ(read_all(stream), "(define x)\n");
  // Once the end is reached, every further get keeps returning eof; the second call checks that it
  // does not move on to anything else.
  EXPECT_EQ(stream.input_->get(), std::char_traits<char>::eof());
  EXPECT_EQ(stream.input_->get(), std::char_traits<char>::eof());
}

TEST_F(ConcatStreamTest, RefillsLongFilesInChunks) {
  std::string long_text;
  // 3000 characters cycling through a to z, followed by a one-character file, check that nothing
  // is lost or repeated across refills and at the file boundary.
  for (int i = 0; i < 3000; ++i) long_text += static_cast<char>('a' + i % 26);
  ConcatIfStream stream({write("long", long_text), write("tail", "!")});
  EXPECT_EQ(read_all(stream), long_text + "!");
}

TEST_F(ConcatStreamTest, WorksWithFormattedInput) {
  ConcatIfStream stream({write("a", "1 2"), write("b", "3 4")});
  int first = 0, second = 0, third = 0;
  *stream.input_ >> first >> second;
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 23);  // "2" and "3" meet with nothing between them
  // With whitespace skipping turned off, the blank between 3 and 4 can be read as a character.
  stream.input_->unsetf(std::ios::skipws);
  char blank = 0;
  *stream.input_ >> blank >> third;
  EXPECT_EQ(blank, ' ');
  EXPECT_EQ(third, 4);
}

TEST(ConcatStream, EmptyListIsAtEndFromTheStart) {
  ConcatIfStream stream({});
  EXPECT_EQ(stream.input_->peek(), std::char_traits<char>::eof());
}

TEST_F(ConcatStreamTest, MissingFileIsNamedInTheError) {
  const std::string present = write("present", "text");
  try {
    // The constructor throws on the first missing file. The message names only missing.txt, not
    // the files after it.
    ConcatIfStream stream({present, "missing.txt", "also-missing.txt"});
    FAIL() << "a missing file was accepted";
  } catch (const InvalidParameterError& e) {
    EXPECT_STREQ(e.what(), "InvalidParameterError: Input file 'missing.txt' does not exist!\n");
  }
}

}  // namespace
}  // namespace dravo
