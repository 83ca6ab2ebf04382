// A downstream program built against the installed package only: it includes every public header
// of the library (AllHeaders.h, generated from the install) and converts a mesh and a shader
// network, so a header that leans on something the install lacks fails to build here.
#include "AllHeaders.h"

#include "VornScene/MeshPrimitive.h"
#include "VornScene/Shader.h"
#include "VornScene/ShaderNetwork.h"

#include "Vorn/Exception.h"
#include "Vorn/TypedData.h"

#include "foundation/utility/autoreleaseptr.h"
#include "renderer/api/object.h"
#include "renderer/api/shadergroup.h"

#include <Imath/ImathBox.h>
#include <Imath/ImathVec.h>

#include <cstring>
#include <iostream>

namespace
{

int fail(const char* what)
{
    std::cerr << "consumer: " << what << "\n";
    return 1;
}

} // namespace

int main()
{
    if (std::strcmp(VornAppleseed::version(), VORNAPPLESEED_VERSION_STRING) != 0)
        return fail("the library's version differs from its header's");

    // A 2x2-quad plane: 8 triangles over 9 vertices.
    const VornScene::MeshPrimitivePtr plane = VornScene::MeshPrimitive::createPlane(
        Imath::Box2f(Imath::V2f(-1), Imath::V2f(1)), Imath::V2i(2));
    const foundation::auto_release_ptr<renderer::MeshObject> mesh(
        VornAppleseed::MeshAlgo::convert(plane.get()));
    if (!mesh || mesh->get_vertex_count() != 9 || mesh->get_triangle_count() != 8)
        return fail("the plane did not become a mesh of 9 vertices and 8 triangles");

    // The plane as a subdivision cage: refined once where the library has OpenSubdiv (16 quads of
    // the 16 corners), refused with its message where it was built without.
    const VornScene::MeshPrimitivePtr cage =
        new VornScene::MeshPrimitive(plane->verticesPerFace(), plane->vertexIds(), "catmullClark");
    cage->variables = plane->variables;
    VornAppleseed::SubdivisionOptions options;
    options.level = 1;
    try
    {
        const foundation::auto_release_ptr<renderer::MeshObject> refined(
            VornAppleseed::MeshAlgo::convert(cage.get(), options));
        if (refined->get_triangle_count() != 32)
            return fail("the refined plane did not become a mesh of 32 triangles");
    }
    catch (const Vorn::Exception& e)
    {
        if (std::strcmp(e.what(),
                        "Subdivision is off: VornAppleseed was built without OpenSubdiv.") != 0)
            return fail(e.what());
    }

    VornScene::ShaderNetworkPtr network = new VornScene::ShaderNetwork();
    VornScene::ShaderPtr surface = new VornScene::Shader("as_disney_material", "osl:surface");
    surface->parameters()["Roughness"] = new Vorn::FloatData(0.5f);
    network->addShader("surface", surface);
    network->setOutput(VornScene::ShaderNetwork::Parameter("surface"));
    const foundation::auto_release_ptr<renderer::ShaderGroup> group(
        VornAppleseed::ShaderNetworkAlgo::convert(network.get()));
    if (!group || group->shaders().size() != 1)
        return fail("the network did not become a shader group of one shader");

    std::cout << "VornAppleseed " << VornAppleseed::version() << ": " << mesh->get_triangle_count()
              << " triangles, " << group->shaders().size() << " shader\n";
    return 0;
}
