#include "renderer/modeling/object/curveobjectwriter.h"

#include "foundation/curve/curvebasis.h"
#include "foundation/math/beziercurve.h"
#include "renderer/global/globallogger.h"
#include "renderer/modeling/object/curveobject.h"

#include "objectfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <string>

namespace renderer
{

namespace
{

const char Signature[] = "BINARYCURVE";
const std::uint16_t Version = 2;

constexpr size_t Uint32Limit = std::numeric_limits<std::uint32_t>::max();

bool same_bits(const float a, const float b)
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

// Whether `next` starts where `previous` ends: the joint point the same in position, width,
// opacity and colour, bit for bit, so that one point of the file stands for both.
template <typename Curve>
bool joins(const Curve& previous, const Curve& next)
{
    const size_t last = previous.get_control_point_count() - 1;
    const GVector3& p = previous.get_control_point(last);
    const GVector3& q = next.get_control_point(0);
    const auto& c = previous.get_color(last);
    const auto& d = next.get_color(0);
    return same_bits(p.x, q.x) && same_bits(p.y, q.y) && same_bits(p.z, q.z) &&
           same_bits(previous.get_width(last), next.get_width(0)) &&
           same_bits(previous.get_opacity(last), next.get_opacity(0)) && same_bits(c.r, d.r) &&
           same_bits(c.g, d.g) && same_bits(c.b, d.b);
}

// The segments of one kind (curve-1 or curve-3) of an object, as the strands of one block: a
// strand runs on over every next segment that joins it, while its point count fits a uint32, and
// a reader that cuts strands by the block's basis gets the same segments back.
template <typename Curve>
class Strands
{
public:
    typedef const Curve& (CurveObject::*Get)(const size_t) const;

    Strands(const CurveObject& object, const size_t count, const Get get)
        : m_object(object), m_count(count), m_get(get)
    {
    }

    const Curve& segment(const size_t i) const { return (m_object.*m_get)(i); }

    // The first segment after the strand that starts at segment `first`.
    size_t end_of_strand(const size_t first) const
    {
        size_t end = first + 1;
        size_t points = Points;
        while (end < m_count && points <= Uint32Limit - Degree &&
               joins(segment(end - 1), segment(end)))
        {
            points += Degree;
            ++end;
        }
        return end;
    }

    size_t count_strands() const
    {
        size_t strands = 0;
        for (size_t first = 0; first < m_count; first = end_of_strand(first))
            ++strands;
        return strands;
    }

    // The block of `strand_count` (count_strands()) strands: the basis, the strand count, then each
    // strand's point count, positions, widths, opacities and colours.
    void write(object_file::LZ4BlockWriter& output, const foundation::CurveBasis basis,
               const size_t strand_count) const
    {
        output.put_uint8(static_cast<std::uint8_t>(basis));
        output.put_uint32(static_cast<std::uint32_t>(strand_count));
        for (size_t first = 0; first < m_count;)
        {
            const size_t end = end_of_strand(first);
            output.put_uint32(static_cast<std::uint32_t>(1 + (end - first) * Degree));
            for_each_point(first, end,
                           [&](const Curve& curve, const size_t k)
                           {
                               const GVector3& point = curve.get_control_point(k);
                               output.put_float(point.x);
                               output.put_float(point.y);
                               output.put_float(point.z);
                           });
            for_each_point(first, end,
                           [&](const Curve& curve, const size_t k)
                           { output.put_float(curve.get_width(k)); });
            for_each_point(first, end,
                           [&](const Curve& curve, const size_t k)
                           { output.put_float(curve.get_opacity(k)); });
            for_each_point(first, end,
                           [&](const Curve& curve, const size_t k)
                           {
                               const auto& color = curve.get_color(k);
                               output.put_float(color.r);
                               output.put_float(color.g);
                               output.put_float(color.b);
                           });
            first = end;
        }
    }

private:
    static constexpr size_t Points = Curve::Degree + 1;
    static constexpr size_t Degree = Curve::Degree;

    // Calls visit(segment, point index) for every point of the strand of segments [first, end),
    // each joint once.
    template <typename Visit>
    void for_each_point(const size_t first, const size_t end, const Visit& visit) const
    {
        visit(segment(first), 0);
        for (size_t i = first; i < end; ++i)
        {
            const Curve& curve = segment(i);
            for (size_t k = 1; k < Points; ++k)
                visit(curve, k);
        }
    }

    const CurveObject& m_object;
    const size_t m_count;
    const Get m_get;
};

// Writes the file of one block of `strands` in `basis`; the error text, or an empty one.
template <typename Curve>
std::string write_curve_file(const char* filepath, const Strands<Curve>& strands,
                             const foundation::CurveBasis basis)
{
    const size_t count = strands.count_strands();
    if (count > Uint32Limit)
        return std::to_string(count) + " strands do not fit a block";
    return object_file::write_file_atomically(filepath,
                                              [&](std::FILE* file)
                                              {
                                                  const int error = object_file::write_head(
                                                      file, Signature, Version);
                                                  if (error != 0)
                                                      return error;
                                                  object_file::LZ4BlockWriter output(file);
                                                  strands.write(output, basis, count);
                                                  return output.finish();
                                              });
}

} // namespace

bool CurveObjectWriter::write(const CurveObject& object, const char* filepath)
{
    if (filepath == nullptr)
    {
        RENDERER_LOG_ERROR("failed to write curve file: no file path.");
        return false;
    }

    const size_t count1 = object.get_curve1_count();
    const size_t count3 = object.get_curve3_count();
    std::string error;
    try
    {
        if (count1 > 0 && count3 > 0)
        {
            error = std::to_string(count1) + " linear and " + std::to_string(count3) +
                    " cubic segments, which no single file can hold";
        }
        else if (count1 > 0 ||
                 (count3 == 0 && object.get_basis() == foundation::CurveBasis::Linear))
        {
            error = write_curve_file(filepath,
                                     Strands<Curve1Type>(object, count1, &CurveObject::get_curve1),
                                     foundation::CurveBasis::Linear);
        }
        else
        {
            // Cubic segments are stored in Bezier form, whatever the object's basis.
            error = write_curve_file(filepath,
                                     Strands<Curve3Type>(object, count3, &CurveObject::get_curve3),
                                     foundation::CurveBasis::Bezier);
        }
    }
    catch (const std::exception& e)
    {
        error = e.what();
    }

    if (error.empty())
        return true;
    RENDERER_LOG_ERROR("failed to write curve file %s: %s.", filepath, error.c_str());
    return false;
}

} // namespace renderer
