#ifndef VORN_TYPEIDS_H
#define VORN_TYPEIDS_H

// The type ids of every object class of the toolkit (Vorn and VornScene). Ids are stable numbers:
// callers compare them, so a value never changes once given out. Every id is distinct.

namespace Vorn
{

enum TypeId : unsigned
{
    InvalidTypeId = 0,
    ObjectTypeId = 1,
    DataTypeId = 2,

    // Typed data.
    FloatVectorDataTypeId = 3,
    DoubleVectorDataTypeId = 4,
    IntVectorDataTypeId = 5,
    StringVectorDataTypeId = 8,
    V2fVectorDataTypeId = 9,
    V3fVectorDataTypeId = 11,
    Color3fVectorDataTypeId = 14,
    FloatDataTypeId = 22,
    DoubleDataTypeId = 23,
    IntDataTypeId = 24,
    StringDataTypeId = 29,
    V2fDataTypeId = 31,
    V3fDataTypeId = 33,
    M33fDataTypeId = 38,
    M44fDataTypeId = 40,
    Color3fDataTypeId = 44,
    BoolDataTypeId = 60,
    V2iDataTypeId = 66,
    SplineffDataTypeId = 232,
    SplinefColor3fDataTypeId = 234,

    // VornScene.
    PrimitiveTypeId = 108001,
    CurvesPrimitiveTypeId = 108002,
    MeshPrimitiveTypeId = 108003,
    CameraTypeId = 108004,
    ShaderTypeId = 108005,
    ShaderNetworkTypeId = 108006,
};

} // namespace Vorn

#endif // VORN_TYPEIDS_H
