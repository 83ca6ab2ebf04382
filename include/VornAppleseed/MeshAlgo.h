#ifndef VORNAPPLESEED_MESH_ALGO_H
#define VORNAPPLESEED_MESH_ALGO_H

#include "VornAppleseed/Export.h"

#include <boost/intrusive_ptr.hpp>

#include <vector>

namespace Vorn
{
class Object;
} // namespace Vorn

namespace renderer
{
class MeshObject;
} // namespace renderer

namespace VornAppleseed
{
struct SubdivisionOptions;
} // namespace VornAppleseed

// Mesh primitives to appleseed mesh objects, static or with deformation keys.
//
// Principles: every function returns a new renderer::MeshObject named "mesh", with no parameters
// and one material slot "default"; the caller owns it and destroys it with release(). Inputs are
// only read. Faces become triangles in face order, each in its face's winding: a convex face as the
// fan (0, i, i + 1) of its corners, a face with a reflex corner by ear clipping in the plane of its
// Newell normal, a face that touches itself at a corner without a bridge edge as the pieces that
// meet there, each split on its own, with two zero-area triangles at each such corner (so every
// face of n corners still gives n - 2 triangles), and a face that cannot be split cleanly (crossing
// itself, degenerate) as the fan. Only a missing or unusable "P" (or bad topology) is fatal:
// unusable optional data ("uv", "N", "uTangent") is reported with Vorn::msg at warning level,
// context "ToAppleseedMeshConverter::doConversion", at most one warning per variable in the order
// uv, N, uTangent (a deforming conversion adds at most one per variable and later sample, see
// below), and left out. A failure throws Vorn::Exception and leaves nothing allocated. No state, no
// locks: concurrent calls on different meshes are independent. Null: a null object or sample is
// refused ("Unsupported primitive") before anything is created.
//
// Normals and tangents (and their keys) become unit directions:
// - a value whose squared length is a normal float is normalised in single precision;
// - otherwise it is first divided by its largest component, so huge, tiny and subnormal values
//   give unit directions too;
// - a zero value becomes (1, y, z), so (0, 0, 0) is stored as (1, 0, 0);
// - infinite components count as +-1 and the finite ones beside them as 0;
// - a value with a not-a-number component, in any position, is stored as (1, 0, 0).
//
// Warned (<what> is what the variable would have given: uvs, normals or tangents):
// - "Variable \"<name>\" has unsupported interpolation type - not generating <what>."
// - "Variable \"<name>\" has unsupported type \"<type name>\" (expected V3fVectorData)." ("N" and
//   "uTangent"; "uv" of any type but two-float vector data is not read)
// - "Variable \"<name>\" has <k> values where <n> are needed - not generating <what>."
// - "Variable \"<name>\" has <k> indices where <n> are needed - not generating <what>."
// - "Variable \"<name>\" has index <i> at position <p> outside its <n> values - not generating
//   <what>."
// - "Variable \"<name>\" has values that are not finite - <k> of <n> <what> stored as unit
//   directions." (once per variable, the values kept)
// and, of each later motion sample i of a deforming conversion, for its normals and tangents:
// - "Variable \"<name>\" of motion sample <i> has values that are not finite - <k> of <n> <what>
//   stored as unit directions." (once per variable and sample)
//
// Subdivision (the entries with SubdivisionOptions): a mesh whose interpolation() is "catmullClark"
// is refined options.level times with OpenSubdiv's Catmull-Clark scheme and the options' rules,
// its creases and corners honoured, and the refined mesh (all quads) is converted as above, so its
// warnings speak of the refined mesh. Level 0, and a mesh of any other scheme, converts exactly as
// the entries without options do. Only what the conversion reads is refined:
// - "P": the refined vertices (not moved to the limit surface);
// - "uv" of Vertex or Varying interpolation: refined with the scheme's rules or linearly, one value
//   per refined vertex; FaceVarying: through a face-varying channel of its own, by the options'
//   face-varying rule, kept indexed;
// - "N": refined as "uv" is (FaceVarying values stored one per refined corner) and normalised by
//   the rule above; without "N", the normal of the limit surface at every refined vertex: the
//   cross product of its two limit tangents, on the side around which the faces turn
//   counter-clockwise;
// - "uTangent" of Vertex or Varying interpolation: refined as "uv" is.
// Values are read through their index array where they have one, as the toolkit defines it (the
// entries without options do not consult the index array of "N"). A variable of a type or an
// interpolation the conversion does not take is handed on as it is, and is warned about or skipped
// exactly as for the cage; one whose values or indices do not cover the cage is left out with the
// warnings above, their counts the cage's. The mesh's other variables are not carried. A mesh
// without faces converts as it is.
//
// Warned when refining, and the conversion goes on:
// - "Variable \"P\"[ of motion sample <i>] has values that are not finite - <k> of <n> cage
//   points, which reach <m> of <r> refined points." (the refined points are stored as they are;
//   normals made from them are then told of, and stored, as above)
// - "Mesh is not manifold at <e> edges and <v> vertices - refined with them made sharp." (edges
//   of three or more faces, of faces of opposite winding or twice in one face, and the vertices
//   where faces meet in more than one fan; OpenSubdiv makes them infinitely sharp)
// - "Mesh has <k> crease edges between vertices that share no edge, the first from vertex <a> to
//   vertex <b> - refined without them."
// - "Mesh has a face of <n> vertices, more than the <limit> that subdivision takes - converted
//   without refining." (<limit> 65535 at level 1, and 46340 at level 2 and more, where OpenSubdiv
//   weighs the point it made for each face by the square of the face's vertex count)
// - "Mesh has vertex <v> in more than 32767 face corners, more than subdivision takes - converted
//   without refining."

namespace VornAppleseed
{
namespace MeshAlgo
{

// The mesh object of one mesh primitive: one vertex per "P" value (Vertex interpolation, not
// indexed), one texture coordinate per "uv" value (two-float vector data, Vertex, Varying or
// FaceVarying, indexed or not), one normal per "N" value (Vertex, Varying or FaceVarying; an index
// array of "N" is not consulted), one tangent per "uTangent" value (Vertex or Varying) and n - 2
// triangles per face of n corners. On a mesh with a face of more than 3 corners, face-varying
// "uv" and "N" without an index array are stored once per triangle corner, at 3t + k. Triangles
// have no normal or texture-coordinate index (0xFFFFFFFF) where that data is left out. "uv", "N"
// or "uTangent" whose values or indices cannot cover what the triangles read (too few values or
// indices, an index outside the values, or, on a mesh with a face of more than 3 corners,
// face-varying values or indices that are not one per corner) are left out with a warning naming
// the counts (an index's position is its position in the variable's index array). Only "uv", "N"
// and "uTangent" are read; the mesh's other variables are not read at all. Throws Vorn::Exception,
// before anything is created:
// - "Unsupported primitive" when `object` is null or not a mesh primitive;
// - "MeshPrimitive does not have \"P\" primitive variable of interpolation type Vertex." when "P"
//   is absent, not Vertex or not three-float vector data; the toolkit's accessor's own message
//   when a Vertex "P" has an index array;
// - "MeshPrimitive vertex id <id> is out of range: \"P\" primitive variable has <n> values." when
//   a vertex id is not below the number of "P" values.
// Exceptions from appleseed or memory exhaustion pass through after the mesh object has been
// released.
VORNAPPLESEED_API renderer::MeshObject* convert(const Vorn::Object* object);

// The mesh object of samples[0], as convert(object), with samples.size() - 1 motion segments:
// key i - 1 holds the "P" of samples[i] and, where the base kept normals or tangents, the
// normalised "N" or "uTangent" of samples[i]: as stored when it has as many values as the base's,
// or, where the base stored face-varying "N" per triangle corner, through the base's triangles
// when it is face-varying with one value per corner of the base and no index array. Warns as
// convert(object) does for samples[0], then, sample by sample in order, once per variable whose
// values in samples[i] are not finite, naming the sample i (the other warnings come of the base
// alone: a key's unusable data is refused, see below). Throws Vorn::Exception:
// - "Number of motion samples must be a power of 2." (tested first);
// - "Number of motion samples must be at least 1." for no samples;
// - "Unsupported primitive" when a sample is null or not a mesh primitive;
// - the exceptions of convert(object) for samples[0];
// and for a key, before anything is created (samples[0] is checked as by convert(object), then
// every key in order against what the base will store, so a refused key also means no warnings
// of the base):
// - "MeshPrimitive does not have \"P\" primitive variable of interpolation type Vertex."
// - "MeshPrimitive \"P\" primitive variable has different number of values than first
//   deformation sample."
// - "MeshPrimitive missing normals in motion sample."
// - "MeshPrimitive \"N\" primitive variable has unsupported type \"<type name>\" (expected
//   V3fVectorData)."
// - "MeshPrimitive \"N\" primitive variable has different interpolation than first deformation
//   sample."
// - "MeshPrimitive missing tangents in motion sample."
// - "MeshPrimitive \"uTangent\" primitive variable has unsupported type \"<type name>\" (expected
//   V3fVectorData)."
// - "MeshPrimitive \"uTangent\" primitive variable has different interpolation than first
//   deformation sample."
// Exceptions from appleseed or memory exhaustion pass through after the mesh object has been
// released.
VORNAPPLESEED_API renderer::MeshObject* convert(const std::vector<const Vorn::Object*>& samples);

// The same conversion for samples held by reference-counted pointers (what
// MotionAlgo::resamplePrimitiveKeys produces); behaves identically.
VORNAPPLESEED_API renderer::MeshObject*
convert(const std::vector<boost::intrusive_ptr<Vorn::Object>>& samples);

// convert(object) of `object` refined by `options` (see Subdivision above); exactly
// convert(object) when it is not refined. Throws Vorn::Exception:
// - "Subdivision level <n> is outside 0 to 8." (tested first, whatever the mesh);
// - "Subdivision is off: VornAppleseed was built without OpenSubdiv." for a mesh to refine, in a
//   build without OpenSubdiv;
// - "Subdivision boundary rule <n> is unknown." and "Subdivision face-varying rule <n> is
//   unknown." for a rule outside its enumeration, with a mesh to refine;
// - "Subdivision level <l> would make <n> faces, more than the 536870911 that can be indexed.";
// - "Subdivision level <l> would make <n> vertices, more than the 536870911 that can be
//   indexed." (the faces within the limit: the refined level keeps every vertex of the cage, and
//   adds one per edge and one per face at each level);
// - "Subdivision level <l> would need about <n> bytes of memory at its peak, more than the budget
//   of <b> bytes." when the estimate of what the refinement and its conversion take at once (from
//   the cage's counts, the level, the samples and the variables to refine) exceeds
//   options.memoryBudget, or the machine's memory where that is 0 (see SubdivisionOptions.h);
//   told before anything is refined, after the face and vertex warnings above;
// - "OpenSubdiv could not build the mesh's topology." should OpenSubdiv refuse a cage after all
//   (what it refuses is warned about or refused before it is asked);
// - the exceptions of convert(object), "P" and the vertex ids checked on the cage.
// With the budget, no refinement reaches an allocation that fails inside OpenSubdiv in practice;
// should std::bad_alloc come out of OpenSubdiv all the same (a budget above what the process can
// get), it passes through with everything the library allocated released, but OpenSubdiv keeps
// the level it was making: OpenSubdiv 3.5 holds a level it is refining by no owner until it is
// whole, so its topology, up to some 2 GB for every 10^7 refined faces, stays allocated.
VORNAPPLESEED_API renderer::MeshObject* convert(const Vorn::Object* object,
                                                const SubdivisionOptions& options);

// convert(samples) of the samples refined by `options`: when samples[0] is refined, every sample
// is, with the one topology refiner of samples[0]'s faces, creases and corners (the other samples'
// topology and scheme are not read), so the keys match the base vertex for vertex. A key's "N" and
// "uTangent" are refined as the base's were, and where the base's "N" comes from the limit
// surface so does every key's. Throws what convert(object, options) and convert(samples) throw,
// and for a key whose "N" or "uTangent" cannot be refined as the base's (another interpolation,
// another index array of face-varying values, values that do not cover the cage) "MeshPrimitive
// \"<name>\" primitive variable has different interpolation than first deformation sample."
VORNAPPLESEED_API renderer::MeshObject* convert(const std::vector<const Vorn::Object*>& samples,
                                                const SubdivisionOptions& options);

// The same for samples held by reference-counted pointers; behaves identically.
VORNAPPLESEED_API renderer::MeshObject*
convert(const std::vector<boost::intrusive_ptr<Vorn::Object>>& samples,
        const SubdivisionOptions& options);

} // namespace MeshAlgo
} // namespace VornAppleseed

#endif // VORNAPPLESEED_MESH_ALGO_H
