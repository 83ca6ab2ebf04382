#include "ModelLoader.h"

#include "Vorn/Exception.h"
#include "Vorn/GeometricTypedData.h"
#include "Vorn/TypedData.h"
#include "VornScene/PrimitiveVariable.h"

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/mesh.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <Imath/ImathVec.h>

#include <cmath>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unordered_map>

namespace
{

// Gives each distinct value (bit for bit) one index, in order of first appearance.
template <typename Vec>
class DistinctValues
{
public:
    explicit DistinctValues(std::size_t expected)
    {
        m_indices.reserve(expected);
        m_values.reserve(expected);
    }

    int indexOf(const Vec& value)
    {
        Key key;
        std::memcpy(key.data(), &value, sizeof(Vec));
        const auto [entry, inserted] =
            m_indices.try_emplace(key, static_cast<int>(m_values.size()));
        if (inserted)
        {
            m_values.push_back(value);
        }
        return entry->second;
    }

    std::vector<Vec>& values() { return m_values; }

private:
    static_assert(sizeof(Vec) % sizeof(std::uint32_t) == 0, "a vector of 32-bit components");
    using Key = std::array<std::uint32_t, sizeof(Vec) / sizeof(std::uint32_t)>;

    struct KeyHash
    {
        std::size_t operator()(const Key& key) const
        {
            std::size_t hash = 0;
            for (const std::uint32_t bits : key)
            {
                hash = (hash ^ bits) * 0x100000001b3ull;
            }
            return hash;
        }
    };

    std::unordered_map<Key, int, KeyHash> m_indices;
    std::vector<Vec> m_values;
};

// True for a file that begins like a PLY file (assimp reads it as one) but has no "end_header"
// anywhere: assimp 5.2's PLY reader never returns on such a header. False when the file cannot be
// opened, for assimp to report.
bool isPlyWithoutHeaderEnd(const std::string& fileName)
{
    std::ifstream file(fileName, std::ios::binary);
    char magic[3] = {};
    if (!file.read(magic, sizeof(magic)) ||
        std::tolower(static_cast<unsigned char>(magic[0])) != 'p' ||
        std::tolower(static_cast<unsigned char>(magic[1])) != 'l' ||
        std::tolower(static_cast<unsigned char>(magic[2])) != 'y')
    {
        return false;
    }
    // Chunks overlapping by the length of the token less one, so that none is cut in two.
    const std::string token = "end_header";
    std::string window;
    std::vector<char> chunk(1 << 16);
    while (file.read(chunk.data(), std::streamsize(chunk.size())) || file.gcount() > 0)
    {
        window.append(chunk.data(), size_t(file.gcount()));
        if (window.find(token) != std::string::npos)
        {
            return false;
        }
        if (window.size() >= token.size())
        {
            window.erase(0, window.size() - (token.size() - 1));
        }
    }
    return true;
}

bool hasPolygons(const aiMesh& mesh)
{
    return mesh.mPrimitiveTypes & (aiPrimitiveType_TRIANGLE | aiPrimitiveType_POLYGON);
}

// A toolkit mesh of the polygons of `mesh`; null when it has none. Assimp bounds vertex counts by
// AI_MAX_VERTICES (2^31 - 1), so every index fits an int.
VornScene::MeshPrimitivePtr convertMesh(const aiMesh& mesh)
{
    const unsigned numVertices = mesh.mNumVertices;

    // Welded vertex id of every assimp vertex.
    DistinctValues<Imath::V3f> positions(numVertices);
    std::vector<int> vertexIds(numVertices);
    for (unsigned i = 0; i < numVertices; ++i)
    {
        const aiVector3D& p = mesh.mVertices[i];
        vertexIds[i] = positions.indexOf(Imath::V3f(p.x, p.y, p.z));
    }

    const bool hasNormals = mesh.HasNormals();
    const bool hasUvs = mesh.HasTextureCoords(0);
    DistinctValues<Imath::V2f> uvs(hasUvs ? numVertices : 0);
    std::vector<int> uvIds(hasUvs ? numVertices : 0);
    for (unsigned i = 0; i < uvIds.size(); ++i)
    {
        const aiVector3D& uv = mesh.mTextureCoords[0][i];
        uvIds[i] = uvs.indexOf(Imath::V2f(uv.x, uv.y));
    }

    std::size_t numCorners = 0;
    for (unsigned f = 0; f < mesh.mNumFaces; ++f)
    {
        const unsigned size = mesh.mFaces[f].mNumIndices;
        numCorners += size >= 3 ? size : 0;
    }
    if (numCorners == 0)
    {
        return nullptr;
    }

    Vorn::IntVectorDataPtr verticesPerFace = new Vorn::IntVectorData();
    Vorn::IntVectorDataPtr faceVertexIds = new Vorn::IntVectorData();
    Vorn::V3fVectorDataPtr normals =
        hasNormals ? new Vorn::V3fVectorData({}, Vorn::GeometricData::Normal) : nullptr;
    Vorn::IntVectorDataPtr uvIndices = hasUvs ? new Vorn::IntVectorData() : nullptr;

    std::vector<int>& sizes = verticesPerFace->writable();
    std::vector<int>& ids = faceVertexIds->writable();
    ids.reserve(numCorners);
    if (normals)
    {
        normals->writable().reserve(numCorners);
    }
    if (uvIndices)
    {
        uvIndices->writable().reserve(numCorners);
    }
    for (unsigned f = 0; f < mesh.mNumFaces; ++f)
    {
        const aiFace& face = mesh.mFaces[f];
        if (face.mNumIndices < 3)
        {
            continue;
        }
        sizes.push_back(static_cast<int>(face.mNumIndices));
        for (unsigned c = 0; c < face.mNumIndices; ++c)
        {
            const unsigned v = face.mIndices[c];
            ids.push_back(vertexIds[v]);
            if (normals)
            {
                const aiVector3D& n = mesh.mNormals[v];
                normals->writable().emplace_back(n.x, n.y, n.z);
            }
            if (uvIndices)
            {
                uvIndices->writable().push_back(uvIds[v]);
            }
        }
    }

    Vorn::V3fVectorDataPtr p = new Vorn::V3fVectorData({}, Vorn::GeometricData::Point);
    p->writable().swap(positions.values());
    VornScene::MeshPrimitivePtr result =
        new VornScene::MeshPrimitive(verticesPerFace, faceVertexIds, "linear", p);
    if (normals)
    {
        result->variables["N"] =
            VornScene::PrimitiveVariable(VornScene::PrimitiveVariable::FaceVarying, normals);
    }
    if (uvIndices)
    {
        Vorn::V2fVectorDataPtr uvData = new Vorn::V2fVectorData({}, Vorn::GeometricData::UV);
        uvData->writable().swap(uvs.values());
        result->variables["uv"] = VornScene::PrimitiveVariable(
            VornScene::PrimitiveVariable::FaceVarying, uvData, uvIndices);
    }
    return result;
}

// The transform of `node` to the scene's root, its parents' included (column-vector).
aiMatrix4x4 worldTransform(const aiNode* node)
{
    aiMatrix4x4 result;
    for (; node; node = node->mParent)
    {
        result = node->mTransformation * result;
    }
    return result;
}

Imath::V3f toImath(const aiVector3D& v)
{
    return Imath::V3f(v.x, v.y, v.z);
}

// `v` normalised, or `fallback` when it has no length (or none that a float can tell).
Imath::V3f directionOr(const Imath::V3f& v, const Imath::V3f& fallback)
{
    const float length = v.length();
    return length > 0.0f && std::isfinite(length) ? v / length : fallback;
}

ModelLoader::Material convertMaterial(const aiMaterial& material, const unsigned index,
                                      const std::filesystem::path& folder)
{
    ModelLoader::Material converted;
    aiString name;
    if (material.Get(AI_MATKEY_NAME, name) == aiReturn_SUCCESS && name.length > 0)
    {
        converted.name = name.C_Str();
    }
    else
    {
        converted.name = "material" + std::to_string(index);
    }
    aiColor3D diffuse(0.8f, 0.8f, 0.8f);
    material.Get(AI_MATKEY_COLOR_DIFFUSE, diffuse);
    converted.diffuse = Imath::Color3f(diffuse.r, diffuse.g, diffuse.b);
    aiString map;
    // "*<n>" names a texture held inside the model file.
    if (material.GetTexture(aiTextureType_DIFFUSE, 0, &map) == aiReturn_SUCCESS && map.length > 0 &&
        map.C_Str()[0] != '*')
    {
        // Files written on Windows name their maps with backslashes.
        std::string relative = map.C_Str();
        std::replace(relative.begin(), relative.end(), '\\', '/');
        converted.diffuseMap = (folder / relative).lexically_normal().string();
    }
    return converted;
}

// lookAlong() of a light or camera at `position`, looking along `direction`, in the space of the
// node named `name`, moved to the world by that node's transforms.
Imath::M44f placed(const aiScene& scene, const aiString& name, const aiVector3D& position,
                   const aiVector3D& direction, const aiVector3D& up)
{
    const aiMatrix4x4 world = worldTransform(scene.mRootNode->FindNode(name));
    const aiMatrix3x3 turn(world);
    return ModelLoader::lookAlong(toImath(world * position), toImath(turn * direction),
                                  toImath(turn * up));
}

// The file, read with `steps`; throws "Cannot read model" as load() documents.
const aiScene* read(Assimp::Importer& importer, const std::string& fileName, unsigned steps)
{
    if (isPlyWithoutHeaderEnd(fileName))
    {
        throw Vorn::Exception("Cannot read model \"" + fileName +
                              "\": PLY header without \"end_header\".");
    }
    const aiScene* scene = importer.ReadFile(fileName, steps);
    if (!scene)
    {
        throw Vorn::Exception("Cannot read model \"" + fileName +
                              "\": " + importer.GetErrorString());
    }
    return scene;
}

} // namespace

// assimp 5.2 leaks a mesh or a material when some of its readers give up on a file (those of LWO,
// RAW, AMF and OpenGEX files among them). Leak checks of sanitizer builds are about our code, so
// memory that assimp allocated and lost is not reported; everything else still is.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libassimp.so\n";
}

ModelLoader::Model ModelLoader::load(const std::string& fileName)
{
    // No triangulation: the polygons reach the toolkit as the file has them. Points and lines go
    // to meshes of their own, which are skipped.
    Assimp::Importer importer;
    const aiScene* scene =
        read(importer, fileName,
             aiProcess_JoinIdenticalVertices | aiProcess_SortByPType |
                 aiProcess_PreTransformVertices | aiProcess_ValidateDataStructure);

    Model model;
    for (unsigned i = 0; i < scene->mNumMeshes; ++i)
    {
        const aiMesh& mesh = *scene->mMeshes[i];
        VornScene::MeshPrimitivePtr primitive = hasPolygons(mesh) ? convertMesh(mesh) : nullptr;
        if (!primitive)
        {
            ++model.skippedMeshes;
            continue;
        }
        std::string name = mesh.mName.C_Str();
        if (name.empty())
        {
            name = "mesh" + std::to_string(i);
        }
        model.meshes.push_back({std::move(name), std::move(primitive), mesh.mMaterialIndex});
    }
    const std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
    for (unsigned i = 0; i < scene->mNumMaterials; ++i)
    {
        model.materials.push_back(convertMaterial(*scene->mMaterials[i], i, folder));
    }
    if (model.meshes.empty())
    {
        throw Vorn::Exception("Model \"" + fileName + "\" has no polygon meshes.");
    }
    return model;
}

Imath::Box3f ModelLoader::bound(const Model& model)
{
    Imath::Box3f result;
    for (const Mesh& mesh : model.meshes)
    {
        if (const auto* p = mesh.primitive->variableData<Vorn::V3fVectorData>("P"))
        {
            for (const Imath::V3f& point : p->readable())
            {
                result.extendBy(point);
            }
        }
    }
    return result;
}

Imath::M44f ModelLoader::lookAlong(const Imath::V3f& position, const Imath::V3f& direction,
                                   const Imath::V3f& up)
{
    const Imath::V3f z = -directionOr(direction, Imath::V3f(0, 0, -1));
    Imath::V3f x = up.cross(z);
    if (x.length() < 1e-6f)
    {
        x = Imath::V3f(0, 1, 0).cross(z);
    }
    if (x.length() < 1e-6f)
    {
        x = Imath::V3f(0, 0, 1).cross(z);
    }
    x.normalize();
    const Imath::V3f y = z.cross(x);
    return Imath::M44f(x.x, x.y, x.z, 0, //
                       y.x, y.y, y.z, 0, //
                       z.x, z.y, z.z, 0, //
                       position.x, position.y, position.z, 1);
}

std::vector<ModelLoader::Camera> ModelLoader::loadCameras(const std::string& fileName)
{
    Assimp::Importer importer;
    const aiScene* scene = read(importer, fileName, aiProcess_ValidateDataStructure);
    std::vector<Camera> cameras;
    for (unsigned i = 0; i < scene->mNumCameras; ++i)
    {
        const aiCamera& camera = *scene->mCameras[i];
        Camera converted;
        converted.name = camera.mName.C_Str();
        // A camera looks along -Z as a light shines.
        converted.cameraToWorld =
            placed(*scene, camera.mName, camera.mPosition, camera.mLookAt, camera.mUp);
        // The whole angle, as assimp's readers give it (its Collada reader makes it of the file's
        // vertical angle and aspect), though assimp's documentation speaks of half of it.
        converted.horizontalFov = camera.mHorizontalFOV;
        converted.aspect = camera.mAspect;
        cameras.push_back(std::move(converted));
    }
    return cameras;
}

ModelLoader::Lights ModelLoader::loadLights(const std::string& fileName)
{
    // Read without moving the vertices to the world, which renames the lights, nor anything else
    // the lights do not need.
    Assimp::Importer importer;
    const aiScene* scene = read(importer, fileName, aiProcess_ValidateDataStructure);
    Lights result;
    for (unsigned i = 0; i < scene->mNumLights; ++i)
    {
        const aiLight& light = *scene->mLights[i];
        Light converted;
        switch (light.mType)
        {
        case aiLightSource_POINT:
            converted.kind = Light::Kind::Point;
            break;
        case aiLightSource_SPOT:
            converted.kind = Light::Kind::Spot;
            break;
        case aiLightSource_DIRECTIONAL:
            converted.kind = Light::Kind::Directional;
            break;
        default:
            ++result.skipped;
            continue;
        }
        converted.name = light.mName.C_Str();
        converted.lightToWorld =
            placed(*scene, light.mName, light.mPosition, light.mDirection, light.mUp);
        converted.colour =
            Imath::Color3f(light.mColorDiffuse.r, light.mColorDiffuse.g, light.mColorDiffuse.b);
        const float degreesPerRadian = float(180.0 / 3.14159265358979323846);
        converted.innerConeDegrees = light.mAngleInnerCone * degreesPerRadian;
        converted.outerConeDegrees = light.mAngleOuterCone * degreesPerRadian;
        result.lights.push_back(std::move(converted));
    }
    return result;
}
