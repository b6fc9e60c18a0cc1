/*
 * Each dravo error class builds its text as its own class name, a colon and space, the constructor
 * message, and then anything streamed in with operator<<. what() and message() give that same
 * text. The tests check the text format, that copies are independent, that chained throws keep
 * their class, and that caught errors can still be written to before rethrowing.
 */
#include <gtest/gtest.h>

#include "core/errors.hpp"
#include "core/numbers.hpp"

namespace dravo {
namespace {

TEST(Errors, TextIsClassNameMessageAndStreamedValues) {
  EXPECT_STREQ(InternalError("Not supported!").what(), "InternalError: Not supported!");
  EXPECT_STREQ(InvalidParameterError("").what(), "InvalidParameterError: ");
  // Streamed values are appended right after the message with no separator: 42 follows "Not
  // supported!" directly.
  EXPECT_STREQ((InternalError("Not supported!") << 42 << " at line " << 7).what(),
               "InternalError: Not supported!42 at line 7");
  // Floating values, characters and rationals stream as they print; the rational -3/4 appears as
  // "-3/4".
  EXPECT_STREQ((TypeCheckingError("x") << 1.5 << ' ' << rational(integer(-3), integer(4))).what(),
               "TypeCheckingError: x1.5 -3/4");
  EXPECT_STREQ(ParserError("line\n").what(), "ParserError: line\n");
}

TEST(Errors, WhatAndMessageAgree) {
  LtlEncoderError error("a");
  error << "b";
  EXPECT_EQ(error.message(), "LtlEncoderError: ab");
  EXPECT_EQ(std::string(error.what()), error.message());
  EXPECT_EQ(error.message(), error.message());
}

// A copy takes the text as it is at the moment of copying. Later streaming into the copy leaves
// the original unchanged.
TEST(Errors, CopiesKeepTheTextButStreamApart) {
  RedefinitionError original("Name '");
  original << "x"
           << "'";
  RedefinitionError copy(original);
  copy << " already defined";
  EXPECT_EQ(original.message(), "RedefinitionError: Name 'x'");
  EXPECT_EQ(copy.message(), "RedefinitionError: Name 'x' already defined");
}

// operator<< returns the derived class, so a thrown InvalidParameterError is not caught by an
// InternalError handler. All the classes are still caught through std::exception or DravoError.
TEST(Errors, ChainedThrowsKeepTheirClass) {
  try {
    throw InvalidParameterError("Undefined option ") << "weight";
  } catch (const InternalError&) {
    FAIL() << "caught as the wrong class";
  } catch (const InvalidParameterError& e) {
    EXPECT_STREQ(e.what(), "InvalidParameterError: Undefined option weight");
  }
  try {
    throw TemporalNetworkIsUnsat("cycle") << 3;
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "TemporalNetworkIsUnsat: cycle3");
  }
  try {
    throw GroundingFailedError("g");
  } catch (const DravoError& e) {
    EXPECT_EQ(e.message(), "GroundingFailedError: g");
  }
}

// Streaming into a caught non-const reference and rethrowing with a bare throw keeps the added
// text.
TEST(Errors, CaughtErrorsStayWritable) {
  try {
    try {
      throw SmtSolverError("solver: ");
    } catch (SmtSolverError& e) {
      e << "timeout";
      throw;
    }
  } catch (const SmtSolverError& e) {
    EXPECT_STREQ(e.what(), "SmtSolverError: solver: timeout");
  }
}

TEST(Errors, EveryClassNamesItself) {
  EXPECT_STREQ(UnresolvedSymbolError("").what(), "UnresolvedSymbolError: ");
  EXPECT_STREQ(UndefinedConstantError("").what(), "UndefinedConstantError: ");
  EXPECT_STREQ(OutOfBoundsValue("").what(), "OutOfBoundsValue: ");
}

}  // namespace
}  // namespace dravo
