/*
 * Checks the fixed version text, and that repeated calls return the same pointer.
 */
#include <gtest/gtest.h>

#include "core/version.hpp"

TEST(Version, IsStableText) {
  EXPECT_STREQ(dravo::dravo_version_string(), "Dravo v0.0.1");
  EXPECT_EQ(dravo::dravo_version_string(), dravo::dravo_version_string());
}
