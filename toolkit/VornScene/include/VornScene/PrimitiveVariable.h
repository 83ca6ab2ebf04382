#ifndef VORNSCENE_PRIMITIVEVARIABLE_H
#define VORNSCENE_PRIMITIVEVARIABLE_H

#include "Vorn/Data.h"
#include "Vorn/TypedData.h"

#include <map>
#include <string>

namespace VornScene
{

// Data attached to a primitive, with how it spreads over the surface. With an index array, the
// value at element i is data[indices[i]] (so data may hold fewer, shared values); without one, it
// is data[i]. Data and indices are held by pointer: copy a variable's objects before writing them
// when they may be shared.
struct PrimitiveVariable
{
    enum Interpolation
    {
        Invalid = 0,
        // One value for the whole primitive.
        Constant = 1,
        // One value per face.
        Uniform = 2,
        // One value per vertex, interpolated with the surface's own scheme.
        Vertex = 3,
        // One value per vertex, interpolated linearly.
        Varying = 4,
        // One value per face corner, in the order of the vertex ids.
        FaceVarying = 5
    };

    PrimitiveVariable();
    PrimitiveVariable(Interpolation interpolation, Vorn::DataPtr data);
    PrimitiveVariable(Interpolation interpolation, Vorn::DataPtr data,
                      Vorn::IntVectorDataPtr indices);

    // Same interpolation, and data and indices equal in content (or both null).
    bool operator==(const PrimitiveVariable& other) const;
    bool operator!=(const PrimitiveVariable& other) const;

    Interpolation interpolation;
    Vorn::DataPtr data;
    Vorn::IntVectorDataPtr indices;
};

typedef std::map<std::string, PrimitiveVariable> PrimitiveVariableMap;

} // namespace VornScene

#endif // VORNSCENE_PRIMITIVEVARIABLE_H
