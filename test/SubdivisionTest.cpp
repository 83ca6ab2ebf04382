// Subdivision: "catmullClark" cages refined with OpenSubdiv before the conversion, through every
// mesh entry with SubdivisionOptions. The level's range and level 0 hold in every build; the
// refinement itself is tested where the library has OpenSubdiv, its absence where it has not.

#include "VornAppleseed/MeshAlgo.h"
#include "VornAppleseed/MotionAlgo.h"
#include "VornAppleseed/ObjectAlgo.h"
#include "VornAppleseed/SubdivisionOptions.h"

#include "MeshTestUtils.h"

#include "Vorn/GeometricTypedData.h"
#include "Vorn/Object.h"

#include "renderer/api/object.h"

#if VORNAPPLESEED_TEST_OPENSUBDIV
#include <opensubdiv/far/primvarRefiner.h>
#include <opensubdiv/far/topologyDescriptor.h>
#endif

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace MeshTestUtils;
using namespace TestUtils;

using foundation::auto_release_ptr;
using renderer::MeshObject;
using VornAppleseed::SubdivisionOptions;
using VornScene::MeshPrimitive;
using VornScene::MeshPrimitivePtr;
using VornScene::PrimitiveVariable;

namespace
{

using TestUtils::operator<<;

// Leaves the boundary and face-varying rules at their defaults. Tests that vary a rule set it on
// the returned options afterwards, so everything else about the refinement stays the same between
// cases.
SubdivisionOptions atLevel(int level)
{
    SubdivisionOptions options;
    options.level = level;
    return options;
}

#if VORNAPPLESEED_TEST_OPENSUBDIV
// The raw pointer that convert returns goes straight into the owning pointer, so a refined mesh is
// released even when a test stops at a failed assertion. Many tests use this single-mesh
// conversion as the reference for what a sample of a moving mesh should hold.
auto_release_ptr<MeshObject> refine(const Vorn::Object* mesh, const SubdivisionOptions& options)
{
    return auto_release_ptr<MeshObject>(VornAppleseed::MeshAlgo::convert(mesh, options));
}
#endif

// A cube of side 2 about the origin, each face counter-clockwise seen from outside, as a
// "catmullClark" cage.
MeshPrimitivePtr cube()
{
    // Vertices 0 to 3 ring the cube at z = -1 and 4 to 7 ring it at z = 1, with vertex i + 4
    // directly above vertex i. The crease lists and corner ids further down are written against
    // this numbering, so reordering the points would silently crease other edges.
    return asCatmullClark(*makeMesh({4, 4, 4, 4, 4, 4}, {0, 3, 2, 1, 4, 5, 6, 7, 0, 1, 5, 4,
                                                         2, 3, 7, 6, 0, 4, 7, 3, 1, 2, 6, 5},
                                    {{-1, -1, -1},
                                     {1, -1, -1},
                                     {1, 1, -1},
                                     {-1, 1, -1},
                                     {-1, -1, 1},
                                     {1, -1, 1},
                                     {1, 1, 1},
                                     {-1, 1, 1}}));
}

// A copy of `mesh` with every "P" moved by `offset` and scaled by `scale`.
MeshPrimitivePtr moved(const MeshPrimitive& mesh, const Imath::V3f& offset,
                       const Imath::V3f& scale = Imath::V3f(1.0f))
{
    // Working on a copy leaves the given mesh as it was and carries its faces, scheme, creases and
    // other variables over. Only "P" is edited: a copy of a mesh with "N" keeps the old normals,
    // even under a scale that isn't uniform.
    MeshPrimitivePtr result = mesh.copy();
    for (Imath::V3f& p : result->variableData<Vorn::V3fVectorData>("P")->writable())
    {
        // The scale comes first and works per component, so the offset isn't scaled. With scale
        // (1, 2, 1) and offset (0.5, 0, 0) the corner (1, 1, 1) goes to (1.5, 2, 1).
        p = p * scale + offset;
    }
    return result;
}

// --- Every entry with options ------------------------------------------------------------------

// One of the entries with options, or (without) the same entry without them, on samples (the
// object entries take the first).
struct EntryCase
{
    const char* name;
    // A null options pointer selects the overload that takes no options. The caller owns the
    // object that comes back.
    std::function<renderer::Object*(const std::vector<const Vorn::Object*>&,
                                    const SubdivisionOptions*)>
        convert;
};

// Adapts borrowed pointers to the entry that takes counted ones. Each sample gains a reference for
// as long as the vector lives, so the caller must already hold one of its own: otherwise dropping
// this vector would drop the last reference and delete the sample. The const_cast is there because
// the counted pointers are to non-const objects.
std::vector<boost::intrusive_ptr<Vorn::Object>>
held(const std::vector<const Vorn::Object*>& samples)
{
    std::vector<boost::intrusive_ptr<Vorn::Object>> result;
    for (const Vorn::Object* sample : samples)
    {
        result.emplace_back(const_cast<Vorn::Object*>(sample));
    }
    return result;
}

// Times for the motion entry: fitting the shutter (0, 1), or not, so that it resamples.
renderer::Object* convertTimed(const std::vector<const Vorn::Object*>& samples,
                               const SubdivisionOptions* options, bool fitting)
{
    // Both lists have two times, so callers must pass exactly two samples. {0, 1} lands on the
    // shutter's ends. {0, 0.25} leaves the rest of the shutter uncovered, which forces the
    // resampling path. Both start at 0, so the base pose is the first sample either way.
    const std::vector<float> times =
        fitting ? std::vector<float>{0.0f, 1.0f} : std::vector<float>{0.0f, 0.25f};
    return options ? VornAppleseed::ObjectAlgo::convert(samples, times, 0.0f, 1.0f, *options)
                   : VornAppleseed::ObjectAlgo::convert(samples, times, 0.0f, 1.0f);
}

// Each test of SubdivisionEntries runs once per row, so an overload added here gets all the checks
// on levels, schemes and refusals. The two object rows ignore the second sample; the other four
// convert both.
const EntryCase EntryCases[] = {
    {"MeshAlgoObject",
     [](const std::vector<const Vorn::Object*>& samples,
        const SubdivisionOptions* options) -> renderer::Object*
     {
         return options ? VornAppleseed::MeshAlgo::convert(samples[0], *options)
                        : VornAppleseed::MeshAlgo::convert(samples[0]);
     }},
    {"ObjectAlgoObject",
     [](const std::vector<const Vorn::Object*>& samples, const SubdivisionOptions* options)
     {
         return options ? VornAppleseed::ObjectAlgo::convert(samples[0], *options)
                        : VornAppleseed::ObjectAlgo::convert(samples[0]);
     }},
    {"MeshAlgoSamples",
     [](const std::vector<const Vorn::Object*>& samples,
        const SubdivisionOptions* options) -> renderer::Object*
     {
         return options ? VornAppleseed::MeshAlgo::convert(samples, *options)
                        : VornAppleseed::MeshAlgo::convert(samples);
     }},
    {"MeshAlgoHeldSamples",
     [](const std::vector<const Vorn::Object*>& samples,
        const SubdivisionOptions* options) -> renderer::Object*
     {
         return options ? VornAppleseed::MeshAlgo::convert(held(samples), *options)
                        : VornAppleseed::MeshAlgo::convert(held(samples));
     }},
    {"ObjectAlgoFittingTimes",
     [](const std::vector<const Vorn::Object*>& samples, const SubdivisionOptions* options)
     { return convertTimed(samples, options, true); }},
    {"ObjectAlgoResampledTimes",
     [](const std::vector<const Vorn::Object*>& samples, const SubdivisionOptions* options)
     { return convertTimed(samples, options, false); }},
};

// The entry under test comes from the parameter, and the fixture hides the differences between
// entries: tests pass samples and an options pointer to convert() and get an owned mesh object
// back. The two counted members keep the meshes alive for the raw pointers that samples() hands
// out.
class SubdivisionEntries : public testing::TestWithParam<EntryCase>
{
protected:
    // A cube cage with normals and uvs, and a moved second sample.
    void SetUp() override
    {
        first = cube();
        // The cube is centred on the origin, so each corner's position also serves as an outward
        // direction for its normal.
        setVariable(first.get(), "N", PrimitiveVariable::Vertex,
                    v3fs(first->variableData<Vorn::V3fVectorData>("P")->readable()));
        // One uv for each of the 6 x 4 = 24 face corners, without indices.
        setVariable(first.get(), "uv", PrimitiveVariable::FaceVarying,
                    v2fs(std::vector<Imath::V2f>(24, Imath::V2f(0.5f))));
        // Made last so that it copies "N" and "uv" too. A motion sample without the "N" its base
        // has is refused, as SubdivisionKeyErrors shows, and every test of this fixture would then
        // fail.
        second = moved(*first, Imath::V3f(1.0f, 0.0f, 0.0f));
    }

    std::vector<const Vorn::Object*> samples() const { return {first.get(), second.get()}; }

    auto_release_ptr<MeshObject> convert(const std::vector<const Vorn::Object*>& samples,
                                         const SubdivisionOptions* options) const
    {
        // The cast isn't checked at run time. It holds because every row is given mesh primitives
        // and so makes a mesh object; a row returning another kind of object would be undefined
        // behaviour here.
        return auto_release_ptr<MeshObject>(
            static_cast<MeshObject*>(GetParam().convert(samples, options)));
    }

    MeshPrimitivePtr first;
    MeshPrimitivePtr second;
};

// The options are default-constructed rather than made with atLevel(0), so this also pins the
// default level: were it anything but 0, the two results would differ or the conversion would
// throw.
TEST_P(SubdivisionEntries, LevelZeroConvertsTheCageAsWithoutOptions)
{
    const SubdivisionOptions options;
    const auto with = convert(samples(), &options);
    const auto without = convert(samples(), nullptr);
    expectIdenticalMeshObjects(*with, *without);
}

// Level 3 is asked for, yet the result has to match a conversion without options. In a build
// without OpenSubdiv a request to refine throws, so there the test also shows that the scheme is
// looked at before the library is missed.
TEST_P(SubdivisionEntries, MeshesOfOtherSchemesAreNeverRefined)
{
    // The scheme is given to the constructor, so the cage's faces are rebuilt under another name
    // and its variables assigned afterwards.
    const MeshPrimitivePtr linear =
        new MeshPrimitive(first->verticesPerFace(), first->vertexIds(), "linear");
    linear->variables = first->variables;
    const MeshPrimitivePtr bilinear =
        new MeshPrimitive(first->verticesPerFace(), first->vertexIds(), "bilinear");
    bilinear->variables = first->variables;
    for (const MeshPrimitivePtr& mesh : {linear, bilinear})
    {
        SCOPED_TRACE(mesh->interpolation());
        const MeshPrimitivePtr later = moved(*mesh, Imath::V3f(0.0f, 1.0f, 0.0f));
        const SubdivisionOptions options = atLevel(3);
        const auto with = convert({mesh.get(), later.get()}, &options);
        const auto without = convert({mesh.get(), later.get()}, nullptr);
        expectIdenticalMeshObjects(*with, *without);
    }
}

// -1 and 9 sit just beyond the two ends of the range. INT_MIN and INT_MAX catch code that computes
// with the level before checking it, where the arithmetic would overflow. A count of 0 entities
// means the refusal comes before any renderer object is made.
TEST_P(SubdivisionEntries, LevelsOutsideZeroToEightAreRefusedBeforeAnythingIsMade)
{
    for (const int level : {-1, 9, INT_MIN, INT_MAX})
    {
        SCOPED_TRACE(level);
        const SubdivisionOptions options = atLevel(level);
        std::string text;
        EXPECT_EQ(
            entitiesCreatedBy([&] { text = exceptionText([&] { convert(samples(), &options); }); }),
            0u);
        EXPECT_EQ(text, "Subdivision level " + std::to_string(level) + " is outside 0 to 8.");
    }
}

#if VORNAPPLESEED_TEST_OPENSUBDIV

// Only the base pose is compared here, against the first sample refined by itself; the later keys
// are checked in SubdivisionMotion. The comparison is on bits, so the presence of a second sample
// may not change even the rounding of the first.
TEST_P(SubdivisionEntries, RefineEachSampleAsAlone)
{
    const SubdivisionOptions options = atLevel(2);
    const auto converted = convert(samples(), &options);
    const auto alone = refine(first.get(), options);
    ASSERT_TRUE(meetsAppleseedInvariants(*converted));
    // The cube's 24 corners make 24 quads at level 1, four times as many at level 2.
    EXPECT_EQ(converted->get_triangle_count(), 2u * 96u);
    ASSERT_EQ(converted->get_vertex_count(), alone->get_vertex_count());
    for (size_t i = 0; i < alone->get_vertex_count(); ++i)
    {
        EXPECT_EQ(bitsOf(converted->get_vertex(i)), bitsOf(alone->get_vertex(i))) << i;
    }
}

#else

// Level 1 lies within the range, so the message has to come from the missing library and not from
// the range check.
TEST_P(SubdivisionEntries, RefinementIsOffWithoutOpenSubdiv)
{
    const SubdivisionOptions options = atLevel(1);
    std::string text;
    EXPECT_EQ(
        entitiesCreatedBy([&] { text = exceptionText([&] { convert(samples(), &options); }); }),
        0u);
    EXPECT_EQ(text, "Subdivision is off: VornAppleseed was built without OpenSubdiv.");
}

#endif

INSTANTIATE_TEST_SUITE_P(Cases, SubdivisionEntries, testing::ValuesIn(EntryCases), CaseName());

} // namespace

#if VORNAPPLESEED_TEST_OPENSUBDIV

namespace
{

namespace Far = OpenSubdiv::Far;
namespace Sdc = OpenSubdiv::Sdc;

// A regular tetrahedron, faces counter-clockwise seen from outside.
MeshPrimitivePtr tetrahedron()
{
    // The points are alternate corners of a cube, so their mean is the origin. Catmull-Clark
    // splits an n-sided face into n quads at the first level, which turns these 4 triangles into
    // 12 quads and tests cages that aren't made of quads.
    return asCatmullClark(*makeMesh({3, 3, 3, 3}, {0, 1, 2, 0, 3, 1, 0, 2, 3, 1, 3, 2},
                                    {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}}));
}

// A triangular prism: two triangles and three quads, closed.
MeshPrimitivePtr prism()
{
    // Mixes face sizes within one cage: 2 x 3 + 3 x 4 = 18 quads at level 1, and 18 x 16 = 288 at
    // level 3. Code that assumes one corner count for all faces would go wrong here.
    return asCatmullClark(
        *makeMesh({3, 3, 4, 4, 4}, {0, 2, 1, 3, 4, 5, 0, 1, 4, 3, 1, 2, 5, 4, 2, 0, 3, 5},
                  {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {2, 0, 2}, {0, 2, 2}}));
}

// A flat grid of `n` x `n` quads over the unit square, as a cage.
MeshPrimitivePtr grid(int n)
{
    // Vertices run in rows of n + 1 along x, so the vertex in column c of row r has id r * (n + 1)
    // + c. With n = 3, id 5 is column 1 of row 1, at (1/3, 1/3). The creases, corners and uv seams
    // of other tests are written against this order.
    return asCatmullClark(*MeshPrimitive::createPlane(
        Imath::Box2f(Imath::V2f(0.0f), Imath::V2f(1.0f)), Imath::V2i(n)));
}

// --- Against OpenSubdiv's own refinement ---------------------------------------------------------

// A vertex as OpenSubdiv's tutorials write one.
struct Point
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    // OpenSubdiv's refiner requires this pair of methods: it clears a target and then adds its
    // weighted sources, so whatever the target held before doesn't matter.
    void Clear() { x = y = z = 0.0f; }
    void AddWithWeight(const Point& p, float weight)
    {
        // Summed in float on purpose to match the bitwise comparison in SubdivisionReference; a
        // wider type here would round differently.
        x += p.x * weight;
        y += p.y * weight;
        z += p.z * weight;
    }
};

// Holds the last level only. The faces index into the points counted from the start of that level,
// not from the start of the buffer that holds all levels.
struct Refined
{
    std::vector<Point> points;
    std::vector<std::vector<int>> faces;
};

// `cage` refined by OpenSubdiv's own factory of its topology descriptor, every level in one buffer.
Refined openSubdivRefinement(const MeshPrimitive& cage, int level,
                             Sdc::Options::VtxBoundaryInterpolation boundary)
{
    const std::vector<Imath::V3f>& p = cage.variableData<Vorn::V3fVectorData>("P")->readable();
    std::vector<int> creasePairs;
    std::vector<float> creaseWeights;
    const std::vector<int>& lengths = cage.creaseLengths()->readable();
    const std::vector<int>& creaseIds = cage.creaseIds()->readable();
    // Creases are chains of vertices, while OpenSubdiv wants separate edges. For lengths {3, 2}
    // and ids {1, 5, 9, 6, 10} the loop gives the pairs 1-5, 5-9 and 6-10. Two counters are
    // needed: offset finds where a chain starts in the ids, and edge counts on across all chains,
    // because sharpnesses may be listed per edge as well as per crease.
    size_t offset = 0;
    size_t edge = 0;
    for (size_t crease = 0; crease < lengths.size(); ++crease)
    {
        // A chain of n vertices has n - 1 edges, so a chain of one vertex or none adds nothing.
        for (int k = 0; k + 1 < lengths[crease]; ++k, ++edge)
        {
            creasePairs.push_back(creaseIds[offset + size_t(k)]);
            creasePairs.push_back(creaseIds[offset + size_t(k) + 1]);
            creaseWeights.push_back(cage.creaseEdgeSharpness(crease, edge));
        }
        // Moves on by the number of vertices, which is one more than the edges just written. After
        // the chain 1, 5, 9 the next one starts at 3.
        offset += size_t(lengths[crease]);
    }
    // The descriptor only borrows pointers into the cage's data and the crease vectors above.
    // Those vectors must be complete before their addresses are taken and must stay untouched
    // until Create has read them.
    Far::TopologyDescriptor descriptor;
    descriptor.numVertices = int(p.size());
    descriptor.numFaces = int(cage.numFaces());
    descriptor.numVertsPerFace = cage.verticesPerFace()->readable().data();
    descriptor.vertIndicesPerFace = cage.vertexIds()->readable().data();
    descriptor.numCreases = int(creaseWeights.size());
    descriptor.creaseVertexIndexPairs = creasePairs.data();
    descriptor.creaseWeights = creaseWeights.data();
    descriptor.numCorners = int(cage.cornerIds()->readable().size());
    descriptor.cornerVertexIndices = cage.cornerIds()->readable().data();
    descriptor.cornerWeights = cage.cornerSharpnesses()->readable().data();

    Sdc::Options options;
    // Only the vertex boundary rule matters here, since the reference interpolates positions and
    // no face-varying values.
    options.SetVtxBoundaryInterpolation(boundary);
    using Factory = Far::TopologyRefinerFactory<Far::TopologyDescriptor>;
    // Create hands over ownership of the refiner, hence the unique_ptr.
    std::unique_ptr<Far::TopologyRefiner> refiner(
        Factory::Create(descriptor, Factory::Options(Sdc::SCHEME_CATMARK, options)));
    refiner->RefineUniform(Far::TopologyRefiner::UniformOptions(level));

    // The total covers the cage and every refined level together. A cube at level 1 needs 8 + 26 =
    // 34 points, where 26 is its 8 vertices, 12 edges and 6 faces with one point each.
    std::vector<Point> buffer(size_t(refiner->GetNumVerticesTotal()));
    // The cage's own points fill the front of the buffer, which makes them the source for level 1.
    for (size_t i = 0; i < p.size(); ++i)
    {
        buffer[i].x = p[i].x;
        buffer[i].y = p[i].y;
        buffer[i].z = p[i].z;
    }
    Point* source = buffer.data();
    const Far::PrimvarRefiner primvars(*refiner);
    for (int l = 1; l <= level; ++l)
    {
        // Each level's points follow directly after those of the level before, so the target
        // starts past the source's vertex count. For the cube, level 1 starts at index 8 and level
        // 2 at 8 + 26 = 34.
        Point* target = source + refiner->GetLevel(l - 1).GetNumVertices();
        primvars.Interpolate(l, source, target);
        // Levels have to be made in order, since each is interpolated from the one before. When
        // the loop ends, source points at the last level, which the code below relies on.
        source = target;
    }
    const Far::TopologyLevel& last = refiner->GetLevel(level);
    Refined result;
    result.points.assign(source, source + last.GetNumVertices());
    for (int face = 0; face < last.GetNumFaces(); ++face)
    {
        // Without boundary interpolation OpenSubdiv marks the faces along the border as holes, and
        // those are left out. The points aren't filtered, so the indices of the remaining faces
        // stay valid.
        if (!last.IsFaceHole(face))
        {
            const Far::ConstIndexArray vertices = last.GetFaceVertices(face);
            result.faces.emplace_back(vertices.begin(), vertices.end());
        }
    }
    return result;
}

// A bent grid with a crease and a sharp corner: boundaries, creases and corners in one cage.
MeshPrimitivePtr creasedGrid()
{
    const MeshPrimitivePtr cage = grid(3);
    std::vector<Imath::V3f>& p = cage->variableData<Vorn::V3fVectorData>("P")->writable();
    for (size_t i = 0; i < p.size(); ++i)
    {
        // The periods 3 and 5 don't match the rows of 4 vertices, so the heights have no symmetry
        // that could hide swapped vertices. Vertex 4, for example, gets 0.25 x 1 - 0.1 x 4 =
        // -0.15.
        p[i].z = 0.25f * float(i % 3) - 0.1f * float(i % 5);
    }
    // The first crease climbs the column at x = 1/3 from the border through 1, 5 and 9; the second
    // is the inner edge 6-10. Sharpness drops by 1 per level, so 2.5 acts as fully sharp for two
    // levels and is blended at the third, while 10 is infinitely sharp to OpenSubdiv.
    cage->setCreases(ints({3, 2}), ints({1, 5, 9, 6, 10}), floats({2.5f, 10.0f}));
    // Vertex 5 lies in the middle of the first crease, so the corner and crease rules meet on one
    // vertex.
    cage->setCorners(ints({5}), floats({1.5f}));
    return cage;
}

// The same boundary rule is stored twice, once in each library's terms. A row must keep the two in
// step, or the reference is refined under a different rule from the conversion.
struct ReferenceCase
{
    const char* name;
    std::function<MeshPrimitivePtr()> cage;
    int level;
    SubdivisionOptions::Boundary boundary;
    Sdc::Options::VtxBoundaryInterpolation openSubdivBoundary;
};

const ReferenceCase ReferenceCases[] = {
    {"CubeLevel1", cube, 1, SubdivisionOptions::Boundary::EdgesAndCorners,
     Sdc::Options::VTX_BOUNDARY_EDGE_AND_CORNER},
    {"PrismLevel3", prism, 3, SubdivisionOptions::Boundary::EdgesAndCorners,
     Sdc::Options::VTX_BOUNDARY_EDGE_AND_CORNER},
    {"CreasedGridLevel2", creasedGrid, 2, SubdivisionOptions::Boundary::EdgesAndCorners,
     Sdc::Options::VTX_BOUNDARY_EDGE_AND_CORNER},
    {"CreasedGridEdgesOnly", creasedGrid, 2, SubdivisionOptions::Boundary::EdgesOnly,
     Sdc::Options::VTX_BOUNDARY_EDGE_ONLY},
    {"CreasedGridNoBoundary", creasedGrid, 3, SubdivisionOptions::Boundary::None,
     Sdc::Options::VTX_BOUNDARY_NONE},
};

class SubdivisionReference : public testing::TestWithParam<ReferenceCase>
{
};

// Positions must agree bit for bit and in the same order, so the conversion has to keep
// OpenSubdiv's vertex numbering and its float arithmetic. Reordering or merging vertices would
// fail here even if the surface looked the same.
TEST_P(SubdivisionReference, PositionsAndFacesAreOpenSubdivsOwn)
{
    const ReferenceCase& c = GetParam();
    const MeshPrimitivePtr cage = c.cage();
    SubdivisionOptions options = atLevel(c.level);
    options.boundary = c.boundary;
    const Refined expected = openSubdivRefinement(*cage, c.level, c.openSubdivBoundary);
    const auto converted = refine(cage.get(), options);

    ASSERT_TRUE(meetsAppleseedInvariants(*converted));
    ASSERT_EQ(converted->get_vertex_count(), expected.points.size());
    for (size_t i = 0; i < expected.points.size(); ++i)
    {
        const Point& e = expected.points[i];
        EXPECT_EQ(bitsOf(converted->get_vertex(i)), bitsOf(renderer::GVector3(e.x, e.y, e.z)))
            << "vertex " << i;
    }
    // Each refined quad becomes two triangles over its own corners.
    ASSERT_EQ(converted->get_triangle_count(), 2 * expected.faces.size());
    for (size_t f = 0; f < expected.faces.size(); ++f)
    {
        // Comparing sets of corners leaves the choice of diagonal open but fixes the order of
        // faces: triangles 2f and 2f + 1 must belong to quad f. The first three fields of a
        // triangle are its vertex indices.
        std::set<std::uint32_t> used;
        for (size_t t = 2 * f; t < 2 * f + 2; ++t)
        {
            const auto fields = fieldsOf(converted->get_triangle(t));
            used.insert(fields.begin(), fields.begin() + 3);
        }
        EXPECT_EQ(used, std::set<std::uint32_t>(expected.faces[f].begin(), expected.faces[f].end()))
            << "face " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SubdivisionReference, testing::ValuesIn(ReferenceCases),
                         CaseName());

// --- Shape ---------------------------------------------------------------------------------------

Imath::V3f positionOf(const MeshObject& mesh, std::uint32_t vertex)
{
    const renderer::GVector3& p = mesh.get_vertex(vertex);
    return Imath::V3f(p.x, p.y, p.z);
}

struct ClosedCase
{
    const char* name;
    std::function<MeshPrimitivePtr()> cage;
};

const ClosedCase ClosedCases[] = {
    {"Cube", cube},
    {"Tetrahedron", tetrahedron},
    {"Prism", prism},
};

class SubdivisionClosedCages : public testing::TestWithParam<ClosedCase>
{
};

// Works for cages that are convex, so that the mean of their points lies inside and an outward
// normal has a positive dot product with the direction from it. A concave cage added to
// ClosedCases could fail the normal check without anything being wrong with the refinement.
TEST_P(SubdivisionClosedCages, RefineToClosedMeshesWithOutwardLimitNormals)
{
    const MeshPrimitivePtr cage = GetParam().cage();
    const std::vector<Imath::V3f>& p = cage->variableData<Vorn::V3fVectorData>("P")->readable();
    Imath::V3f centre(0.0f);
    for (const Imath::V3f& point : p)
    {
        centre += point / float(p.size());
    }
    for (const int level : {1, 2, 3})
    {
        SCOPED_TRACE(level);
        // Created anew for each level, so a warning is reported under the level that gave it.
        CapturedMessages messages;
        const auto converted = refine(cage.get(), atLevel(level));
        ASSERT_TRUE(meetsAppleseedInvariants(*converted));
        EXPECT_TRUE(messages.lines().empty());

        // Every directed edge once, and its reverse once: each edge shared by two faces, the faces
        // turning the same way.
        std::map<std::pair<std::uint32_t, std::uint32_t>, int> edges;
        for (size_t t = 0; t < converted->get_triangle_count(); ++t)
        {
            const auto f = fieldsOf(converted->get_triangle(t));
            for (size_t k = 0; k < 3; ++k)
            {
                // Counting works on triangles as well as on quads: the diagonal of a quad is also
                // shared by two triangles, which run along it in opposite directions.
                ++edges[{f[k], f[(k + 1) % 3]}];
            }
        }
        for (const auto& [edge, count] : edges)
        {
            EXPECT_EQ(count, 1) << edge.first << "-" << edge.second;
            // count() looks the reverse edge up without adding it. The [] operator would insert
            // missing edges into the map while it is being walked, and hide the very gaps this
            // looks for.
            EXPECT_EQ(edges.count({edge.second, edge.first}), 1u)
                << edge.first << "-" << edge.second << " has one face";
        }

        // Limit normals, one per refined vertex, away from the centre of the convex cage.
        ASSERT_EQ(converted->get_vertex_normal_count(), converted->get_vertex_count());
        for (size_t t = 0; t < converted->get_triangle_count(); ++t)
        {
            const auto f = fieldsOf(converted->get_triangle(t));
            for (size_t k = 0; k < 3; ++k)
            {
                // Fields 3 to 5 are the normal indices. Equal to the vertex indices, they show
                // that faces around a vertex share one normal, so shading stays smooth across
                // them.
                EXPECT_EQ(f[3 + k], f[k]);
            }
        }
        for (std::uint32_t i = 0; i < converted->get_vertex_count(); ++i)
        {
            const renderer::GVector3& n = converted->get_vertex_normal(i);
            EXPECT_GT(Imath::V3f(n.x, n.y, n.z).dot(positionOf(*converted, i) - centre), 0.0f)
                << "vertex " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SubdivisionClosedCages, testing::ValuesIn(ClosedCases), CaseName());

// The refined vertices on the cube's edges (two coordinates at +-1): only there when the edges are
// infinitely sharp, and then 2^level - 1 on each edge and the eight corners.
size_t verticesOnCubeEdges(const MeshObject& mesh)
{
    size_t count = 0;
    for (std::uint32_t i = 0; i < mesh.get_vertex_count(); ++i)
    {
        const Imath::V3f p = positionOf(mesh, i);
        // Adds up the coordinates that are exactly 1 in size: 3 at a corner, 2 along an edge, at
        // most 1 inside a face. Exact comparison works because points on an infinitely sharp edge
        // are averages of values that are all 1 or all -1 in those coordinates, which float gives
        // without rounding.
        const int atOne =
            (std::fabs(p.x) == 1.0f) + (std::fabs(p.y) == 1.0f) + (std::fabs(p.z) == 1.0f);
        count += atOne >= 2 ? 1 : 0;
    }
    return count;
}

// The ids of all creases follow one another, and lengths says how many vertices each takes. A loop
// repeats its first vertex to close, so {0, 1, 2, 3, 0} has length 5 and 4 edges. Lengths {5, 5,
// 2, 2, 2, 2} thus give 4 + 4 + 1 + 1 + 1 + 1 = 12 edges, and either 12 sharpnesses or 6 fit them.
struct CreaseCase
{
    const char* name;
    std::vector<int> lengths;
    std::vector<int> ids;
    std::vector<float> sharpnesses;
};

// The cube's twelve edges, made infinitely sharp in several ways.
const CreaseCase CreaseCases[] = {
    {"TwelveCreasesOfOneEdge",
     std::vector<int>(12, 2),
     {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4, 0, 4, 1, 5, 2, 6, 3, 7},
     std::vector<float>(12, 10.0f)},
    {"LoopsAndPillarsWithOneSharpnessPerEdge",
     {5, 5, 2, 2, 2, 2},
     {0, 1, 2, 3, 0, 4, 5, 6, 7, 4, 0, 4, 1, 5, 2, 6, 3, 7},
     std::vector<float>(12, 10.0f)},
    {"LoopsAndPillarsWithOneSharpnessPerCrease",
     {5, 5, 2, 2, 2, 2},
     {0, 1, 2, 3, 0, 4, 5, 6, 7, 4, 0, 4, 1, 5, 2, 6, 3, 7},
     std::vector<float>(6, 12.0f)},
};

class SubdivisionCreases : public testing::TestWithParam<CreaseCase>
{
};

// The smooth cube is the control: it must have no vertex on the old edges, which shows that the
// count really measures the creases. The creased one must have 20, 44 and 92 at levels 1, 2 and 3;
// level 2, for instance, is 12 x 3 + 8.
TEST_P(SubdivisionCreases, KeepSharpEdgesStraight)
{
    const CreaseCase& c = GetParam();
    const MeshPrimitivePtr smooth = cube();
    const MeshPrimitivePtr creased = cube();
    creased->setCreases(ints(c.lengths), ints(c.ids), floats(c.sharpnesses));
    for (const int level : {1, 2, 3})
    {
        SCOPED_TRACE(level);
        EXPECT_EQ(verticesOnCubeEdges(*refine(smooth.get(), atLevel(level))), 0u);
        EXPECT_EQ(verticesOnCubeEdges(*refine(creased.get(), atLevel(level))),
                  12u * ((1u << level) - 1u) + 8u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SubdivisionCreases, testing::ValuesIn(CreaseCases), CaseName());

TEST(Subdivision, SharpCornersStayWhereTheCageHasThem)
{
    const MeshPrimitivePtr cage = cube();
    // Ids 0 and 6 are the opposite corners (-1, -1, -1) and (1, 1, 1). Vertex 1 at (1, -1, -1)
    // isn't listed and serves as the control that the others stay because they are sharp.
    cage->setCorners(ints({0, 6}), floats({10.0f, 10.0f}));
    const auto converted = refine(cage.get(), atLevel(2));
    std::set<std::array<float, 3>> positions;
    for (std::uint32_t i = 0; i < converted->get_vertex_count(); ++i)
    {
        const Imath::V3f p = positionOf(*converted, i);
        positions.insert({p.x, p.y, p.z});
    }
    EXPECT_EQ(positions.count({-1.0f, -1.0f, -1.0f}), 1u);
    EXPECT_EQ(positions.count({1.0f, 1.0f, 1.0f}), 1u);
    EXPECT_EQ(positions.count({1.0f, -1.0f, -1.0f}), 0u) << "a smooth corner moves in";
}

// Triangles are twice the quads kept: 36 quads give 72, and the 4 of the middle face give 8. The
// last field says whether a refined vertex lies exactly on the cage's corner at the origin.
struct BoundaryCase
{
    const char* name;
    SubdivisionOptions::Boundary boundary;
    size_t triangles;
    bool keepsCorners;
};

// A 3 x 3 grid at level 1: 36 quads, of which None keeps the 4 of the middle face.
const BoundaryCase BoundaryCases[] = {
    {"None", SubdivisionOptions::Boundary::None, 8, false},
    {"EdgesOnly", SubdivisionOptions::Boundary::EdgesOnly, 72, false},
    {"EdgesAndCorners", SubdivisionOptions::Boundary::EdgesAndCorners, 72, true},
};

class SubdivisionBoundaries : public testing::TestWithParam<BoundaryCase>
{
};

TEST_P(SubdivisionBoundaries, FollowTheRule)
{
    const BoundaryCase& c = GetParam();
    SubdivisionOptions options = atLevel(1);
    options.boundary = c.boundary;
    const auto converted = refine(grid(3).get(), options);
    ASSERT_TRUE(meetsAppleseedInvariants(*converted));
    EXPECT_EQ(converted->get_triangle_count(), c.triangles);
    bool corner = false;
    for (std::uint32_t i = 0; i < converted->get_vertex_count(); ++i)
    {
        // One corner stands for all four. With EdgesOnly the corner is smoothed along the border
        // as 6/8 of itself and 1/8 of each neighbour on it, so the one at the origin moves to
        // (1/24, 1/24) and no vertex is left there.
        corner = corner || positionOf(*converted, i) == Imath::V3f(0.0f);
    }
    EXPECT_EQ(corner, c.keepsCorners);
}

INSTANTIATE_TEST_SUITE_P(Cases, SubdivisionBoundaries, testing::ValuesIn(BoundaryCases),
                         CaseName());

// --- Variables -----------------------------------------------------------------------------------

// The uvs every triangle corner on each vertex reads: one value per vertex where they are
// continuous.
std::map<std::uint32_t, std::set<std::array<std::uint32_t, 2>>> uvsByVertex(const MeshObject& mesh)
{
    // Values are compared by their bits, so two uvs that differ only in rounding count as two. The
    // mesh must have uvs, since fields 6 to 8 of each triangle are used as indices into them; the
    // caller asserts this first.
    std::map<std::uint32_t, std::set<std::array<std::uint32_t, 2>>> result;
    for (size_t t = 0; t < mesh.get_triangle_count(); ++t)
    {
        const auto f = fieldsOf(mesh.get_triangle(t));
        for (size_t k = 0; k < 3; ++k)
        {
            result[f[k]].insert(bitsOf(mesh.get_tex_coords(f[6 + k])));
        }
    }
    return result;
}

// Describes how the uvs are stored and which rule refines them. When unindexed is set the values
// are written out per corner and the indices aren't used, so the seam flag has no separate effect
// on the storage.
struct UVCase
{
    const char* name;
    SubdivisionOptions::FaceVaryingLinear rule;
    // Indices that share a value across the seam between the grid's second and third columns
    // (false), or two indices of one value there (true); none at all, values per corner
    // (unindexed).
    bool seam;
    bool unindexed;
};

using Linear = SubdivisionOptions::FaceVaryingLinear;

// Two regions meeting at a seam keep equal values along it where the rule keeps a region's
// corners: with None, each region's boundary is smoothed on its own around them.
const UVCase UVCases[] = {
    {"SharedNone", Linear::None, false, false},
    {"SharedCornersOnly", Linear::CornersOnly, false, false},
    {"SharedCornersPlusOne", Linear::CornersPlusOne, false, false},
    {"SharedCornersPlusTwo", Linear::CornersPlusTwo, false, false},
    {"SharedBoundaries", Linear::Boundaries, false, false},
    {"SharedAll", Linear::All, false, false},
    {"SeamCornersOnly", Linear::CornersOnly, true, false},
    {"SeamCornersPlusOne", Linear::CornersPlusOne, true, false},
    {"SeamBoundaries", Linear::Boundaries, true, false},
    {"UnindexedCornersPlusOne", Linear::CornersPlusOne, false, true},
    {"UnindexedAll", Linear::All, false, true},
};

class SubdivisionUVs : public testing::TestWithParam<UVCase>
{
};

TEST_P(SubdivisionUVs, StayContinuousAcrossFacesThatShareThem)
{
    const UVCase& c = GetParam();
    const MeshPrimitivePtr cage = grid(3);
    const std::vector<Imath::V3f>& p = cage->variableData<Vorn::V3fVectorData>("P")->readable();
    const std::vector<int>& ids = cage->vertexIds()->readable();
    std::vector<Imath::V2f> values;
    for (const Imath::V3f& point : p)
    {
        values.emplace_back(point.x, point.y);
    }
    // Using the vertex ids as uv indices makes all faces around a vertex read one value, so the
    // uvs start as a single connected region.
    std::vector<int> indices = ids;
    if (c.seam)
    {
        // The third column's corners on x = 2/3 read copies of the values there, one per vertex.
        std::map<int, int> copies;
        for (size_t corner = 0; corner < ids.size(); ++corner)
        {
            // Faces come in rows of three with four corners each, so corner / 4 is the face and
            // its remainder by 3 the column. Vertex 2 is used by faces 1 and 2: face 1 keeps
            // reading value 2, while face 2 is sent to a copy. The split makes two regions with
            // equal values along the seam.
            if (ids[corner] % 4 == 2 && (corner / 4) % 3 == 2)
            {
                // The size is read before the copy is pushed, so it is the index the copy will
                // get. The grid has 16 values, so vertex 2 maps to 16 and vertex 6 to 17. The map
                // lets the two faces that meet at vertex 6 in the third column share that one
                // copy.
                const auto [it, added] = copies.emplace(ids[corner], int(values.size()));
                if (added)
                {
                    values.push_back(values[size_t(ids[corner])]);
                }
                indices[corner] = it->second;
            }
        }
    }
    if (c.unindexed)
    {
        // With 36 separate values nothing says which corners belong together, so each face becomes
        // a region of its own. The faces must still agree bit for bit along their common edges
        // after refinement.
        std::vector<Imath::V2f> perCorner;
        for (const int id : ids)
        {
            perCorner.push_back(values[size_t(id)]);
        }
        setVariable(cage.get(), "uv", PrimitiveVariable::FaceVarying, v2fs(perCorner));
    }
    else
    {
        setVariable(cage.get(), "uv", PrimitiveVariable::FaceVarying, v2fs(values), ints(indices));
    }
    SubdivisionOptions options = atLevel(2);
    options.faceVarying = c.rule;
    const auto converted = refine(cage.get(), options);
    ASSERT_TRUE(meetsAppleseedInvariants(*converted));
    ASSERT_GT(converted->get_tex_coords_count(), 0u);
    // A vertex on a seam may have several uv indices, but their values must be the same; this is
    // what keeps a texture from splitting between faces.
    for (const auto& [vertex, uvs] : uvsByVertex(*converted))
    {
        EXPECT_EQ(uvs.size(), 1u) << "vertex " << vertex;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SubdivisionUVs, testing::ValuesIn(UVCases), CaseName());

// Holds the refinement of Vertex variables to the same weights as "P", with creases, sharp corner
// and border included. If creases were applied to positions only, the uvs would drift from x and y
// near them.
TEST(Subdivision, VertexValuesRefineAsPositionsDo)
{
    // "uv" and "uTangent" holding the positions' own coordinates come out as the refined positions.
    const MeshPrimitivePtr cage = creasedGrid();
    const std::vector<Imath::V3f>& p = cage->variableData<Vorn::V3fVectorData>("P")->readable();
    std::vector<Imath::V2f> xy;
    for (const Imath::V3f& point : p)
    {
        xy.emplace_back(point.x, point.y);
    }
    setVariable(cage.get(), "uv", PrimitiveVariable::Vertex, v2fs(xy));
    const auto converted = refine(cage.get(), atLevel(2));
    ASSERT_EQ(converted->get_tex_coords_count(), converted->get_vertex_count());
    for (size_t t = 0; t < converted->get_triangle_count(); ++t)
    {
        const auto f = fieldsOf(converted->get_triangle(t));
        for (size_t k = 0; k < 3; ++k)
        {
            const renderer::GVector3& v = converted->get_vertex(f[k]);
            EXPECT_EQ(bitsOf(converted->get_tex_coords(f[6 + k])),
                      bitsOf(renderer::GVector2(v.x, v.y)));
        }
    }
}

// A null indices pointer means one value per element. Refused uvs leave a count of 0, and so do
// refused normals: the 25 limit normals appear only where the cage has no "N", never in place of
// one that can't be used. A "uv" of another type is passed over without a warning, while an "N" of
// another type gives one.
struct VariableCase
{
    const char* name;
    const char* variable;
    PrimitiveVariable::Interpolation interpolation;
    Vorn::DataPtr data;
    Vorn::IntVectorDataPtr indices;
    // What the mesh object holds: uvs, normals, tangents.
    size_t uvs;
    size_t normals;
    size_t tangents;
    std::vector<std::string> warnings;
};

// On a 2 x 2 grid (9 vertices, 16 corners) at level 1: 25 vertices, 16 quads (32 triangles, 96
// triangle corners), 36 face-varying values where no two corners share one. Without "N" the
// normals come from the limit surface, one per vertex.
const VariableCase VariableCases[] = {
    {"UVVertex",
     "uv",
     PrimitiveVariable::Vertex,
     v2fs(std::vector<Imath::V2f>(9)),
     nullptr,
     25,
     25,
     0,
     {}},
    {"UVVaryingIndexed",
     "uv",
     PrimitiveVariable::Varying,
     v2fs(std::vector<Imath::V2f>(2)),
     ints({0, 1, 0, 1, 0, 1, 0, 1, 0}),
     25,
     25,
     0,
     {}},
    {"UVFaceVaryingIndexedByVertex",
     "uv",
     PrimitiveVariable::FaceVarying,
     v2fs(std::vector<Imath::V2f>(9)),
     ints({0, 1, 4, 3, 1, 2, 5, 4, 3, 4, 7, 6, 4, 5, 8, 7}),
     25,
     25,
     0,
     {}},
    {"UVFaceVaryingUnindexed",
     "uv",
     PrimitiveVariable::FaceVarying,
     v2fs(std::vector<Imath::V2f>(16)),
     nullptr,
     36,
     25,
     0,
     {}},
    {"UVUniformRefused",
     "uv",
     PrimitiveVariable::Uniform,
     v2fs(std::vector<Imath::V2f>(4)),
     nullptr,
     0,
     25,
     0,
     {meshWarning("Variable \"uv\" has unsupported interpolation type - not generating uvs.")}},
    {"UVOfAnotherTypeIgnored",
     "uv",
     PrimitiveVariable::Vertex,
     new Vorn::FloatVectorData(std::vector<float>(9)),
     nullptr,
     0,
     25,
     0,
     {}},
    {"UVTooFew",
     "uv",
     PrimitiveVariable::Vertex,
     v2fs(std::vector<Imath::V2f>(8)),
     nullptr,
     0,
     25,
     0,
     {meshWarning("Variable \"uv\" has 8 values where 9 are needed - not generating uvs.")}},
    {"UVIndexOutside",
     "uv",
     PrimitiveVariable::FaceVarying,
     v2fs(std::vector<Imath::V2f>(9)),
     ints({0, 1, 4, 9, 1, 2, 5, 4, 3, 4, 7, 6, 4, 5, 8, 7}),
     0,
     25,
     0,
     {meshWarning("Variable \"uv\" has index 9 at position 3 outside its 9 values - not "
                  "generating uvs.")}},
    {"UVTooFewIndices",
     "uv",
     PrimitiveVariable::FaceVarying,
     v2fs(std::vector<Imath::V2f>(9)),
     ints({0, 1, 4}),
     0,
     25,
     0,
     {meshWarning("Variable \"uv\" has 3 indices where 16 are needed - not generating uvs.")}},
    {"NormalsVertex", "N", PrimitiveVariable::Vertex, v3fs(points(9)), nullptr, 0, 25, 0, {}},
    {"NormalsVertexIndexed",
     "N",
     PrimitiveVariable::Vertex,
     v3fs(points(1)),
     ints(std::vector<int>(9, 0)),
     0,
     25,
     0,
     {}},
    {"NormalsFaceVarying",
     "N",
     PrimitiveVariable::FaceVarying,
     v3fs(points(16)),
     nullptr,
     0,
     96,
     0,
     {}},
    {"NormalsOfAnotherTypeRefused",
     "N",
     PrimitiveVariable::Vertex,
     new Vorn::FloatVectorData(std::vector<float>(9)),
     nullptr,
     0,
     0,
     0,
     {meshWarning("Variable \"N\" has unsupported type \"FloatVectorData\" (expected "
                  "V3fVectorData).")}},
    {"NormalsUniformRefused",
     "N",
     PrimitiveVariable::Uniform,
     v3fs(points(4)),
     nullptr,
     0,
     0,
     0,
     {meshWarning("Variable \"N\" has unsupported interpolation type - not generating normals.")}},
    {"NormalsTooFew",
     "N",
     PrimitiveVariable::FaceVarying,
     v3fs(points(15)),
     nullptr,
     0,
     0,
     0,
     {meshWarning("Variable \"N\" has 15 values where 16 are needed - not generating normals.")}},
    {"TangentsVertex",
     "uTangent",
     PrimitiveVariable::Vertex,
     v3fs(points(9)),
     nullptr,
     0,
     25,
     25,
     {}},
    {"TangentsFaceVaryingRefused",
     "uTangent",
     PrimitiveVariable::FaceVarying,
     v3fs(points(16)),
     nullptr,
     0,
     25,
     0,
     {meshWarning(
         "Variable \"uTangent\" has unsupported interpolation type - not generating tangents.")}},
};

class SubdivisionVariables : public testing::TestWithParam<VariableCase>
{
};

TEST_P(SubdivisionVariables, AreRefinedAsTheConversionReadsThem)
{
    const VariableCase& c = GetParam();
    const MeshPrimitivePtr cage = grid(2);
    setVariable(cage.get(), c.variable, c.interpolation, c.data, c.indices);
    // "Cs" has 2 values where 9 are needed. The conversion doesn't read it, so the warnings must
    // still equal those of the row: variables that aren't used mustn't be checked or refined.
    setVariable(cage.get(), "Cs", PrimitiveVariable::Vertex, v3fs(points(2)));
    // Taken after all variables are set and compared at the end, since the cage belongs to the
    // caller and refinement mustn't write to it.
    const MeshPrimitivePtr before = cage->copy();
    CapturedMessages messages;
    const auto converted = refine(cage.get(), atLevel(1));
    ASSERT_TRUE(meetsAppleseedInvariants(*converted));
    EXPECT_EQ(converted->get_vertex_count(), 25u);
    EXPECT_EQ(converted->get_triangle_count(), 32u);
    EXPECT_EQ(converted->get_tex_coords_count(), c.uvs);
    EXPECT_EQ(converted->get_vertex_normal_count(), c.normals);
    EXPECT_EQ(converted->get_vertex_tangent_count(), c.tangents);
    EXPECT_EQ(messages.lines(), c.warnings);
    EXPECT_TRUE(cage->isEqualTo(before.get())) << "the cage is only read";
}

INSTANTIATE_TEST_SUITE_P(Cases, SubdivisionVariables, testing::ValuesIn(VariableCases), CaseName());

// --- Motion --------------------------------------------------------------------------------------

std::vector<const Vorn::Object*> raw(const std::vector<MeshPrimitivePtr>& samples)
{
    // The result borrows from the samples, which must outlive it.
    std::vector<const Vorn::Object*> result;
    for (const MeshPrimitivePtr& sample : samples)
    {
        result.push_back(sample.get());
    }
    return result;
}

// Key `key` of `mesh` holds what `alone` holds, bit for bit.
void expectKeyIs(const MeshObject& mesh, size_t key, const MeshObject& alone)
{
    // Keys count from the sample after the base: the base pose is read with get_vertex, and key 0
    // is the second sample. The sizes are asserted first because both loops index the mesh by the
    // other's counts.
    ASSERT_EQ(mesh.get_vertex_count(), alone.get_vertex_count());
    ASSERT_EQ(mesh.get_vertex_normal_count(), alone.get_vertex_normal_count());
    for (size_t i = 0; i < alone.get_vertex_count(); ++i)
    {
        EXPECT_EQ(bitsOf(mesh.get_vertex_pose(i, key)), bitsOf(alone.get_vertex(i))) << i;
    }
    for (size_t i = 0; i < alone.get_vertex_normal_count(); ++i)
    {
        EXPECT_EQ(bitsOf(mesh.get_vertex_normal_pose(i, key)), bitsOf(alone.get_vertex_normal(i)))
            << i;
    }
}

struct MotionCase
{
    const char* name;
    // "N" given per vertex (refined), or not (from the limit surface).
    bool normals;
};

const MotionCase MotionCases[] = {
    {"LimitNormals", false},
    {"RefinedNormals", true},
};

// Gives cages that deform rather than just move, so limit normals differ between samples and have
// to be computed from each key's own positions. Where "N" is given, all three samples hold the
// base's normals, because moved() changes only "P".
class SubdivisionMotion : public testing::TestWithParam<MotionCase>
{
protected:
    // A creased cube and two deformed copies.
    std::vector<MeshPrimitivePtr> samples() const
    {
        const MeshPrimitivePtr base = cube();
        // One closed crease around the z = -1 face, with one sharpness for its four edges. At 1.5
        // it is sharp at level 1 and has 0.5 left at level 2, so the level 2 tests also cover the
        // blend between sharp and smooth.
        base->setCreases(ints({5}), ints({0, 1, 2, 3, 0}), floats({1.5f}));
        if (GetParam().normals)
        {
            setVariable(base.get(), "N", PrimitiveVariable::Vertex,
                        v3fs(base->variableData<Vorn::V3fVectorData>("P")->readable()));
        }
        return {base, moved(*base, Imath::V3f(0.5f, 0.0f, 0.0f), Imath::V3f(1.0f, 2.0f, 1.0f)),
                moved(*base, Imath::V3f(0.0f, 0.0f, 3.0f), Imath::V3f(0.5f, 1.0f, 1.0f))};
    }
};

// Two samples make one motion segment, and its key must equal the second cage refined alone.
// Sharing the base's topology between samples is therefore only a saving and mayn't change a bit
// of the result.
TEST_P(SubdivisionMotion, KeysAreTheSamplesRefinedWithTheBasesTopology)
{
    const std::vector<MeshPrimitivePtr> meshes = samples();
    const std::vector<const Vorn::Object*> two = raw({meshes[0], meshes[1]});
    const SubdivisionOptions options = atLevel(2);
    const auto converted =
        auto_release_ptr<MeshObject>(VornAppleseed::MeshAlgo::convert(two, options));
    ASSERT_TRUE(meetsAppleseedInvariants(*converted));
    ASSERT_EQ(converted->get_motion_segment_count(), 1u);
    expectKeyIs(*converted, 0, *refine(meshes[1].get(), options));
}

// The uneven times 0, 0.25 and 1 need resampling. The expected keys come from resampling the cages
// and then refining them, which fixes that order for the conversion: refining first and resampling
// afterwards could round differently.
TEST_P(SubdivisionMotion, ResampledKeysAreTheResampledCagesRefined)
{
    const std::vector<MeshPrimitivePtr> meshes = samples();
    const std::vector<const Vorn::Object*> three = raw(meshes);
    const std::vector<float> times = {0.0f, 0.25f, 1.0f};
    const SubdivisionOptions options = atLevel(2);
    const auto converted = auto_release_ptr<MeshObject>(static_cast<MeshObject*>(
        VornAppleseed::ObjectAlgo::convert(three, times, 0.0f, 1.0f, options)));
    ASSERT_TRUE(meetsAppleseedInvariants(*converted));
    std::vector<boost::intrusive_ptr<Vorn::Object>> resampled;
    VornAppleseed::MotionAlgo::resamplePrimitiveKeys(three, times, 0.0f, 1.0f, resampled);
    ASSERT_EQ(converted->get_motion_segment_count(), resampled.size() - 1);
    for (size_t key = 0; key + 1 < resampled.size(); ++key)
    {
        // Entry 0 of the resampled cages is the base, so key k is compared with entry k + 1.
        SCOPED_TRACE(key);
        expectKeyIs(*converted, key, *refine(resampled[key + 1].get(), options));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SubdivisionMotion, testing::ValuesIn(MotionCases), CaseName());

// A row starts from a valid key, a copy of the base, and breaks one thing in it. Its message is
// the full text expected, with "<no exception>" standing for a conversion that succeeds.
struct KeyErrorCase
{
    const char* name;
    // What is done to the key; the base has Vertex "N" unless `baseWithoutNormals`.
    std::function<void(MeshPrimitive&)> change;
    const char* message;
    bool baseWithoutNormals = false;
};

const KeyErrorCase KeyErrorCases[] = {
    {"KeyWithoutNormals", [](MeshPrimitive& key) { key.variables.erase("N"); },
     "MeshPrimitive missing normals in motion sample."},
    {"KeyNormalsOfAnotherType",
     [](MeshPrimitive& key)
     {
         setVariable(&key, "N", PrimitiveVariable::Vertex,
                     new Vorn::FloatVectorData(std::vector<float>(8)));
     },
     "MeshPrimitive \"N\" primitive variable has unsupported type \"FloatVectorData\" (expected "
     "V3fVectorData)."},
    {"KeyNormalsOfAnotherInterpolation",
     [](MeshPrimitive& key)
     { setVariable(&key, "N", PrimitiveVariable::FaceVarying, v3fs(points(24))); },
     "MeshPrimitive \"N\" primitive variable has different interpolation than first deformation "
     "sample."},
    {"KeyNormalsTooFew",
     [](MeshPrimitive& key) { setVariable(&key, "N", PrimitiveVariable::Vertex, v3fs(points(7))); },
     "MeshPrimitive \"N\" primitive variable has different interpolation than first deformation "
     "sample."},
    {"KeyWithOtherPointCount",
     [](MeshPrimitive& key) { setVariable(&key, "P", PrimitiveVariable::Vertex, v3fs(points(9))); },
     "MeshPrimitive \"P\" primitive variable has different number of values than first "
     "deformation sample."},
    {"KeyWithoutPoints", [](MeshPrimitive& key) { key.variables.erase("P"); },
     "MeshPrimitive does not have \"P\" primitive variable of interpolation type Vertex."},
    {"KeyNormalsNotReadWhenTheBaseHasNone",
     [](MeshPrimitive& key)
     { setVariable(&key, "N", PrimitiveVariable::Uniform, v3fs(points(1))); },
     "<no exception>", true},
};

class SubdivisionKeyErrors : public testing::TestWithParam<KeyErrorCase>
{
};

// Bad keys must give the conversion's own messages, with no mesh object left behind. Two rows
// share a message, because an "N" with 7 values for 8 vertices is reported as a different
// interpolation, not as a wrong count.
TEST_P(SubdivisionKeyErrors, AreTheConversionsOwn)
{
    const KeyErrorCase& c = GetParam();
    const MeshPrimitivePtr base = cube();
    if (!c.baseWithoutNormals)
    {
        setVariable(base.get(), "N", PrimitiveVariable::Vertex, v3fs(points(8)));
    }
    // Copied after "N" is set, so the key matches its base in all but what the row changes.
    const MeshPrimitivePtr key = base->copy();
    c.change(*key);
    std::string text;
    const auto created = entitiesCreatedBy(
        [&]
        {
            text = exceptionText(
                [&] {
                    auto_release_ptr<MeshObject>(
                        VornAppleseed::MeshAlgo::convert(raw({base, key}), atLevel(1)));
                });
        });
    EXPECT_EQ(text, c.message);
    // Uses the flag as a sign of success, since the one row without base normals is also the one
    // that converts. A failing row that sets the flag would need an expectation of its own here.
    EXPECT_EQ(created, c.baseWithoutNormals ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, SubdivisionKeyErrors, testing::ValuesIn(KeyErrorCases), CaseName());

// --- Bad input -----------------------------------------------------------------------------------

// A fan of `count` triangles about vertex 0.
MeshPrimitivePtr fan(int count)
{
    std::vector<int> ids;
    std::vector<Imath::V3f> p = {Imath::V3f(0.0f)};
    for (int i = 0; i < count; ++i)
    {
        p.emplace_back(std::cos(float(i)), std::sin(float(i)), 0.0f);
        // The last triangle wraps around to vertex 1. For a count of 3 the faces are 0 1 2, 0 2 3
        // and 0 3 1, so vertex 0 has as many face corners as there are triangles. A fan of 32768
        // is one past the limit of 32767 and is converted as it stands.
        ids.insert(ids.end(), {0, i + 1, i + 2 > count ? 1 : i + 2});
    }
    return asCatmullClark(*makeMesh(std::vector<int>(size_t(count), 3), ids, p));
}

// One face of `count` vertices on a circle.
MeshPrimitivePtr polygon(int count)
{
    // A polygon of n vertices triangulates into n - 2 triangles, so the one with 65536, a single
    // vertex over the limit, is expected to give 65534 when it is converted unrefined.
    std::vector<int> ids;
    std::vector<Imath::V3f> p;
    for (int i = 0; i < count; ++i)
    {
        p.emplace_back(std::cos(float(i) * 6.2831853f / float(count)),
                       std::sin(float(i) * 6.2831853f / float(count)), 0.0f);
        ids.push_back(i);
    }
    return asCatmullClark(*makeMesh({count}, ids, p));
}

// A row either converts, perhaps with warnings, and is checked for its triangle count, or is
// refused with a message, in which case the count isn't looked at and stays 0.
struct BadCase
{
    const char* name;
    std::function<MeshPrimitivePtr()> cage;
    int level;
    // The triangles made: of the refined mesh, or of the cage where it is converted unrefined.
    size_t triangles;
    std::vector<std::string> warnings;
    const char* message = "<no exception>";
};

const BadCase BadCases[] = {
    {"ThreeQuadsOnOneEdge",
     [] {
         // Three quads share the edge 0-1, so that edge and its two ends are counted as not
         // manifold. The 3 faces make 12 quads at level 1 and 48 at level 2, hence 96 triangles.
         return asCatmullClark(
             *makeMesh({4, 4, 4}, {0, 1, 2, 3, 1, 0, 4, 5, 0, 1, 6, 7}, points(8)));
     },
     2,
     2 * 12 * 4,
     {meshWarning("Mesh is not manifold at 1 edges and 2 vertices - refined with them made "
                  "sharp.")}},
    {"FacesOfOppositeWinding",
     [] {
         // Both triangles run along the shared edge from 0 to 1. Faces that turn the same way
         // would run along it in opposite directions.
         return asCatmullClark(*makeMesh({3, 3}, {0, 1, 2, 0, 1, 3}, points(4)));
     },
     1,
     2 * 6,
     {meshWarning("Mesh is not manifold at 1 edges and 2 vertices - refined with them made "
                  "sharp.")}},
    {"VertexRepeatedInAFace",
     [] {
         // Repeating vertex 1 gives the face an edge from 1 to itself. It still refines as a face
         // with four sides, into 4 and then 16 quads.
         return asCatmullClark(*makeMesh({4}, {0, 1, 1, 2}, points(3)));
     },
     2,
     2 * 16,
     {meshWarning("Mesh is not manifold at 1 edges and 1 vertices - refined with them made "
                  "sharp.")}},
    {"BowTieVertex",
     [] {
         // The triangles touch only at vertex 0 and share no edge, so the warning counts a vertex
         // but 0 edges.
         return asCatmullClark(*makeMesh({3, 3}, {0, 1, 2, 0, 3, 4}, points(5)));
     },
     1,
     2 * 6,
     {meshWarning("Mesh is not manifold at 0 edges and 1 vertices - refined with them made "
                  "sharp.")}},
    {"CreaseAcrossAFace",
     []
     {
         const MeshPrimitivePtr cage = grid(1);
         // In a grid of one face, 0-1 is a side but 1-2 is the diagonal. Only that one edge of the
         // crease is dropped.
         cage->setCreases(ints({3}), ints({0, 1, 2}), floats({2.0f}));
         return cage;
     },
     1,
     2 * 4,
     {meshWarning("Mesh has 1 crease edges between vertices that share no edge, the first from "
                  "vertex 1 to vertex 2 - refined without them.")}},
    {"IsolatedVertex",
     [] {
         // Vertex 3 belongs to no face. Unlike an id beyond the points, this gives neither a
         // warning nor an error.
         return asCatmullClark(*makeMesh({4}, {0, 1, 2, 4}, points(5)));
     },
     1,
     2 * 4,
     {}},
    {"NoFaces", [] { return asCatmullClark(*makeMesh({}, {}, points(3))); }, 3, 0, {}},
    {"FaceOfTooManyVertices",
     [] { return polygon(65536); },
     1,
     65534,
     {meshWarning("Mesh has a face of 65536 vertices, more than the 65535 that subdivision takes "
                  "- converted without refining.")}},
    {"VertexInTooManyFaces",
     [] { return fan(32768); },
     1,
     32768,
     {meshWarning("Mesh has vertex 0 in more than 32767 face corners, more than subdivision takes "
                  "- converted without refining.")}},
    {"LevelTooHighForTheMesh",
     [] { return grid(100); },
     8,
     0,
     {},
     "Subdivision level 8 would make 655360000 faces, more than the 536870911 that can be "
     "indexed."},
    {"NoPoints",
     []
     {
         const MeshPrimitivePtr cage = grid(1);
         cage->variables.erase("P");
         return cage;
     },
     1,
     0,
     {},
     "MeshPrimitive does not have \"P\" primitive variable of interpolation type Vertex."},
    {"VertexIdOutsideThePoints",
     [] {
         return asCatmullClark(*makeMesh({4}, {0, 1, 2, 4}, points(4)));
     },
     1,
     0,
     {},
     "MeshPrimitive vertex id 4 is out of range: \"P\" primitive variable has 4 values."},
};

class SubdivisionBadInput : public testing::TestWithParam<BadCase>
{
};

// Warnings are compared before the refusals return, so a refused mesh mustn't warn either. Limits
// are checked against the result as well as the cage: grid(100) has 10000 faces, and eight levels
// multiply them by 65536 to 655360000.
TEST_P(SubdivisionBadInput, IsRefusedOrWarnedAbout)
{
    const BadCase& c = GetParam();
    const MeshPrimitivePtr cage = c.cage();
    CapturedMessages messages;
    auto_release_ptr<MeshObject> converted;
    const auto created = entitiesCreatedBy(
        [&]
        {
            EXPECT_EQ(exceptionText([&] { converted = refine(cage.get(), atLevel(c.level)); }),
                      c.message);
        });
    EXPECT_EQ(messages.lines(), c.warnings);
    // After a refusal there is no mesh to look at, so the test ends once it has seen that nothing
    // was created.
    if (std::string(c.message) != "<no exception>")
    {
        EXPECT_EQ(created, 0u);
        return;
    }
    ASSERT_TRUE(converted);
    EXPECT_TRUE(meetsAppleseedInvariants(*converted));
    EXPECT_EQ(converted->get_triangle_count(), c.triangles);
}

INSTANTIATE_TEST_SUITE_P(Cases, SubdivisionBadInput, testing::ValuesIn(BadCases), CaseName());

TEST(Subdivision, RulesOutsideTheirEnumerationsAreRefused)
{
    const MeshPrimitivePtr cage = cube();
    SubdivisionOptions options = atLevel(1);
    options.boundary = static_cast<SubdivisionOptions::Boundary>(3);
    EXPECT_EQ(exceptionText([&] { refine(cage.get(), options); }),
              "Subdivision boundary rule 3 is unknown.");
    // Starts again from fresh options, so the bad boundary rule is gone and only the face-varying
    // rule can cause the second refusal.
    options = atLevel(1);
    options.faceVarying = static_cast<SubdivisionOptions::FaceVaryingLinear>(-1);
    EXPECT_EQ(exceptionText([&] { refine(cage.get(), options); }),
              "Subdivision face-varying rule -1 is unknown.");
}

} // namespace

#endif // VORNAPPLESEED_TEST_OPENSUBDIV
