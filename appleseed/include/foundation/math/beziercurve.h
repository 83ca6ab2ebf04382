#pragma once

#include "foundation/image/color.h"
#include "foundation/math/aabb.h"
#include "foundation/math/matrix.h"
#include "foundation/math/vector.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <limits>

namespace foundation
{

// Principles: a Bezier curve of degree N: N + 1 control points, each with a width (the curve's
// full width there, not a radius; at least 0, asserted), an opacity and a colour. Every attribute
// runs along the curve in the same Bezier form as the points, so evaluating, splitting and
// transforming treat the four kinds alike. Evaluation uses de Casteljau's construction in T, so
// that t = 0 and t = 1 give the end values exactly. Indices and parameters are not checked
// (precondition: index <= N, t in [0, 1]). BezierCurveBase holds what every degree shares;
// BezierCurve1, BezierCurve2 and BezierCurve3 add evaluation and splitting, and BezierCurve3 the
// change of basis a curve object applies to B-spline and Catmull-Rom windows.
template <typename T, size_t N>
class BezierCurveBase
{
public:
    typedef T ValueType;
    typedef Vector<T, 3> VectorType;
    typedef Color<T, 3> ColorType;
    typedef Matrix<T, 4, 4> MatrixType;
    typedef AABB<T, 3> AABBType;

    static constexpr size_t Degree = N;

    // Leaves everything uninitialised.
    BezierCurveBase() = default;

    // One width, opacity and colour for every control point.
    BezierCurveBase(const VectorType ctrl_pts[N + 1], const ValueType width,
                    const ValueType opacity, const ColorType color)
    {
        assert(width >= ValueType(0));
        for (size_t i = 0; i <= N; ++i)
        {
            m_ctrl_pts[i] = ctrl_pts[i];
            m_width[i] = width;
            m_opacity[i] = opacity;
            m_color[i] = color;
        }
    }

    // A width, opacity and colour per control point.
    BezierCurveBase(const VectorType ctrl_pts[N + 1], const ValueType width[N + 1],
                    const ValueType opacity[N + 1], const ColorType color[N + 1])
    {
        for (size_t i = 0; i <= N; ++i)
        {
            assert(width[i] >= ValueType(0));
            m_ctrl_pts[i] = ctrl_pts[i];
            m_width[i] = width[i];
            m_opacity[i] = opacity[i];
            m_color[i] = color[i];
        }
    }

    // `curve` with its control points transformed as points by `xfm` (column vectors, so the
    // translation is in the last column; the result is divided by w when w is not 1); widths,
    // opacities and colours are copied as they are.
    BezierCurveBase(const BezierCurveBase& curve, const MatrixType& xfm)
    {
        for (size_t i = 0; i <= N; ++i)
        {
            m_ctrl_pts[i] = transform_point(xfm, curve.m_ctrl_pts[i]);
            m_width[i] = curve.m_width[i];
            m_opacity[i] = curve.m_opacity[i];
            m_color[i] = curve.m_color[i];
        }
    }

    size_t get_control_point_count() const { return N + 1; }
    const VectorType& get_control_point(const size_t index) const { return m_ctrl_pts[index]; }
    const ValueType& get_width(const size_t index) const { return m_width[index]; }
    const ValueType& get_opacity(const size_t index) const { return m_opacity[index]; }
    const ColorType& get_color(const size_t index) const { return m_color[index]; }

    // The box of the control points, as appleseed boxes a curve: the curve lies in the hull of its
    // control points. Its width is not added (see compute_max_width()).
    AABBType compute_bbox() const
    {
        AABBType bbox = AABBType::invalid();
        for (size_t i = 0; i <= N; ++i)
            bbox.insert(m_ctrl_pts[i]);
        return bbox;
    }

    ValueType compute_max_width() const
    {
        ValueType result = m_width[0];
        for (size_t i = 1; i <= N; ++i)
        {
            if (m_width[i] > result)
                result = m_width[i];
        }
        return result;
    }

protected:
    VectorType m_ctrl_pts[N + 1];
    ValueType m_width[N + 1];
    ValueType m_opacity[N + 1];
    ColorType m_color[N + 1];

    // Evaluation for the curves of each degree, made public by them.
    VectorType evaluate_point(const ValueType t) const { return de_casteljau(m_ctrl_pts, t); }
    ValueType evaluate_width(const ValueType t) const { return de_casteljau(m_width, t); }
    ValueType evaluate_opacity(const ValueType t) const { return de_casteljau(m_opacity, t); }
    ColorType evaluate_color(const ValueType t) const { return de_casteljau(m_color, t); }

    // The derivative of the point with respect to t: N times the curve of degree N - 1 over the
    // differences of consecutive control points.
    VectorType evaluate_tangent(const ValueType t) const
    {
        VectorType differences[N];
        for (size_t i = 0; i < N; ++i)
            differences[i] = m_ctrl_pts[i + 1] - m_ctrl_pts[i];
        return de_casteljau(differences, t) * ValueType(N);
    }

    // The halves over [0, 1/2] and [1/2, 1], every attribute split alike.
    void split_halves(BezierCurveBase& c1, BezierCurveBase& c2) const
    {
        split_values(m_ctrl_pts, c1.m_ctrl_pts, c2.m_ctrl_pts);
        split_values(m_width, c1.m_width, c2.m_width);
        split_values(m_opacity, c1.m_opacity, c2.m_opacity);
        split_values(m_color, c1.m_color, c2.m_color);
    }

private:
    static VectorType transform_point(const MatrixType& xfm, const VectorType& p)
    {
        VectorType result;
        for (size_t row = 0; row < 3; ++row)
        {
            result[row] = xfm(row, 0) * p.x + xfm(row, 1) * p.y + xfm(row, 2) * p.z + xfm(row, 3);
        }
        const ValueType w = xfm(3, 0) * p.x + xfm(3, 1) * p.y + xfm(3, 2) * p.z + xfm(3, 3);
        return w == ValueType(1) ? result : result / w;
    }

    template <typename U, size_t K>
    static U de_casteljau(const U (&values)[K], const ValueType t)
    {
        U work[K];
        std::copy(values, values + K, work);
        const ValueType s = ValueType(1) - t;
        for (size_t level = K - 1; level > 0; --level)
        {
            for (size_t i = 0; i < level; ++i)
                work[i] = work[i] * s + work[i + 1] * t;
        }
        return work[0];
    }

    // de Casteljau's construction at t = 1/2: the left half takes the first value of each level,
    // the right half the last one.
    template <typename U>
    static void split_values(const U (&values)[N + 1], U (&left)[N + 1], U (&right)[N + 1])
    {
        U work[N + 1];
        std::copy(values, values + N + 1, work);
        left[0] = work[0];
        right[N] = work[N];
        for (size_t level = 1; level <= N; ++level)
        {
            for (size_t i = 0; i + level <= N; ++i)
                work[i] = (work[i] + work[i + 1]) * ValueType(0.5);
            left[level] = work[0];
            right[N - level] = work[N - level];
        }
    }
};

// A linear segment: two control points.
template <typename T>
class BezierCurve1 : public BezierCurveBase<T, 1>
{
public:
    typedef BezierCurveBase<T, 1> Base;

    BezierCurve1() = default;
    using Base::Base;

    using Base::evaluate_color;
    using Base::evaluate_opacity;
    using Base::evaluate_point;
    using Base::evaluate_tangent;
    using Base::evaluate_width;

    void split(BezierCurve1& c1, BezierCurve1& c2) const { this->split_halves(c1, c2); }
};

// A quadratic segment: three control points.
template <typename T>
class BezierCurve2 : public BezierCurveBase<T, 2>
{
public:
    typedef BezierCurveBase<T, 2> Base;

    BezierCurve2() = default;
    using Base::Base;

    using Base::evaluate_color;
    using Base::evaluate_opacity;
    using Base::evaluate_point;
    using Base::evaluate_tangent;
    using Base::evaluate_width;

    void split(BezierCurve2& c1, BezierCurve2& c2) const { this->split_halves(c1, c2); }
};

// A cubic segment: four control points.
template <typename T>
class BezierCurve3 : public BezierCurveBase<T, 3>
{
public:
    typedef BezierCurveBase<T, 3> Base;
    typedef typename Base::ValueType ValueType;
    typedef typename Base::MatrixType MatrixType;

    BezierCurve3() = default;
    using Base::Base;

    using Base::evaluate_color;
    using Base::evaluate_opacity;
    using Base::evaluate_point;
    using Base::evaluate_tangent;
    using Base::evaluate_width;

    void split(BezierCurve3& c1, BezierCurve3& c2) const { this->split_halves(c1, c2); }

    // Replaces the four rows of points, widths, opacities and colours alike by `xfm` times them:
    // row i becomes the sum over j of xfm(i, j) times row j. With BezierInverse x BSpline (or
    // x CatmullRom) this turns a B-spline (Catmull-Rom) window into its Bezier form. Widths are
    // not checked afterwards.
    void transform_basis(const MatrixType& xfm)
    {
        transform_rows(xfm, this->m_ctrl_pts);
        transform_rows(xfm, this->m_width);
        transform_rows(xfm, this->m_opacity);
        transform_rows(xfm, this->m_color);
    }

private:
    template <typename U>
    static void transform_rows(const MatrixType& xfm, U (&rows)[4])
    {
        U result[4];
        for (size_t i = 0; i < 4; ++i)
        {
            result[i] = rows[0] * xfm(i, 0) + rows[1] * xfm(i, 1) + rows[2] * xfm(i, 2) +
                        rows[3] * xfm(i, 3);
        }
        for (size_t i = 0; i < 4; ++i)
            rows[i] = result[i];
    }
};

typedef BezierCurve1<float> BezierCurve1f;
typedef BezierCurve1<double> BezierCurve1d;
typedef BezierCurve2<float> BezierCurve2f;
typedef BezierCurve2<double> BezierCurve2d;
typedef BezierCurve3<float> BezierCurve3f;
typedef BezierCurve3<double> BezierCurve3d;

} // namespace foundation
