/*
 * Pairs an interpolation with data and optional indices, and compares such variables by content.
 */
#include "VornScene/PrimitiveVariable.h"

#include "DataEquality.h"

namespace VornScene
{

PrimitiveVariable::PrimitiveVariable() : interpolation(Invalid) {}

PrimitiveVariable::PrimitiveVariable(Interpolation interpolation, Vorn::DataPtr data)
    : interpolation(interpolation), data(std::move(data))
{
}

// Inside each initializer's parentheses the name means the parameter, not the member it shadows.
PrimitiveVariable::PrimitiveVariable(Interpolation interpolation, Vorn::DataPtr data,
                                     Vorn::IntVectorDataPtr indices)
    : interpolation(interpolation), data(std::move(data)), indices(std::move(indices))
{
}

// Data and indices are compared separately, without expanding: values {5, 7} with indices {0, 1,
// 0} do not equal plain {5, 7, 5}.
bool PrimitiveVariable::operator==(const PrimitiveVariable& other) const
{
    return interpolation == other.interpolation &&
           Detail::equalData(data.get(), other.data.get()) &&
           Detail::equalData(indices.get(), other.indices.get());
}

bool PrimitiveVariable::operator!=(const PrimitiveVariable& other) const
{
    return !(*this == other);
}

} // namespace VornScene
