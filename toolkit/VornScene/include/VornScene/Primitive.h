#ifndef VORNSCENE_PRIMITIVE_H
#define VORNSCENE_PRIMITIVE_H

#include "VornScene/PrimitiveVariable.h"

#include "Vorn/Object.h"

#include <string>

namespace VornScene
{

// The base of renderable geometry: a set of named primitive variables over a topology that the
// derived class defines. Variables are not checked against the topology when they are set; the
// functions that read them say what they require. Not thread-safe for writing.
class Primitive : public Vorn::Object
{
public:
    VORN_DECLARE_OBJECT(Primitive, Vorn::Object, Vorn::PrimitiveTypeId);

    Primitive();
    // Deep: each variable's data and indices are copied (cheap, their storage is copy-on-write).
    Primitive(const Primitive& other);
    Primitive& operator=(const Primitive&) = delete;

    PrimitiveVariableMap variables;

    // The number of values a variable of `interpolation` needs on this primitive; 0 for Invalid.
    virtual size_t variableSize(PrimitiveVariable::Interpolation interpolation) const = 0;

    // The data of variable `name` as a T, when that is what it holds. Null when the variable is
    // absent, when `requiredInterpolation` is not Invalid and differs from the variable's, or when
    // the data is not a T (runTimeCast). Throws Vorn::Exception "Primitive::variableData() can only
    // be used for non-indexed variables. Use Primitive::expandedVariableData() or access
    // Primitive::variables directly. Primitive variable name: '<name>'" when the variable passes
    // the interpolation test and has an index array; the type is tested after that.
    template <typename T>
    T* variableData(
        const std::string& name,
        PrimitiveVariable::Interpolation requiredInterpolation = PrimitiveVariable::Invalid);
    template <typename T>
    const T* variableData(
        const std::string& name,
        PrimitiveVariable::Interpolation requiredInterpolation = PrimitiveVariable::Invalid) const;

    // The values of variable `name` one per element, as a new T: data[indices[i]] for an indexed
    // variable, a copy of the data (sharing its storage) for one without indices. Null when the
    // variable is absent, of another interpolation than a required one, not vector data, or not a
    // T. Throws Vorn::Exception naming the variable when an index is outside the data.
    template <typename T>
    boost::intrusive_ptr<T> expandedVariableData(
        const std::string& name,
        PrimitiveVariable::Interpolation requiredInterpolation = PrimitiveVariable::Invalid) const;

    // True for a primitive of the same type with equal variables.
    bool isEqualTo(const Vorn::Object* other) const override;

protected:
    ~Primitive() override;

    // Fills `result` (a copy of this primitive) with the blend of this primitive's variables and
    // `other`'s at `x`: a variable of `other` with the same name and interpolation is blended with
    // Vorn::linearObjectInterpolation when both have equal index arrays (or none) and the blend
    // succeeds; otherwise the variable is kept as this primitive's. Returns false, leaving
    // `result` half-done, when such a pair holds vector data of different lengths.
    bool blendVariables(const Primitive* other, double x, Primitive* result) const;

    // A copy of this primitive with its variables blended with `other`'s by blendVariables; null
    // when blendVariables returns false. The topologies are the caller's to compare first.
    Vorn::ObjectPtr blendedCopy(const Primitive* other, double x) const;

private:
    // The variable's expanded data, as expandedVariableData, whatever its type.
    Vorn::DataPtr expandedData(const std::string& name,
                               PrimitiveVariable::Interpolation requiredInterpolation) const;
    // The variable's data after the interpolation and index tests of variableData.
    const Vorn::Data* nonIndexedData(const std::string& name,
                                     PrimitiveVariable::Interpolation requiredInterpolation) const;
};

VORN_DECLARE_PTR(Primitive)

template <typename T>
T* Primitive::variableData(const std::string& name,
                           PrimitiveVariable::Interpolation requiredInterpolation)
{
    return const_cast<T*>(Vorn::runTimeCast<T>(nonIndexedData(name, requiredInterpolation)));
}

template <typename T>
const T* Primitive::variableData(const std::string& name,
                                 PrimitiveVariable::Interpolation requiredInterpolation) const
{
    return Vorn::runTimeCast<T>(nonIndexedData(name, requiredInterpolation));
}

template <typename T>
boost::intrusive_ptr<T>
Primitive::expandedVariableData(const std::string& name,
                                PrimitiveVariable::Interpolation requiredInterpolation) const
{
    return Vorn::runTimeCast<T>(expandedData(name, requiredInterpolation));
}

} // namespace VornScene

#endif // VORNSCENE_PRIMITIVE_H
