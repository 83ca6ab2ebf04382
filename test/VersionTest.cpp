#include "VornAppleseed/Version.h"

#include <gtest/gtest.h>

#include <string>

// The version is written once, in the project() call; the build passes it here as
// VORNAPPLESEED_TEST_PROJECT_VERSION to show that the header and the library both carry it.
TEST(Version, HeaderAndLibraryCarryTheProjectVersion)
{
    EXPECT_STREQ(VORNAPPLESEED_VERSION_STRING, VORNAPPLESEED_TEST_PROJECT_VERSION);
    EXPECT_STREQ(VornAppleseed::version(), VORNAPPLESEED_TEST_PROJECT_VERSION);
    EXPECT_EQ(std::to_string(VORNAPPLESEED_VERSION_MAJOR) + "." +
                  std::to_string(VORNAPPLESEED_VERSION_MINOR) + "." +
                  std::to_string(VORNAPPLESEED_VERSION_PATCH),
              VORNAPPLESEED_TEST_PROJECT_VERSION);
}

// The macros are usable by the preprocessor, as a program checking for a feature needs.
#if !(VORNAPPLESEED_VERSION_MAJOR >= 0 && VORNAPPLESEED_VERSION_MINOR >= 0 &&                      \
      VORNAPPLESEED_VERSION_PATCH >= 0)
#error "the version macros are not preprocessor numbers"
#endif
