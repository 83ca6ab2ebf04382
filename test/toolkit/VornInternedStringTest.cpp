/*
 * Checks that interning gives equal texts one shared copy, so equality and hashing agree with the
 * text while ordering follows its characters, not its address. The last test has threads intern at
 * once and compares the raw addresses they got back.
 */
#include "Vorn/InternedString.h"

#include "Threads.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{

using Vorn::InternedString;

TEST(VornInternedStringTest, EqualTextsShareOneCopy)
{
    const InternedString fromLiteral("diffuse_color");
    // Joined at run time, so the compiler cannot have merged it with the literal above; equal
    // addresses must come from the interning.
    const InternedString fromString(std::string("diffuse_") + "color");
    EXPECT_EQ(fromLiteral, fromString);
    EXPECT_EQ(fromLiteral.c_str(), fromString.c_str());
    EXPECT_EQ(&fromLiteral.string(), &fromString.string());
    EXPECT_NE(fromLiteral, InternedString("diffuse_colour"));
    EXPECT_EQ(std::hash<InternedString>()(fromLiteral), std::hash<InternedString>()(fromString));
}

TEST(VornInternedStringTest, EmptyNullAndConversions)
{
    EXPECT_EQ(InternedString(), InternedString(""));
    // A null pointer counts as the empty string. The cast selects the const char* constructor.
    EXPECT_EQ(InternedString(static_cast<const char*>(nullptr)), InternedString());
    EXPECT_EQ(InternedString().size(), 0u);

    const InternedString name("Kd");
    const std::string& text = name;
    EXPECT_EQ(text, "Kd");
    EXPECT_EQ(name.size(), 2u);
    std::ostringstream stream;
    stream << name;
    EXPECT_EQ(stream.str(), "Kd");
}

TEST(VornInternedStringTest, OrderIsAlphabetical)
{
    // Interned in an order unlike the alphabet, so that address order would differ.
    std::map<InternedString, int> map;
    for (const char* name : {"roughness", "Kd", "base", "", "basecolor", "Ks"})
    {
        map[name] = 0;
    }
    std::vector<std::string> keys;
    for (const auto& entry : map)
    {
        keys.push_back(entry.first.string());
    }
    // Order is by character code, so capitals precede small letters: Ks comes before base. A
    // prefix comes before the longer word.
    EXPECT_EQ(keys, (std::vector<std::string>{"", "Kd", "Ks", "base", "basecolor", "roughness"}));
    EXPECT_FALSE(InternedString("a") < InternedString("a"));
}

TEST(VornInternedStringConcurrency, ThreadsInterningAtOnceAgree)
{
    constexpr int kThreads = 8;
    constexpr int kStrings = 2000;
    // Each thread interns the shared names and names of its own, interleaved.
    std::vector<std::vector<const char*>> shared(kThreads), own(kThreads);
    // Each thread appends to its own two vectors, so these need no lock. The pointers are kept
    // after the temporaries are gone, which relies on interned text staying alive.
    const auto intern = [&](const size_t t)
    {
        for (int i = 0; i < kStrings; ++i)
        {
            shared[t].push_back(InternedString("shared" + std::to_string(i)).c_str());
            own[t].push_back(
                InternedString("own" + std::to_string(t) + "_" + std::to_string(i)).c_str());
        }
    };
    TestUtils::onThreadsAtOnce(kThreads, intern);

    // Keyed by address, not text: a failed insertion means two different names were given one
    // copy.
    std::unordered_map<const char*, std::string> owners;
    for (int t = 0; t < kThreads; ++t)
    {
        // Compares pointers, so the threads must have received the very same copies.
        EXPECT_EQ(shared[t], shared[0]) << "thread " << t;
        for (int i = 0; i < kStrings; ++i)
        {
            const std::string expected = "own" + std::to_string(t) + "_" + std::to_string(i);
            ASSERT_EQ(own[t][i], expected);
            EXPECT_TRUE(owners.emplace(own[t][i], expected).second) << expected;
        }
    }
    for (int i = 0; i < kStrings; ++i)
    {
        EXPECT_EQ(owners.count(shared[0][i]), 0u);
        // Interning again afterwards must find the existing copy.
        EXPECT_EQ(shared[0][i], InternedString("shared" + std::to_string(i)).c_str());
    }
}

} // namespace
