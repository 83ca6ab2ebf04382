#include "VornAppleseed/MeshAlgo.h"

#include "AlwaysInline.h"
#include "KeyPoses.h"
#include "MeshConversion.h"
#include "MeshRecords.h"
#include "MessageText.h"
#include "SampleCount.h"
#include "Triangulation.h"
#include "ValueCleanup.h"
#include "VariableChecks.h"

#include "VornScene/MeshPrimitive.h"

#include "Vorn/Exception.h"
#include "Vorn/TypedData.h"

#include "renderer/api/object.h"

#include <optional>
#include <string>
#include <vector>

namespace
{

using VornAppleseed::Detail::Normaliser;
using VornAppleseed::Detail::OptionalVariable;
using VornAppleseed::Detail::typeNameOf;
using VornAppleseed::Detail::warnCleaned;
using VornAppleseed::MeshAlgo::Detail::BaseLayout;
using VornAppleseed::MeshAlgo::Detail::DirectionLayout;
using VornAppleseed::MeshAlgo::Detail::gvector;
using VornAppleseed::MeshAlgo::Detail::MeshVariables;
using VornAppleseed::MeshAlgo::Detail::StoredDirections;
using VornAppleseed::MeshAlgo::Detail::Triangulation;
using VornAppleseed::MeshAlgo::Detail::V3fValues;
using VornScene::PrimitiveVariable;

// The keyed form of "N" or "uTangent": where a sample's variables hold it, what a key lacking it
// is refused with, and where a key's values go.
struct KeyedDirections
{
    OptionalVariable variable;
    const PrimitiveVariable* MeshVariables::*found;
    const char* missing;
    void (renderer::MeshObject::*setPose)(size_t, size_t, const renderer::GVector3&);
};

constexpr KeyedDirections KeyedNormals = {VornAppleseed::MeshAlgo::Detail::Normals,
                                          &MeshVariables::normals,
                                          "MeshPrimitive missing normals in motion sample.",
                                          &renderer::MeshObject::set_vertex_normal_pose};
constexpr KeyedDirections KeyedTangents = {VornAppleseed::MeshAlgo::Detail::Tangents,
                                           &MeshVariables::tangents,
                                           "MeshPrimitive missing tangents in motion sample.",
                                           &renderer::MeshObject::set_vertex_tangent_pose};

// What every key must match: the base's "P" count and what it stores of "N" and "uTangent".
struct KeyedLayout
{
    size_t pointCount;
    StoredDirections normals;
    StoredDirections tangents;
    const Triangulation& triangulation;
};

// One key's values of a variable: a sample's as they stand or, with `to`, blended towards another
// sample's at `s` with exactly the arithmetic of the toolkit's interpolation.
struct PoseValues
{
    const std::vector<Imath::V3f>& from;
    const std::vector<Imath::V3f>* to;
    float s;

    Imath::V3f operator[](size_t i) const { return to ? blend(i) : from[i]; }

    Imath::V3f blend(size_t i) const { return from[i] + ((*to)[i] - from[i]) * s; }

    // Calls f(i, value) for the first `count` values in order, with the test for a blend made
    // once, outside the loop.
    template <typename F>
    void forEach(size_t count, F&& f) const
    {
        if (to)
        {
            for (size_t i = 0; i < count; ++i)
            {
                f(i, blend(i));
            }
        }
        else
        {
            for (size_t i = 0; i < count; ++i)
            {
                f(i, from[i]);
            }
        }
    }
};

bool equalIndices(const Vorn::IntVectorData* a, const Vorn::IntVectorData* b)
{
    return a == b || (a && b && a->isEqualTo(b));
}

// The values of `other` (the variable of the same name in the sample blended towards, if any)
// that the toolkit's interpolation blends into those of `from`: null when it keeps `from`'s (no
// such variable, another interpolation, other indices or another data type).
const std::vector<Imath::V3f>* blendPartner(const PrimitiveVariable& from,
                                            const PrimitiveVariable* other)
{
    if (!other || other->interpolation != from.interpolation || !from.data || !other->data ||
        from.data->typeId() != other->data->typeId() ||
        !equalIndices(from.indices.get(), other->indices.get()))
    {
        return nullptr;
    }
    const V3fValues* data = VornAppleseed::MeshAlgo::Detail::threeFloatData(other->data.get());
    return data ? &data->readable() : nullptr;
}

// One variable of a key: the sample's values, null when the base stores none (they are then not
// read at all), and the values of the sample they are blended towards, if any.
struct KeyVariable
{
    const std::vector<Imath::V3f>* values;
    const std::vector<Imath::V3f>* blendTo;

    PoseValues poses(float s) const { return {*values, blendTo, s}; }
};

// The values one key is made of, checked against the base: a sample's or, with partners, the
// toolkit's blend of two samples at `s`, read without making that blend.
struct KeyValues
{
    KeyVariable points;
    KeyVariable normals;
    KeyVariable tangents;
    float s;
};

// The sample's values of `kind` that give the key's poses, with what `blendTo` blends into them;
// none when the base stores none. Where the base gathered face-varying values into the
// triangles' corners, face-varying values of the mesh's corners go through the same triangles.
// Throws when the sample's values cannot give the base's.
KeyVariable keyDirections(const MeshVariables& sample, const MeshVariables* blendTo,
                          const KeyedDirections& kind, const StoredDirections& stored,
                          const Triangulation& triangulation)
{
    if (stored.count == 0)
    {
        return {nullptr, nullptr};
    }
    const PrimitiveVariable* found = sample.*kind.found;
    if (!found)
    {
        throw Vorn::Exception(kind.missing);
    }
    const V3fValues* data = VornAppleseed::MeshAlgo::Detail::threeFloatData(found->data.get());
    if (!data)
    {
        throw Vorn::Exception(VornAppleseed::MessageText::compose(
            "MeshPrimitive \"", kind.variable.name, "\" primitive variable has unsupported type \"",
            typeNameOf(found->data.get()), "\" (expected V3fVectorData)."));
    }
    const std::vector<Imath::V3f>& values = data->readable();
    const bool throughTriangles = stored.layout == DirectionLayout::PerTriangleCorner &&
                                  found->interpolation == PrimitiveVariable::FaceVarying &&
                                  !found->indices && values.size() == triangulation.cornerCount();
    if (values.size() != stored.count && !throughTriangles)
    {
        throw Vorn::Exception(
            VornAppleseed::MeshAlgo::Detail::keyVariableDiffers(kind.variable.name));
    }
    return {&values, blendPartner(*found, blendTo ? blendTo->*kind.found : nullptr)};
}

// The key of `sample` or, with `blendTo`, of the toolkit's blend of the two at `s`. Precondition:
// both are mesh primitives (checked by the caller for every sample) and, with `blendTo`, their
// blend exists (see blendsExactly). Throws what the key cannot be made of; creates nothing.
KeyValues keyValues(const Vorn::Object* sample, const Vorn::Object* blendTo, float s,
                    const KeyedLayout& base)
{
    const VornScene::Primitive& primitive = *static_cast<const VornScene::Primitive*>(sample);
    const MeshVariables variables = VornAppleseed::MeshAlgo::Detail::meshVariables(primitive);
    MeshVariables otherVariables;
    if (blendTo)
    {
        otherVariables = VornAppleseed::MeshAlgo::Detail::meshVariables(
            *static_cast<const VornScene::Primitive*>(blendTo));
    }
    const MeshVariables* other = blendTo ? &otherVariables : nullptr;
    const std::vector<Imath::V3f>& points =
        VornAppleseed::MeshAlgo::Detail::vertexPositions(primitive, variables.points)->readable();
    // Every pose is addressed by a vertex of the base: another count cannot line up.
    if (points.size() != base.pointCount)
    {
        throw Vorn::Exception(VornAppleseed::MeshAlgo::Detail::KeyPointCountDiffers);
    }
    return {{&points, blendPartner(*variables.points, other ? other->points : nullptr)},
            keyDirections(variables, other, KeyedNormals, base.normals, base.triangulation),
            keyDirections(variables, other, KeyedTangents, base.tangents, base.triangulation),
            s};
}

// `Kind` is a template argument so that the loops call its setter directly.
template <const KeyedDirections& Kind>
void setDirectionPoses(renderer::MeshObject* mesh, size_t keyIndex, const KeyVariable& variable,
                       float s, size_t count, const Triangulation& triangulation)
{
    if (!variable.values)
    {
        return;
    }
    const PoseValues values = variable.poses(s);
    Normaliser normalise;
    if (variable.values->size() == count)
    {
        values.forEach(count, [&](size_t i, const Imath::V3f& value) VORN_ALWAYS_INLINE
                       { (mesh->*Kind.setPose)(i, keyIndex, gvector(normalise(value))); });
    }
    else
    {
        size_t i = 0;
        triangulation.forEachTriangle(
            [&](size_t a, size_t b, size_t c)
            {
                (mesh->*Kind.setPose)(i, keyIndex, gvector(normalise(values[a])));
                (mesh->*Kind.setPose)(i + 1, keyIndex, gvector(normalise(values[b])));
                (mesh->*Kind.setPose)(i + 2, keyIndex, gvector(normalise(values[c])));
                i += 3;
            });
    }
    // Key j is made of sample j + 1.
    warnCleaned(Kind.variable, normalise, count, keyIndex + 1);
}

void setMeshKey(renderer::MeshObject* mesh, size_t keyIndex, const KeyValues& key,
                const KeyedLayout& base)
{
    key.points.poses(key.s).forEach(key.points.values->size(),
                                    [&](size_t i, const Imath::V3f& point) VORN_ALWAYS_INLINE
                                    { mesh->set_vertex_pose(i, keyIndex, gvector(point)); });
    setDirectionPoses<KeyedNormals>(mesh, keyIndex, key.normals, key.s, base.normals.count,
                                    base.triangulation);
    setDirectionPoses<KeyedTangents>(mesh, keyIndex, key.tangents, key.s, base.tangents.count,
                                     base.triangulation);
}

template <typename Typed>
size_t sizeOf(const Vorn::Data* data)
{
    return static_cast<const Typed*>(data)->readable().size();
}

// The number of values of the vector data the toolkit's interpolation compares; none for any
// other data, whose sizes it does not compare.
std::optional<size_t> blendedSize(const Vorn::Data* data)
{
    switch (data ? data->typeId() : Vorn::InvalidTypeId)
    {
    case Vorn::FloatVectorDataTypeId:
        return sizeOf<Vorn::FloatVectorData>(data);
    case Vorn::DoubleVectorDataTypeId:
        return sizeOf<Vorn::DoubleVectorData>(data);
    case Vorn::IntVectorDataTypeId:
        return sizeOf<Vorn::IntVectorData>(data);
    case Vorn::StringVectorDataTypeId:
        return sizeOf<Vorn::StringVectorData>(data);
    case Vorn::Color3fVectorDataTypeId:
        return sizeOf<Vorn::Color3fVectorData>(data);
    case Vorn::V2fVectorDataTypeId:
        return sizeOf<Vorn::TypedData<std::vector<Imath::V2f>>>(data);
    case Vorn::V3fVectorDataTypeId:
        return sizeOf<V3fValues>(data);
    default:
        return std::nullopt;
    }
}

// True when the toolkit's interpolation of `from` towards `to` gives a mesh: the same faces, and
// no variable it would blend whose size differs.
bool blendsExactly(const VornScene::MeshPrimitive& from, const VornScene::MeshPrimitive& to)
{
    if (!from.verticesPerFace()->isEqualTo(to.verticesPerFace()) ||
        !from.vertexIds()->isEqualTo(to.vertexIds()))
    {
        return false;
    }
    for (const auto& [name, variable] : from.variables)
    {
        const auto it = to.variables.find(name);
        if (it == to.variables.end() || it->second.interpolation != variable.interpolation)
        {
            continue;
        }
        const std::optional<size_t> size = blendedSize(variable.data.get());
        const std::optional<size_t> otherSize = blendedSize(it->second.data.get());
        if (size && otherSize && *size != *otherSize)
        {
            return false;
        }
    }
    return true;
}

const Vorn::Object* objectOf(const Vorn::Object* sample)
{
    return sample;
}

const Vorn::Object* objectOf(const boost::intrusive_ptr<Vorn::Object>& sample)
{
    return sample.get();
}

// Checks every key against what the base `first` will store, then makes the mesh object and
// writes the keys, so that a key that cannot be made leaves nothing created. `keyOf(i, layout)`
// gives the values of the key made of what stands for sample i (i >= 1).
template <typename KeyOf>
renderer::MeshObject* convertKeyed(const VornScene::MeshPrimitive& first, size_t count,
                                   KeyOf&& keyOf)
{
    const BaseLayout base = VornAppleseed::MeshAlgo::Detail::baseLayout(first);
    const KeyedLayout keyed = {
        base.points->size(), VornAppleseed::MeshAlgo::Detail::storedNormals(base),
        VornAppleseed::MeshAlgo::Detail::storedTangents(base), base.triangulation};
    std::vector<KeyValues> keys;
    keys.reserve(count - 1);
    for (size_t i = 1; i < count; ++i)
    {
        keys.push_back(keyOf(i, keyed));
    }

    foundation::auto_release_ptr<renderer::MeshObject> mesh(
        VornAppleseed::MeshAlgo::Detail::convertMesh(base));
    mesh->set_motion_segment_count(count - 1);
    for (size_t i = 1; i < count; ++i)
    {
        setMeshKey(mesh.get(), i - 1, keys[i - 1], keyed);
    }
    return mesh.release();
}

template <typename Samples>
renderer::MeshObject* convertSamples(const Samples& samples)
{
    const size_t count = samples.size();
    if (!VornAppleseed::Detail::isPowerOfTwoOrZero(count))
    {
        throw Vorn::Exception("Number of motion samples must be a power of 2.");
    }
    if (count == 0)
    {
        throw Vorn::Exception("Number of motion samples must be at least 1.");
    }
    for (const auto& sample : samples)
    {
        if (!Vorn::runTimeCast<VornScene::MeshPrimitive>(objectOf(sample)))
        {
            throw Vorn::Exception(VornAppleseed::MeshAlgo::Detail::UnsupportedPrimitive);
        }
    }
    return convertKeyed(*static_cast<const VornScene::MeshPrimitive*>(objectOf(samples[0])), count,
                        [&](size_t i, const KeyedLayout& keyed)
                        { return keyValues(objectOf(samples[i]), nullptr, 0.0f, keyed); });
}

} // namespace

std::string VornAppleseed::MeshAlgo::Detail::keyVariableDiffers(const char* name)
{
    return VornAppleseed::MessageText::compose(
        "MeshPrimitive \"", name,
        "\" primitive variable has different interpolation than first "
        "deformation sample.");
}

renderer::MeshObject*
VornAppleseed::MeshAlgo::convert(const std::vector<const Vorn::Object*>& samples)
{
    return convertSamples(samples);
}

renderer::MeshObject*
VornAppleseed::MeshAlgo::convert(const std::vector<boost::intrusive_ptr<Vorn::Object>>& samples)
{
    return convertSamples(samples);
}

renderer::MeshObject* VornAppleseed::Detail::convertPoses(const std::vector<KeyPose>& poses)
{
    const size_t count = poses.size();
    if (count == 0 || !isPowerOfTwoOrZero(count) || poses[0].to)
    {
        return nullptr;
    }
    // Only the toolkit's own mesh class: a derived one may copy or blend in its own way.
    const auto isMesh = [](const Vorn::Object* object)
    { return object && object->typeId() == Vorn::MeshPrimitiveTypeId; };
    for (const KeyPose& pose : poses)
    {
        if (!isMesh(pose.from) || (pose.to && !isMesh(pose.to)))
        {
            return nullptr;
        }
        if (pose.to && !blendsExactly(*static_cast<const VornScene::MeshPrimitive*>(pose.from),
                                      *static_cast<const VornScene::MeshPrimitive*>(pose.to)))
        {
            return nullptr;
        }
    }

    return convertKeyed(*static_cast<const VornScene::MeshPrimitive*>(poses[0].from), count,
                        [&](size_t i, const KeyedLayout& keyed)
                        { return keyValues(poses[i].from, poses[i].to, poses[i].x, keyed); });
}
