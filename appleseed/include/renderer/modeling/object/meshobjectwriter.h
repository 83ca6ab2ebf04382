#pragma once

#include "main/dllsymbol.h"

namespace renderer
{

class MeshObject;

// Writes a mesh object to a file whose format the file name's extension picks, compared without
// regard to case: ".obj" for Wavefront OBJ, ".binarymesh" for appleseed's own format. Only the
// base pose is written, in either: motion segments and tangents are not part of the files.
//
// The OBJ file holds, in this order: "o <object_name>"; one "v x y z" per vertex, "vt u v" per
// texture coordinate and "vn x y z" per vertex normal, in the mesh's order; then one face per
// triangle, in order, "f v/vt/vn v/vt/vn v/vt/vn" with 1-based indices and the triangle's own
// normal and texture-coordinate indices ("f v//vn ..." for a triangle whose three texture-
// coordinate indices are Triangle::None, "f v/vt ..." for one without normals, "f v v v" for one
// without both). Material slots are not part of the file.
//
// OBJ numbers are written with nine significant digits, which any correctly rounding reader turns
// back into the same float, and without regard to the global C or C++ locale (a point, no
// grouping): trailing zeros dropped ("1", "0.5", "-0", "0.100000001"), in fixed notation from 1e-7
// to below 1e19, so that readers that read at most 15 decimals or a 64-bit integer part (as fast
// OBJ parsers do) get the same float too, and in scientific notation outside ("1.5e-08",
// "3e+38"). Infinities and not-a-number values are written "inf", "-inf", "nan" or "-nan".
//
// The .binarymesh file is version 3, as appleseed writes it: the 10 bytes "BINARYMESH" and the
// version as a little-endian uint16, then the content in LZ4 blocks of 256 KiB of content each
// (the last holds what is left), each a uint64 content size, a uint64 compressed size and the
// compressed bytes. The content is one mesh, all little-endian: the object name (a uint16 length,
// then its bytes); a uint32 vertex count and each vertex as three float64; the same for the vertex
// normals; a uint32 texture-coordinate count and each as two float64; a uint16 material-slot count
// and each slot's name as a uint16 length and its bytes; a uint32 triangle count and per triangle a
// uint16 corner count (3), three corners of uint32 vertex, normal and texture-coordinate indices
// (Triangle::None, 0xFFFFFFFF, where the triangle has none), and its material slot index, cut to a
// uint16 as appleseed cuts it. Every float widens to a float64 exactly, so reading the file back
// gives the mesh's values bit for bit.
//
// The file is written under a temporary name beside it, flushed to the disk and renamed to
// `filename` once complete, the folder flushed after it: a failed write leaves no file under that
// name and an existing file there unchanged, a write reported done survives a crash right after,
// and a successful write replaces an existing file (a symbolic link by the file itself). Writes to
// different files may run on any threads at once.
//
// Returns false after an error message to the global logger, for (writing nothing but in the
// last case, see there):
// - "failed to write mesh file <filename>: unknown file extension \"<extension>\"."
// - "failed to write mesh file: no file name." (a null filename)
// - "failed to write mesh file <filename>: object name is null."
// - "failed to write mesh file <filename>: object name \"<object_name>\" is empty or holds a line
//   break." (OBJ, whose "o" line holds it)
// - "failed to write mesh file <filename>: object name of <n> bytes is longer than 65535."
//   (.binarymesh, whose lengths are uint16; likewise:)
// - "failed to write mesh file <filename>: <n> material slots are more than 65535."
// - "failed to write mesh file <filename>: material slot <i> of <n> bytes is longer than 65535."
// - "failed to write mesh file <filename>: <n> <vertices|vertex normals|texture coordinates|
//   triangles> are more than 4294967295." (.binarymesh, whose counts are uint32)
// - "failed to write mesh file <filename>: triangle <t> has <vertex|vertex normal|texture
//   coordinate> index <i> not below the count <n>." (a triangle's normal or texture-coordinate
//   indices must be all None or all within their counts)
// - "failed to write mesh file <filename>: <the system's error text>." (a file that cannot be
//   created, written, flushed, closed or renamed; an existing file that is not writable; a folder
//   that cannot be flushed after the rename, which leaves the new file in place without the
//   promise that it lasts a crash)
class APPLESEED_DLLSYMBOL MeshObjectWriter
{
public:
    static bool write(const MeshObject& object, const char* object_name, const char* filename);
};

} // namespace renderer
