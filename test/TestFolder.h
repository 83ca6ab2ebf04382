#ifndef VORNAPPLESEED_TEST_TEST_FOLDER_H
#define VORNAPPLESEED_TEST_TEST_FOLDER_H

// A folder of the running test's own, for tests that write files. Like CaseName.h it needs nothing
// of the project, so that the bundled appleseed layer's tests share it with the library's.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace TestUtils
{

// Created empty under the temporary folder and removed with everything in it when the object
// goes; named after the process and the test, so that tests run in parallel, from any number of
// build trees sharing one temporary folder, never see each other's files.
class TestFolder
{
public:
    TestFolder()
    {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test->test_suite_name()) + "." + test->name();
        std::replace(name.begin(), name.end(), '/', '_');
        m_path = std::filesystem::path(::testing::TempDir()) /
                 ("VornTestFolder-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }

    ~TestFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    // The path of `name` inside the folder.
    std::string file(const std::string& name) const { return (m_path / name).string(); }

    // The names of the folder's entries, sorted.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const std::filesystem::directory_entry& entry :
             std::filesystem::directory_iterator(m_path))
        {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path m_path;
};

// The whole content of a file; empty when it cannot be read.
inline std::string fileText(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

} // namespace TestUtils

#endif // VORNAPPLESEED_TEST_TEST_FOLDER_H
