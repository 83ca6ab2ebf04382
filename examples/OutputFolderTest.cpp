#include "OutputFolder.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace
{

using TestUtils::CaseName;
using TestUtils::operator<<;

struct FileNameCase
{
    const char* name;
    std::vector<std::string> meshNames;
    std::vector<std::string> fileNames;
};

const std::string kLong(250, 'L');

const FileNameCase FileNameCases[] = {
    {"Plain", {"Kopf2", "Geometry-mesh_001.lod"}, {"Kopf2.obj", "Geometry-mesh_001.lod.obj"}},
    {"Empty", {""}, {"unnamed.obj"}},
    // Nothing that names another folder, or this one, or a hidden file.
    {"Slashes", {"a/b", "a\\b", "/abs"}, {"a%2Fb.obj", "a%5Cb.obj", "%2Fabs.obj"}},
    {"Dots",
     {".", "..", "../up", ".hidden", "a..b."},
     {"%2E.obj", "%2E..obj", "%2E.%2Fup.obj", "%2Ehidden.obj", "a..b..obj"}},
    {"Bytes",
     {"a b", "tab\there", "line\nbreak", "Z\xC3\xA4hne", "100%", std::string("nul\0!", 5)},
     {"a%20b.obj", "tab%09here.obj", "line%0Abreak.obj", "Z%C3%A4hne.obj", "100%25.obj",
      "nul%00%21.obj"}},
    // A '~' of the name is escaped, so that no name reads as another's duplicate.
    {"Tilde", {"x~2", "x", "x"}, {"x%7E2.obj", "x.obj", "x~2.obj"}},
    {"Duplicates",
     {"a", "b", "a", "a", "", ""},
     {"a.obj", "b.obj", "a~2.obj", "a~3.obj", "unnamed.obj", "unnamed~2.obj"}},
    {"DuplicatesIgnoringCase",
     {"Mesh", "mesh", "MESH", "M%"},
     {"Mesh.obj", "mesh~2.obj", "MESH~3.obj", "M%25.obj"}},
    // Cut to 200 bytes, never inside an escape; names equal once cut are duplicates.
    {"Long",
     {kLong, kLong + "x", kLong.substr(0, 199) + "/x", kLong.substr(0, 197) + "/x"},
     {kLong.substr(0, 200) + ".obj", kLong.substr(0, 200) + "~2.obj", kLong.substr(0, 199) + ".obj",
      kLong.substr(0, 197) + "%2F.obj"}},
};

class OutputFileNames : public testing::TestWithParam<FileNameCase>
{
};

} // namespace

TEST_P(OutputFileNames, AreSafeUniqueAndReadable)
{
    EXPECT_EQ(OutputFolder::meshFileNames(GetParam().meshNames, ".obj"), GetParam().fileNames);
    // The same stems with appleseed's own extension.
    std::vector<std::string> binaryMeshNames;
    for (const std::string& fileName : GetParam().fileNames)
    {
        binaryMeshNames.push_back(fileName.substr(0, fileName.size() - 4) + ".binarymesh");
    }
    EXPECT_EQ(OutputFolder::meshFileNames(GetParam().meshNames, ".binarymesh"), binaryMeshNames);
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputFileNames, testing::ValuesIn(FileNameCases), CaseName());

TEST(OutputFolder, FileNamesOfEveryByteStayInTheFolderAndApart)
{
    // Every byte alone, doubled, after a letter and before one, each in both cases where it is a
    // letter, and all of it twice over: every name a plain file of its own in the folder, even
    // where case is ignored, short enough for any file system.
    std::vector<std::string> names;
    for (int round = 0; round < 2; ++round)
    {
        for (int c = 0; c < 256; ++c)
        {
            const std::string byte(1, char(c));
            for (const std::string& name :
                 {byte, byte + byte, "a" + byte, byte + "a", std::string(300, char(c))})
            {
                names.push_back(name);
            }
        }
    }
    // The longer of the two extensions.
    const std::vector<std::string> fileNames = OutputFolder::meshFileNames(names, ".binarymesh");
    ASSERT_EQ(fileNames.size(), names.size());
    std::set<std::string> folded;
    for (const std::string& fileName : fileNames)
    {
        EXPECT_EQ(fileName.find_first_of(std::string("/\\\0", 3)), std::string::npos) << fileName;
        EXPECT_NE(fileName[0], '.') << fileName;
        EXPECT_LE(fileName.size(), 255u) << fileName;
        std::string lower = fileName;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        EXPECT_TRUE(folded.insert(lower).second) << fileName << " twice";
    }
}

TEST(OutputFolder, ObjectNamesHoldNoLineBreaks)
{
    EXPECT_EQ(OutputFolder::objectName("Kopf2", "Kopf2.obj"), "Kopf2");
    EXPECT_EQ(OutputFolder::objectName("a/b c", "a%2Fb%20c.obj"), "a/b c");
    EXPECT_EQ(OutputFolder::objectName("two\r\nlines\n", "two%0D%0Alines%0A.obj"), "two  lines ");
    EXPECT_EQ(OutputFolder::objectName("", "unnamed~2.obj"), "unnamed~2");
    EXPECT_EQ(OutputFolder::objectName("", "unnamed.binarymesh"), "unnamed");
}
