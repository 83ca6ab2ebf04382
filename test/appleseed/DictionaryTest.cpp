/*
 * Pins down how dictionaries of strings, nested dictionaries and parameter arrays store, look up,
 * copy, compare and merge their entries. Values enter through chained insert() calls that turn
 * them into text, and leave either as that text or parsed by the templated get(). The nested type
 * keeps strings and children apart behind strings() and dictionaries(), though both count towards
 * size(). The depth test builds and walks its chain of children with loops, so that its own
 * helpers don't use up the stack. The ParamArray tests also capture the global log, because an
 * optional lookup that can't parse its value reports there.
 */
#include "appleseed/LogCapture.h"

#include "foundation/utility/containers/dictionary.h"
#include "renderer/api/utility.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

using foundation::Dictionary;
using foundation::StringDictionary;

namespace
{

// Copies the entries in iteration order, so one comparison with a literal vector checks keys,
// values and order together. The pairs own their strings and don't depend on the dictionary
// afterwards.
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
    // The keys arrive as zeta, alpha, mid, so iterating in insertion order would fail the
    // comparison below, which wants alpha, mid, zeta.
    dictionary.insert("zeta", "1").insert("alpha", "2").insert("mid", "3");
    // Inserting an existing key replaces its value and adds no entry: four inserts with three
    // distinct keys leave a size of 3.
    dictionary.insert("alpha", "replaced");

    EXPECT_EQ(dictionary.size(), 3u);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"alpha", "replaced"}, {"mid", "3"}, {"zeta", "1"}};
    EXPECT_EQ(items(dictionary), expected);

    // remove() returns the dictionary for chaining, and removing an absent key does nothing, so
    // the size goes from 3 to 2 and no further.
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
    // The text keeps six significant digits, so storing a double can lose precision: 1234567
    // becomes 1.23457e+06, which reads back as 1234570.
    EXPECT_STREQ(dictionary.get("double"), "1.23457e+06");
    EXPECT_STREQ(dictionary.get("string"), "a b");
    // A typed get() parses the stored text again; the type used at insertion isn't remembered.
    EXPECT_EQ(dictionary.get<int>("int"), -3);
    EXPECT_TRUE(dictionary.get<bool>("bool"));
}

TEST(StringDictionary, AbsentKeysAndBadValuesThrow)
{
    StringDictionary dictionary;
    dictionary.insert("word", "abc");
    EXPECT_THROW(dictionary.get("absent"), foundation::ExceptionDictionaryKeyNotFound);
    EXPECT_THROW(dictionary.get<int>("absent"), foundation::ExceptionDictionaryKeyNotFound);
    // The key exists here, so the failure has its own exception type: a caller can tell a missing
    // key from a text that doesn't parse.
    EXPECT_THROW(dictionary.get<int>("word"), foundation::ExceptionStringConversionError);
}

TEST(Dictionary, HoldsStringsAndChildren)
{
    Dictionary child;
    child.insert("inner", "1");

    Dictionary dictionary;
    // The number lands among the strings and the child among the dictionaries, and size() adds the
    // two: 1 + 1 = 2.
    dictionary.insert("outer", 2).insert("child", child);
    EXPECT_EQ(dictionary.size(), 2u);
    EXPECT_TRUE(dictionary.strings().exist("outer"));
    EXPECT_FALSE(dictionary.strings().exist("child"));
    ASSERT_TRUE(dictionary.dictionaries().exist("child"));
    EXPECT_STREQ(dictionary.dictionaries().get("child").get("inner"), "1");
    // "outer" does exist, but as a string. A lookup among the children must not see it.
    EXPECT_THROW(dictionary.dictionaries().get("outer"),
                 foundation::ExceptionDictionaryKeyNotFound);

    // Children are copies, compared by value.
    child.insert("inner", "changed");
    EXPECT_STREQ(dictionary.dictionaries().get("child").get("inner"), "1");
    Dictionary copy(dictionary);
    EXPECT_EQ(copy, dictionary);
    // get() returns a reference into the copy, so this edits the child in place. Only a value one
    // level down differs now, which shows that comparison descends into children.
    copy.dictionaries().get("child").insert("inner", "changed");
    EXPECT_NE(copy, dictionary);

    dictionary.clear();
    EXPECT_TRUE(dictionary.empty());
}

// However a dictionary came to be empty (never filled, cleared, emptied key by key, copied or
// assigned from an empty one), it behaves as a fresh one, and filling it afterwards
// leaves the dictionaries it came from alone.
TEST(Dictionary, EmptyDictionariesBehaveAlikeAndFillIndependently)
{
    Dictionary filled;
    // These two keys are the ones that the rows remove and the loop looks up, so they have to stay
    // in step with the code below.
    filled.insert("key", "value").insert("child", Dictionary().insert("inner", "1"));
    const Dictionary empty;
    const struct
    {
        const char* name;
        // A lambda converts to a plain function pointer only if it captures nothing, so the source
        // dictionaries are passed as arguments.
        Dictionary (*make)(const Dictionary& filled, const Dictionary& empty);
    } rows[] = {
        {"fresh", [](const Dictionary&, const Dictionary&) { return Dictionary(); }},
        {"cleared",
         [](const Dictionary& filled, const Dictionary&)
         {
             Dictionary dictionary(filled);
             dictionary.clear();
             return dictionary;
         }},
        {"emptied key by key",
         [](const Dictionary& filled, const Dictionary&)
         {
             Dictionary dictionary(filled);
             dictionary.strings().remove("key");
             dictionary.dictionaries().remove("child");
             return dictionary;
         }},
        {"copied from an empty one",
         [](const Dictionary&, const Dictionary& empty) { return Dictionary(empty); }},
        {"assigned from an empty one",
         [](const Dictionary& filled, const Dictionary& empty)
         {
             Dictionary dictionary(filled);
             dictionary = empty;
             return dictionary;
         }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        Dictionary dictionary = row.make(filled, empty);
        EXPECT_TRUE(dictionary.empty());
        EXPECT_EQ(dictionary.size(), 0u);
        EXPECT_TRUE(dictionary.strings().begin() == dictionary.strings().end());
        EXPECT_TRUE(dictionary.dictionaries().begin() == dictionary.dictionaries().end());
        EXPECT_EQ(dictionary, empty);
        EXPECT_NE(dictionary, filled);
        EXPECT_FALSE(dictionary.strings().exist("key"));
        EXPECT_THROW(dictionary.get("key"), foundation::ExceptionDictionaryKeyNotFound);
        EXPECT_THROW(dictionary.dictionaries().get("child"),
                     foundation::ExceptionDictionaryKeyNotFound);
        // Removing from a dictionary that is already empty has to be harmless, whichever way it
        // became empty.
        dictionary.strings().remove("key");
        dictionary.dictionaries().remove("child");

        // The copy is taken while the dictionary is still empty. If the two shared storage, the
        // inserts on the next line would show up in the copy and it would no longer equal `empty`.
        Dictionary copy(dictionary);
        dictionary.insert("key", "value").insert("child", Dictionary().insert("inner", "1"));
        EXPECT_EQ(dictionary, filled);
        EXPECT_EQ(copy, empty);
        // Both sources are used again by the following rows, so a row that altered them would also
        // spoil the later ones.
        EXPECT_STREQ(filled.get("key"), "value");
        EXPECT_TRUE(empty.empty());
    }
}

TEST(Dictionary, MergeReplacesStringsAndMergesChildren)
{
    Dictionary target;
    target.insert("kept", "1").insert("replaced", "old");
    target.insert("child", Dictionary().insert("a", "1"));

    Dictionary source;
    source.insert("replaced", "new").insert("added", "2");
    source.insert("child", Dictionary().insert("b", "2"));

    // "replaced" goes from old to new and "added" comes in, while "kept" stays because the source
    // lacks it. The child ends up with "a" from the target and "b" from the source; replacing it
    // whole would lose "a".
    target.merge(source);
    EXPECT_STREQ(target.get("kept"), "1");
    EXPECT_STREQ(target.get("replaced"), "new");
    EXPECT_STREQ(target.get("added"), "2");
    EXPECT_STREQ(target.dictionaries().get("child").get("a"), "1");
    EXPECT_STREQ(target.dictionaries().get("child").get("b"), "2");
}

TEST(Dictionary, MergeGoesThroughEveryLevel)
{
    // Children present on both sides merge level by level; absent ones are copied whole.
    Dictionary target;
    target.insert("a", Dictionary()
                           .insert("s", "old")
                           .insert("b", Dictionary().insert("t", "1"))
                           .insert("kept", Dictionary().insert("k", "1")));

    Dictionary source;
    source.insert(
        "a",
        Dictionary()
            .insert("s", "new")
            .insert("b", Dictionary().insert("u", "2").insert("c", Dictionary().insert("v", "3")))
            .insert("added", Dictionary().insert("d", Dictionary().insert("w", "4"))));
    // Inside "a", "s" is overwritten. "b" is on both sides, so it keeps "t" and gains "u" and "c".
    // "kept" is untouched, and "added" arrives with everything below it.
    target.merge(source);

    Dictionary expected;
    expected.insert("a",
                    Dictionary()
                        .insert("s", "new")
                        .insert("b", Dictionary().insert("t", "1").insert("u", "2").insert(
                                         "c", Dictionary().insert("v", "3")))
                        .insert("kept", Dictionary().insert("k", "1"))
                        .insert("added", Dictionary().insert("d", Dictionary().insert("w", "4"))));
    EXPECT_EQ(target, expected);

    // Merging a dictionary into itself changes nothing.
    target.merge(target);
    EXPECT_EQ(target, expected);
}

namespace
{

// The child "next" of each level, `levels` deep below `root`; the deepest holds "depth".
void nest(Dictionary& root, const size_t levels)
{
    Dictionary* level = &root;
    for (size_t i = 0; i < levels; ++i)
    {
        level->insert("next", Dictionary());
        // insert() stores a copy of its argument, so the next level has to be fetched back from
        // its parent; a pointer to the temporary would dangle.
        level = &level->dictionaries().get("next");
    }
    // With zero levels the loop doesn't run and "depth" lands on the root itself.
    level->insert("depth", levels);
}

// Follows "next" until a level lacks it, and returns the root if it has no such child. The
// reference points into the given dictionary and dies with that level.
Dictionary& deepest(Dictionary& root)
{
    Dictionary* level = &root;
    while (level->dictionaries().exist("next"))
        level = &level->dictionaries().get("next");
    return *level;
}

} // namespace

TEST(Dictionary, NestsDeeperThanTheStackReaches)
{
    // Far deeper than a call per level would survive under AddressSanitizer.
    const size_t levels = 100000;
    Dictionary original;
    nest(original, levels);

    Dictionary copy(original);
    EXPECT_EQ(copy, original);
    EXPECT_STREQ(deepest(copy).get("depth"), "100000");

    // Only the last level differs now, so the comparison has to go through all 100000 children to
    // notice.
    deepest(copy).insert("depth", "changed");
    EXPECT_NE(copy, original);
    // Every level exists on both sides, so the merge descends to the bottom and puts "100000" back
    // over "changed".
    copy.merge(original);
    EXPECT_EQ(copy, original);

    // One level more on one side only.
    deepest(copy).insert("next", Dictionary());
    // Compared both ways round, because a comparison that walked only the left side's children
    // would miss one that only the right side has.
    EXPECT_NE(copy, original);
    EXPECT_NE(original, copy);

    // Merging copies what the target lacks, however deep.
    Dictionary shallow;
    shallow.insert("other", "1");
    shallow.merge(original);
    EXPECT_STREQ(deepest(shallow).get("depth"), "100000");

    renderer::ParamArray params;
    // Wrapping the chain in a ParamArray adds one more level and sends copying, comparing and
    // assigning through that type as well.
    params.insert("nested", original);
    const renderer::ParamArray params_copy = params;
    EXPECT_EQ(params_copy, params);
    // Assigning an empty array drops the old contents, so the whole chain is destroyed here.
    params = renderer::ParamArray();
    EXPECT_TRUE(params.empty());

    copy.clear();
    EXPECT_TRUE(copy.empty());
    // The rest is destroyed on leaving the scope.
}

TEST(ParamArray, InsertStoresStringsAsIsAndNumbersAsText)
{
    renderer::ParamArray params;
    // Text is stored untouched: "0.50" keeps its trailing zero and " padded " its spaces. Numbers
    // are formatted instead, so 2.8f, which has no exact binary form, is still stored as "2.8".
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

    // An absent key is an ordinary case and logs nothing, so the log must still be empty after the
    // first three lookups.
    appleseed_test::GlobalLogCapture log;
    EXPECT_EQ(params.get_optional<int>("good", 1), 7);
    EXPECT_EQ(params.get_optional<int>("absent", 1), 1);
    // With no default given, the fallback for an int is 0.
    EXPECT_EQ(params.get_optional<int>("absent"), 0);
    EXPECT_TRUE(log.texts().empty());

    // A value that is present but can't be parsed also yields the default, but leaves one message
    // naming the value and the parameter.
    EXPECT_EQ(params.get_optional<int>("bad", 1), 1);
    const std::vector<std::string> expected = {
        "invalid value \"seven\" for parameter \"bad\", using default value."};
    EXPECT_EQ(log.texts(), expected);
}
