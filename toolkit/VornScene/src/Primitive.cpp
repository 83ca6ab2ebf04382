/*
 * Manages the named variables of a primitive: copying, comparing, blending them with another
 * primitive's, and reading them with or without indices. Blending starts from a full copy of this
 * primitive and overwrites only the data that can be interpolated, so whatever cannot be matched
 * keeps this primitive's value. The two readers differ in ownership: expandedData() returns a new
 * object, nonIndexedData() a pointer to the stored one.
 */
#include "VornScene/Primitive.h"

#include "DataEquality.h"
#include "VectorData.h"

#include "Vorn/Exception.h"
#include "Vorn/ObjectInterpolator.h"

#include <boost/format.hpp>

namespace VornScene
{

Primitive::Primitive() = default;

Primitive::Primitive(const Primitive& other) : Vorn::Object(other), variables(other.variables)
{
    // Copying the map copied only pointers; each object is replaced by its own copy so that
    // writing to one primitive leaves the other unchanged.
    for (auto& [name, variable] : variables)
    {
        if (variable.data)
        {
            variable.data = variable.data->copy();
        }
        if (variable.indices)
        {
            variable.indices = variable.indices->copy();
        }
    }
}

Primitive::~Primitive() = default;

bool Primitive::isEqualTo(const Vorn::Object* other) const
{
    return Vorn::Object::isEqualTo(other) &&
           variables == static_cast<const Primitive*>(other)->variables;
}

bool Primitive::blendVariables(const Primitive* other, double x, Primitive* result) const
{
    for (const auto& [name, variable] : variables)
    {
        const auto it = other->variables.find(name);
        if (it == other->variables.end() || it->second.interpolation != variable.interpolation)
        {
            continue;
        }
        const PrimitiveVariable& otherVariable = it->second;
        size_t size = 0;
        size_t otherSize = 0;
        // Different lengths, say 4 and 6 values, abandon the whole blend, even when the indices
        // differ too, because this test comes before theirs. Data that is not a listed vector type
        // skips it.
        if (Detail::vectorDataSize(variable.data.get(), size) &&
            Detail::vectorDataSize(otherVariable.data.get(), otherSize) && size != otherSize)
        {
            return false;
        }
        if (!Detail::equalData(variable.indices.get(), otherVariable.indices.get()))
        {
            continue;
        }
        const Vorn::ObjectPtr blend =
            Vorn::linearObjectInterpolation(variable.data.get(), otherVariable.data.get(), x);
        if (Vorn::DataPtr data = Vorn::runTimeCast<Vorn::Data>(blend))
        {
            // Only the data is replaced: `result` must already be a copy of this primitive, which
            // supplies the interpolation and indices. Without a blend, the copied value stays.
            result->variables[name].data = std::move(data);
        }
    }
    return true;
}

Vorn::ObjectPtr Primitive::blendedCopy(const Primitive* other, double x) const
{
    // copy() makes an object of the derived class, so a CurvesPrimitive blends into a
    // CurvesPrimitive. If blending fails, this partly written copy is dropped.
    const PrimitivePtr result = boost::static_pointer_cast<Primitive>(copy());
    if (!blendVariables(other, x, result.get()))
    {
        return nullptr;
    }
    return result;
}

Vorn::DataPtr Primitive::expandedData(const std::string& name,
                                      PrimitiveVariable::Interpolation requiredInterpolation) const
{
    const auto it = variables.find(name);
    if (it == variables.end() || (requiredInterpolation != PrimitiveVariable::Invalid &&
                                  it->second.interpolation != requiredInterpolation))
    {
        return nullptr;
    }
    const PrimitiveVariable& variable = it->second;
    size_t size = 0;
    if (!Detail::vectorDataSize(variable.data.get(), size))
    {
        return nullptr;
    }
    if (!variable.indices)
    {
        return variable.data->copy();
    }
    const std::vector<int>& indices = variable.indices->readable();
    // gather() reads without bounds checks, so every index is tested first.
    for (size_t i = 0; i < indices.size(); ++i)
    {
        if (indices[i] < 0 || size_t(indices[i]) >= size)
        {
            throw Vorn::Exception(boost::format("Primitive::expandedVariableData(): index %1% at "
                                                "position %2% of primitive variable '%3%' is "
                                                "outside its %4% values") %
                                  indices[i] % i % name % size);
        }
    }
    Vorn::DataPtr result;
    // Values {a, b} with indices {1, 0, 1} become {b, a, b}. The size query above used the same
    // dispatch, so the type is known to be handled and `result` gets set.
    Detail::dispatchVectorData(variable.data.get(), [&](const auto* typed)
                               { result = Detail::gather(typed, indices, nullptr); });
    return result;
}

const Vorn::Data*
Primitive::nonIndexedData(const std::string& name,
                          PrimitiveVariable::Interpolation requiredInterpolation) const
{
    const auto it = variables.find(name);
    if (it == variables.end())
    {
        return nullptr;
    }
    const PrimitiveVariable& variable = it->second;
    // Tested before the indices, so an indexed variable of another interpolation gives null
    // instead of throwing.
    if (requiredInterpolation != PrimitiveVariable::Invalid &&
        variable.interpolation != requiredInterpolation)
    {
        return nullptr;
    }
    if (variable.indices)
    {
        // Appended rather than formatted: a formatter fills the stream facets' lazily built
        // caches, unguarded, so that this refusal made on several threads at once would race.
        throw Vorn::Exception(
            "Primitive::variableData() can only be used for non-indexed variables. Use "
            "Primitive::expandedVariableData() or access Primitive::variables directly. Primitive "
            "variable name: '" +
            name + "'");
    }
    return variable.data.get();
}

} // namespace VornScene
