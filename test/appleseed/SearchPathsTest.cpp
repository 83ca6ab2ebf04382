/*
 * Checks that SearchPaths keeps its directories in order and turns a relative file name into a
 * full path when a directory holds that file. The fixture makes real directories and files, since
 * the lookup depends on what exists, and removes them afterwards.
 */
#include "foundation/utility/searchpaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace
{

// Two directories, "first" and "second", each holding a file of its own and both a "shared" one.
class SearchPathsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // directories.
        m_root = std::filesystem::temp_directory_path() /
                 ("searchpaths_test_" + std::to_string(::getpid()));
        for (const char* dir : {"first", "second"})
        {
            std::filesystem::create_directories(m_root / dir);
            std::ofstream(m_root / dir / "shared.exr");
            std::ofstream(m_root / dir / (std::string(dir) + ".exr"));
            m_paths.push_back_explicit_path((m_root / dir).c_str());
        }
    }

    void TearDown() override { std::filesystem::remove_all(m_root); }

    std::filesystem::path m_root;
    foundation::SearchPaths m_paths;
};

} // namespace

TEST_F(SearchPathsTest, KeepsPathsInOrder)
{
    ASSERT_EQ(m_paths.get_path_count(), 2u);
    EXPECT_EQ(std::string(m_paths.get_path(0)), (m_root / "first").string());
    EXPECT_EQ(std::string(m_paths.get_path(1)), (m_root / "second").string());
    EXPECT_EQ(foundation::SearchPaths().get_path_count(), 0u);
}

TEST_F(SearchPathsTest, QualifiesRelativePathsThatExist)
{
    EXPECT_EQ(m_paths.qualify("first.exr"), (m_root / "first" / "first.exr").string());
    // Both directories hold this file, and the one pushed last wins.
    EXPECT_EQ(m_paths.qualify("shared.exr"), (m_root / "second" / "shared.exr").string());
    // A name found nowhere comes back unchanged, as do an absolute path and an empty one.
    EXPECT_EQ(m_paths.qualify("missing.exr"), "missing.exr");
    EXPECT_EQ(m_paths.qualify("/abs/first.exr"), "/abs/first.exr");
    EXPECT_EQ(m_paths.qualify(""), "");
}
