#ifndef VORNSCENE_VECTORDATA_H
#define VORNSCENE_VECTORDATA_H

#include "Vorn/Canceller.h"
#include "Vorn/TypedData.h"

#include <algorithm>
#include <cstddef>

#include <type_traits>

namespace VornScene::Detail
{

// Calls `f(typed)` with `data` cast to TypedData<std::vector<E>> (the geometric classes are reached
// through that base, as a plain TypedData may carry their type id too) and returns true; returns
// false (without calling) for null or for data that holds no std::vector. Keeps the list of vector
// classes in one place for every routine that works element by element.
template <typename DataType, typename F>
bool dispatchVectorData(DataType* data, F&& f)
{
    if (!data)
    {
        return false;
    }
    typedef std::is_const<DataType> IsConst;
    auto call = [&](auto* typed)
    {
        typedef std::remove_pointer_t<decltype(typed)> Typed;
        typedef std::conditional_t<IsConst::value, const Typed, Typed> Cast;
        f(static_cast<Cast*>(data));
        return true;
    };
    switch (data->typeId())
    {
    case Vorn::FloatVectorDataTypeId:
        return call(static_cast<Vorn::FloatVectorData*>(nullptr));
    case Vorn::DoubleVectorDataTypeId:
        return call(static_cast<Vorn::DoubleVectorData*>(nullptr));
    case Vorn::IntVectorDataTypeId:
        return call(static_cast<Vorn::IntVectorData*>(nullptr));
    case Vorn::StringVectorDataTypeId:
        return call(static_cast<Vorn::StringVectorData*>(nullptr));
    case Vorn::Color3fVectorDataTypeId:
        return call(static_cast<Vorn::Color3fVectorData*>(nullptr));
    case Vorn::V2fVectorDataTypeId:
        return call(static_cast<Vorn::TypedData<std::vector<Imath::V2f>>*>(nullptr));
    case Vorn::V3fVectorDataTypeId:
        return call(static_cast<Vorn::TypedData<std::vector<Imath::V3f>>*>(nullptr));
    default:
        return false;
    }
}

// A new, empty object of the class of `source`, with its interpretation when it is geometric.
template <typename E>
boost::intrusive_ptr<Vorn::TypedData<std::vector<E>>>
emptyLike(const Vorn::TypedData<std::vector<E>>* source)
{
    typedef Vorn::GeometricTypedData<std::vector<E>> Geometric;
    if constexpr (std::is_same_v<E, Imath::V2f> || std::is_same_v<E, Imath::V3f>)
    {
        if (const auto* geometric = dynamic_cast<const Geometric*>(source))
        {
            return new Geometric(std::vector<E>(), geometric->getInterpretation());
        }
    }
    return new Vorn::TypedData<std::vector<E>>();
}

// Elements handled between two polls of a canceller.
constexpr size_t ChunkSize = 1 << 14;

// out[i] = source[map[i]], a new object of the class of `source`; `map` must be within `source`.
// Polls `canceller` (which may be null) every ChunkSize elements.
template <typename E>
boost::intrusive_ptr<Vorn::TypedData<std::vector<E>>>
gather(const Vorn::TypedData<std::vector<E>>* source, const std::vector<int>& map,
       const Vorn::Canceller* canceller)
{
    boost::intrusive_ptr<Vorn::TypedData<std::vector<E>>> result = emptyLike(source);
    const std::vector<E>& in = source->readable();
    std::vector<E>& out = result->writable();
    out.reserve(map.size());
    for (size_t begin = 0; begin < map.size(); begin += ChunkSize)
    {
        Vorn::Canceller::check(canceller);
        const size_t end = std::min(map.size(), begin + ChunkSize);
        for (size_t i = begin; i < end; ++i)
        {
            out.push_back(in[size_t(map[i])]);
        }
    }
    return result;
}

// The number of elements of vector data; false for null or non-vector data.
inline bool vectorDataSize(const Vorn::Data* data, size_t& size)
{
    return dispatchVectorData(data, [&](const auto* typed) { size = typed->readable().size(); });
}

} // namespace VornScene::Detail

#endif // VORNSCENE_VECTORDATA_H
