/*
 * Checks that an exception's what() is exactly its message, and that a cancelled Canceller makes
 * check() throw.
 */
#include "Vorn/Canceller.h"
#include "Vorn/Exception.h"

#include <boost/format.hpp>
#include <gtest/gtest.h>

namespace
{

using namespace Vorn;

TEST(VornExceptionTest, WhatIsTheMessageAlone)
{
    const std::string text =
        "MeshPrimitive does not have \"P\" primitive variable of interpolation "
        "type Vertex.";
    EXPECT_STREQ(Exception(text).what(), text.c_str());
    EXPECT_STREQ(Exception("").what(), "");
    EXPECT_STREQ(Exception(boost::format("name: '%1%'") % "P").what(), "name: 'P'");
}

TEST(VornExceptionTest, CancellerThrowsCancelledOnceCancelled)
{
    EXPECT_NO_THROW(Canceller::check(nullptr));
    Canceller canceller;
    EXPECT_FALSE(canceller.cancelled());
    EXPECT_NO_THROW(Canceller::check(&canceller));
    canceller.cancel();
    EXPECT_TRUE(canceller.cancelled());
    // A try block instead of EXPECT_THROW, so that both type and text can be examined. Catching
    // the base class shows that code handling Exception also receives Cancelled.
    try
    {
        Canceller::check(&canceller);
        FAIL() << "no exception";
    }
    catch (const Exception& e)
    {
        EXPECT_NE(dynamic_cast<const Cancelled*>(&e), nullptr);
        EXPECT_STREQ(e.what(), "Cancelled");
    }
}

} // namespace
