#ifndef VORNAPPLESEED_FUZZ_FUZZ_INPUT_H
#define VORNAPPLESEED_FUZZ_FUZZ_INPUT_H

// What the harnesses share: toolkit values drawn from the fuzzer's bytes, and the checks that
// stop the run with a message when a property fails. Nothing is kept out of the generated input:
// NUL characters, deep chains, INT_MAX vertex ids, infinite and not-a-number directions, times and
// shutters are all drawn.

#include "Vorn/CubicBasis.h"
#include "Vorn/Exception.h"
#include "Vorn/GeometricTypedData.h"
#include "Vorn/MessageHandler.h"
#include "Vorn/Spline.h"
#include "Vorn/TypedData.h"

#include <Imath/ImathColor.h>
#include <Imath/ImathMatrix.h>
#include <Imath/ImathVec.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <limits>
#include <string>
#include <vector>

namespace FuzzInput
{

// --- Checks --------------------------------------------------------------------------------------

[[noreturn]] inline void fail(const char* what, const std::string& detail = std::string())
{
    std::fprintf(stderr, "property failed: %s%s%s\n", what, detail.empty() ? "" : ": ",
                 detail.c_str());
    std::abort();
}

inline void check(bool condition, const char* what, const std::string& detail = std::string())
{
    if (!condition)
        fail(what, detail);
}

// Runs `f`; a Vorn::Exception with a text is an accepted outcome (false), anything else that
// escapes stops the run. True when `f` returned.
template <typename F>
bool onlyVornExceptions(F&& f)
{
    try
    {
        f();
        return true;
    }
    catch (const Vorn::Exception& e)
    {
        check(e.what() != nullptr && e.what()[0] != '\0', "Vorn::Exception without a text");
        return false;
    }
    catch (const std::exception& e)
    {
        fail("an exception other than Vorn::Exception escaped", e.what());
    }
    catch (...)
    {
        fail("an exception of unknown type escaped");
    }
}

// --- Values --------------------------------------------------------------------------------------

class Source
{
public:
    // Warnings of the conversions are discarded: the harnesses check results, not messages.
    Source(const unsigned char* data, size_t size) : m_bytes(data, size)
    {
        static const Vorn::MessageHandler::Scope silence(nullptr);
    }

    bool empty() { return m_bytes.remaining_bytes() == 0; }
    bool boolean() { return m_bytes.ConsumeBool(); }
    template <typename T>
    T in(T low, T high)
    {
        return m_bytes.ConsumeIntegralInRange<T>(low, high);
    }
    template <typename T, size_t N>
    const T& pick(const T (&choices)[N])
    {
        return choices[in<size_t>(0, N - 1)];
    }

    // Any float, the special ones often: zeros, NaN, infinities, extremes, subnormals.
    float anyFloat()
    {
        const float specials[] = {0.0f,
                                  -0.0f,
                                  1.0f,
                                  -1.0f,
                                  0.5f,
                                  std::numeric_limits<float>::quiet_NaN(),
                                  std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(),
                                  std::numeric_limits<float>::max(),
                                  std::numeric_limits<float>::lowest(),
                                  std::numeric_limits<float>::min(),
                                  std::numeric_limits<float>::denorm_min(),
                                  1e6f,
                                  1e-7f};
        if (boolean())
            return pick(specials);
        return m_bytes.ConsumeFloatingPoint<float>();
    }

    // A finite float within +-limit.
    float finite(float limit) { return m_bytes.ConsumeFloatingPointInRange<float>(-limit, limit); }

    // A direction for "N" or "uTangent": zero, tiny, huge, unnormalised, infinite and
    // not-a-number ones included.
    Imath::V3f direction()
    {
        if (boolean())
            return Imath::V3f(anyFloat(), anyFloat(), anyFloat());
        const float limit = boolean() ? 1.0f : 1e18f;
        return Imath::V3f(finite(limit), finite(limit), finite(limit));
    }

    // A short name made of fragments that the naming rules treat specially.
    std::string name()
    {
        const char* fragments[] = {"wood", "a", "_",  "_2",   "2",  "%",   "%1%", "%s",
                                   " ",    ".", "\"", "osl:", "in", "out", "r"};
        std::string result;
        for (int n = in(0, 3); n > 0; --n)
        {
            if (in(0, 7) == 7)
                result.push_back('\0');
            result += pick(fragments);
        }
        return result;
    }

    std::string text(size_t maxLength) { return m_bytes.ConsumeRandomLengthString(maxLength); }

    // A toolkit value of any type the parameter conversions know, of several they do not, or
    // null.
    Vorn::DataPtr data()
    {
        switch (in(0, 18))
        {
        case 0:
            return nullptr;
        case 1:
            return new Vorn::FloatData(anyFloat());
        case 2:
            return new Vorn::IntData(
                in(std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
        case 3:
            return new Vorn::BoolData(boolean());
        case 4:
            return new Vorn::StringData(text(16));
        case 5:
            return new Vorn::V2iData(Imath::V2i(in(-9, 9), in(-9, 9)));
        case 6:
            return new Vorn::V3fData(Imath::V3f(anyFloat(), anyFloat(), anyFloat()));
        case 7:
            return new Vorn::Color3fData(Imath::Color3f(anyFloat(), anyFloat(), anyFloat()));
        case 8:
            return new Vorn::M44fData(matrix());
        case 9:
            return new Vorn::FloatVectorData(floats(in(0, 8)));
        case 10:
        {
            std::vector<int> values(in(0, 8));
            for (int& value : values)
                value = in(-1000, 1000);
            return new Vorn::IntVectorData(values);
        }
        case 11:
        {
            std::vector<Imath::Color3f> values(in(0, 4));
            for (Imath::Color3f& value : values)
                value = Imath::Color3f(anyFloat(), anyFloat(), anyFloat());
            return new Vorn::Color3fVectorData(values);
        }
        case 12:
        {
            Vorn::Splineff spline(basis());
            for (int n = in(0, 5); n > 0; --n)
                spline.points.emplace(anyFloat(), anyFloat());
            return new Vorn::SplineffData(spline);
        }
        case 13:
        {
            Vorn::SplinefColor3f spline(basis());
            for (int n = in(0, 5); n > 0; --n)
                spline.points.emplace(anyFloat(), Imath::Color3f(anyFloat(), anyFloat(), 0));
            return new Vorn::SplinefColor3fData(spline);
        }
        case 14:
            return new Vorn::DoubleData(anyFloat());
        case 15:
            return new Vorn::V2fData(Imath::V2f(anyFloat(), anyFloat()));
        case 16:
            return new Vorn::M33fData(Imath::M33f(anyFloat()));
        case 17:
            return new Vorn::V3fVectorData(std::vector<Imath::V3f>(in(0, 3)));
        default:
            return new Vorn::StringVectorData(std::vector<std::string>(in(0, 3), text(4)));
        }
    }

    std::vector<float> floats(size_t count)
    {
        std::vector<float> values(count);
        for (float& value : values)
            value = anyFloat();
        return values;
    }

    Imath::M44f matrix()
    {
        Imath::M44f result;
        for (int i = 0; i < 4; ++i)
        {
            for (int j = 0; j < 4; ++j)
                result[i][j] = boolean() ? result[i][j] : anyFloat();
        }
        return result;
    }

    // One of the standard bases, or one a single element or the step away from it.
    Vorn::CubicBasisf basis()
    {
        const Vorn::CubicBasisf* standard[] = {
            &Vorn::CubicBasisf::bezier(), &Vorn::CubicBasisf::bSpline(),
            &Vorn::CubicBasisf::linear(), &Vorn::CubicBasisf::catmullRom()};
        Vorn::CubicBasisf result = *pick(standard);
        switch (in(0, 3))
        {
        case 0:
            result.matrix[in(0, 3)][in(0, 3)] = anyFloat();
            break;
        case 1:
            result.step = in(0u, 4u);
            break;
        default:
            break;
        }
        return result;
    }

private:
    FuzzedDataProvider m_bytes;
};

} // namespace FuzzInput

#endif // VORNAPPLESEED_FUZZ_FUZZ_INPUT_H
