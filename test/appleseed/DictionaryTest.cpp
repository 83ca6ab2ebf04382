#include "appleseed/LogCapture.h"

#include "foundation/utility/containers/dictionary.h"
#include "renderer/api/utility.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using foundation::Dictionary;
using foundation::StringDictionary;

namespace
{

std::vector<std::pair<std::string, std::string>> items(const StringDictionary& dictionary)
{
    std::vector<std::pair<std::string, std::string>> result;
    for (const auto& item : dictionary)
        result.emplace_back(item.key(), item.value());
    return result;
}

} // namespace

TEST(StringDictionary, InsertReplacesAndIteratesInKeyOrder)
{
    StringDictionary dictionary;
    dictionary.insert("zeta", "1").insert("alpha", "2").insert("mid", "3");
    dictionary.insert("alpha", "replaced");

    EXPECT_EQ(dictionary.size(), 3u);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"alpha", "replaced"}, {"mid", "3"}, {"zeta", "1"}};
    EXPECT_EQ(items(dictionary), expected);

    dictionary.remove("mid").remove("absent");
    EXPECT_FALSE(dictionary.exist("mid"));
    EXPECT_EQ(dictionary.size(), 2u);
}

TEST(StringDictionary, TypedInsertStoresToStringTexts)
{
    StringDictionary dictionary;
    dictionary.insert("float", 0.5f)
        .insert("int", -3)
        .insert("bool", true)
        .insert("double", 1234567.0)
        .insert("string", std::string("a b"));

    EXPECT_STREQ(dictionary.get("float"), "0.5");
    EXPECT_STREQ(dictionary.get("int"), "-3");
    EXPECT_STREQ(dictionary.get("bool"), "true");
    EXPECT_STREQ(dictionary.get("double"), "1.23457e+06");
    EXPECT_STREQ(dictionary.get("string"), "a b");
    EXPECT_EQ(dictionary.get<int>("int"), -3);
    EXPECT_TRUE(dictionary.get<bool>("bool"));
}

TEST(StringDictionary, AbsentKeysAndBadValuesThrow)
{
    StringDictionary dictionary;
    dictionary.insert("word", "abc");
    EXPECT_THROW(dictionary.get("absent"), foundation::ExceptionDictionaryKeyNotFound);
    EXPECT_THROW(dictionary.get<int>("absent"), foundation::ExceptionDictionaryKeyNotFound);
    EXPECT_THROW(dictionary.get<int>("word"), foundation::ExceptionStringConversionError);
}

TEST(Dictionary, HoldsStringsAndChildren)
{
    Dictionary child;
    child.insert("inner", "1");

    Dictionary dictionary;
    dictionary.insert("outer", 2).insert("child", child);
    EXPECT_EQ(dictionary.size(), 2u);
    EXPECT_TRUE(dictionary.strings().exist("outer"));
    EXPECT_FALSE(dictionary.strings().exist("child"));
    ASSERT_TRUE(dictionary.dictionaries().exist("child"));
    EXPECT_STREQ(dictionary.dictionaries().get("child").get("inner"), "1");
    EXPECT_THROW(dictionary.dictionaries().get("outer"),
                 foundation::ExceptionDictionaryKeyNotFound);

    // Children are copies, compared by value.
    child.insert("inner", "changed");
    EXPECT_STREQ(dictionary.dictionaries().get("child").get("inner"), "1");
    Dictionary copy(dictionary);
    EXPECT_EQ(copy, dictionary);
    copy.dictionaries().get("child").insert("inner", "changed");
    EXPECT_NE(copy, dictionary);

    dictionary.clear();
    EXPECT_TRUE(dictionary.empty());
}

TEST(Dictionary, MergeReplacesStringsAndMergesChildren)
{
    Dictionary target;
    target.insert("kept", "1").insert("replaced", "old");
    target.insert("child", Dictionary().insert("a", "1"));

    Dictionary source;
    source.insert("replaced", "new").insert("added", "2");
    source.insert("child", Dictionary().insert("b", "2"));

    target.merge(source);
    EXPECT_STREQ(target.get("kept"), "1");
    EXPECT_STREQ(target.get("replaced"), "new");
    EXPECT_STREQ(target.get("added"), "2");
    EXPECT_STREQ(target.dictionaries().get("child").get("a"), "1");
    EXPECT_STREQ(target.dictionaries().get("child").get("b"), "2");
}

TEST(ParamArray, InsertStoresStringsAsIsAndNumbersAsText)
{
    renderer::ParamArray params;
    params.insert("literal", "0.50").insert("string", std::string(" padded ")).insert("f", 2.8f);
    params.insert("i", 35).insert("b", false);

    EXPECT_STREQ(params.get("literal"), "0.50");
    EXPECT_STREQ(params.get("string"), " padded ");
    EXPECT_STREQ(params.get("f"), "2.8");
    EXPECT_STREQ(params.get("i"), "35");
    EXPECT_STREQ(params.get("b"), "false");
    EXPECT_EQ(params.size(), 5u);

    // A dictionary converts implicitly.
    Dictionary dictionary;
    dictionary.insert("k", "v");
    const renderer::ParamArray converted = dictionary;
    EXPECT_STREQ(converted.get("k"), "v");
}

TEST(ParamArray, GetOptionalFallsBackToTheDefault)
{
    renderer::ParamArray params;
    params.insert("good", "7").insert("bad", "seven");

    appleseed_test::GlobalLogCapture log;
    EXPECT_EQ(params.get_optional<int>("good", 1), 7);
    EXPECT_EQ(params.get_optional<int>("absent", 1), 1);
    EXPECT_EQ(params.get_optional<int>("absent"), 0);
    EXPECT_TRUE(log.texts().empty());

    EXPECT_EQ(params.get_optional<int>("bad", 1), 1);
    const std::vector<std::string> expected = {
        "invalid value \"seven\" for parameter \"bad\", using default value."};
    EXPECT_EQ(log.texts(), expected);
}
