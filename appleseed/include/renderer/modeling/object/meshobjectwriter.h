#pragma once

#include "main/dllsymbol.h"

namespace renderer
{

class MeshObject;

// Writes a mesh object to a file whose format the file name's extension picks, compared without
// regard to case: ".obj" for Wavefront OBJ. appleseed's own ".binarymesh" is not written by this
// layer: it is refused like any other extension.
//
// The OBJ file holds, in this order: "o <object_name>"; one "v x y z" per vertex, "vt u v" per
// texture coordinate and "vn x y z" per vertex normal, in the mesh's order; then one face per
// triangle, in order, "f v/vt/vn v/vt/vn v/vt/vn" with 1-based indices and the triangle's own
// normal and texture-coordinate indices ("f v//vn ..." for a triangle whose three texture-
// coordinate indices are Triangle::None, "f v/vt ..." for one without normals, "f v v v" for one
// without both). Only the base pose is written: motion segments, tangents and material slots are
// not part of the file.
//
// Numbers are written with nine significant digits, which any correctly rounding reader turns back
// into the same float, and without regard to the global C or C++ locale (a point, no grouping):
// trailing zeros dropped ("1", "0.5", "-0", "0.100000001"), in fixed notation from 1e-7 to below
// 1e19, so that readers that read at most 15 decimals or a 64-bit integer part (as fast OBJ
// parsers do) get the same float too, and in scientific notation outside ("1.5e-08", "3e+38").
// Infinities and not-a-number values are written "inf", "-inf", "nan" or "-nan".
//
// The file is written under a temporary name beside it and renamed to `filename` once complete,
// so that a failed write leaves no file under that name and an existing file there unchanged; a
// successful write replaces an existing file (a symbolic link by the file itself). Writes to
// different files may run on any threads at once.
//
// Returns false, writing nothing, after an error message to the global logger, for:
// - "failed to write mesh file <filename>: unknown file extension \"<extension>\"."
// - "failed to write mesh file: no file name." (a null filename)
// - "failed to write mesh file <filename>: object name is null."
// - "failed to write mesh file <filename>: object name \"<object_name>\" is empty or holds a line
//   break."
// - "failed to write mesh file <filename>: triangle <t> has <vertex|vertex normal|texture
//   coordinate> index <i> not below the count <n>." (a triangle's normal or texture-coordinate
//   indices must be all None or all within their counts)
// - "failed to write mesh file <filename>: <the system's error text>." (a file that cannot be
//   created, written, closed or renamed; an existing file that is not writable)
class APPLESEED_DLLSYMBOL MeshObjectWriter
{
public:
    static bool write(const MeshObject& object, const char* object_name, const char* filename);
};

} // namespace renderer
