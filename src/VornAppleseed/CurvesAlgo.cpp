/*
 * Builds a renderer curve object from a curves primitive. The basis, the positions and then the
 * optional channels are read and checked before the object is created, because the segment loop
 * that fills it checks nothing. The basis picks both the tag given to the object and the window
 * shape the loop pushes, so the two travel together.
 */
#include "VornAppleseed/CurvesAlgo.h"

#include "CurvesSegments.h"
#include "CurvesVariables.h"
#include "MessageText.h"

#include "VornScene/CurvesPrimitive.h"

#include "Vorn/CubicBasis.h"
#include "Vorn/Exception.h"
#include "Vorn/TypedData.h"

#include "foundation/curve/curvebasis.h"
#include "foundation/utility/autoreleaseptr.h"
#include "renderer/api/object.h"
#include "renderer/api/utility.h"

#include <cstddef>
#include <string>
#include <vector>

namespace
{

using VornAppleseed::CurvesAlgo::Detail::Shape;
using VornScene::PrimitiveVariable;

// Read through the plain typed-data class, as the mesh conversion reads "P".
using V3fValues = Vorn::TypedData<std::vector<Imath::V3f>>;

// How the curve object stores the segments of one toolkit basis.
struct StoredForm
{
    foundation::CurveBasis curveBasis;
    Shape shape;
};

// The stored form for the toolkit's `basis`, which must be a standard one exactly.
StoredForm storedFormOf(const Vorn::CubicBasisf& basis)
{
    if (basis == Vorn::CubicBasisf::linear())
    {
        return {foundation::CurveBasis::Linear, Shape::Linear};
    }
    if (basis == Vorn::CubicBasisf::bezier())
    {
        return {foundation::CurveBasis::Bezier, Shape::Bezier};
    }
    if (basis == Vorn::CubicBasisf::bSpline())
    {
        // Converted matters for Varying values: a run from a = 1 to b = 3 is pushed as -1, 1, 3,
        // 5, the outer two extrapolated, and a width of -1 is raised to 0.
        return {foundation::CurveBasis::BSpline, Shape::Converted};
    }
    if (basis == Vorn::CubicBasisf::catmullRom())
    {
        return {foundation::CurveBasis::CatmullRom, Shape::Converted};
    }
    std::string matrix;
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            // Nothing goes before the first number, "; " between rows and a space between columns.
            matrix += column == 0 ? (row == 0 ? "" : "; ") : " ";
            VornAppleseed::MessageText::append(matrix, basis.matrix[row][column]);
        }
    }
    throw Vorn::Exception(VornAppleseed::MessageText::compose(
        "CurvesPrimitive has an unsupported basis: step ", basis.step, ", matrix [", matrix, "]."));
}

// The Vertex "P" of `curves`, with a value for each vertex.
const std::vector<Imath::V3f>& vertexPositions(const VornScene::CurvesPrimitive& curves)
{
    const V3fValues* p = curves.variableData<V3fValues>("P", PrimitiveVariable::Vertex);
    if (!p)
    {
        throw Vorn::Exception(
            "CurvesPrimitive does not have \"P\" primitive variable of interpolation type Vertex.");
    }
    const size_t vertices = curves.variableSize(PrimitiveVariable::Vertex);
    // Surplus values are accepted and never read, but too few would send the segment loop past the
    // end of the array.
    if (p->readable().size() < vertices)
    {
        throw Vorn::Exception(VornAppleseed::MessageText::compose(
            "CurvesPrimitive \"P\" primitive variable has ", p->readable().size(),
            " values where the curves have ", vertices, " vertices."));
    }
    // No copy is made: the reference lasts only as long as the primitive's own data.
    return p->readable();
}

} // namespace

renderer::CurveObject* VornAppleseed::CurvesAlgo::convert(const VornScene::CurvesPrimitive* curves)
{
    if (!curves)
    {
        throw Vorn::Exception("Curves primitive is null.");
    }
    const StoredForm form = storedFormOf(curves->basis());
    const std::vector<Imath::V3f>& p = vertexPositions(*curves);
    // Channels may point into the primitive's data or into themselves, so both must outlive
    // pushSegments(). Built after the checks that throw, they give no warnings for curves already
    // refused.
    const Detail::Channels channels(*curves);

    const size_t segments = curves->numSegments();
    // The holder releases the object if a later step throws.
    foundation::auto_release_ptr<renderer::CurveObject> object =
        renderer::CurveObjectFactory().create("curves", renderer::ParamArray());
    object->push_basis(form.curveBasis);
    object->push_curve_count(segments);
    // The reservation must match the kind of segment that pushSegments() adds for this shape.
    if (form.shape == Shape::Linear)
    {
        object->reserve_curves1(segments);
    }
    else
    {
        object->reserve_curves3(segments);
    }
    Detail::pushSegments(*object, form.shape, *curves, p.data(), channels);
    // Ownership passes to the caller.
    return object.release();
}
