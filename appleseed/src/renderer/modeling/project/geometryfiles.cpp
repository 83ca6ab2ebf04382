/*
 * Picks file names for the scene's meshes and curves that need one and writes those files beside
 * the project file. The constructor walks the assemblies once and fixes the names; lookups and
 * write() then work from that one list. Objects and assemblies are held by pointer without
 * ownership, so the scene must outlive this and keep them in place.
 */
#include "geometryfiles.h"

#include "renderer/modeling/object/curveobject.h"
#include "renderer/modeling/object/curveobjectwriter.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/meshobjectwriter.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/object/objectfile.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramarray.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

namespace renderer
{
namespace geometry_files
{

namespace
{

// The extension, a "~n" and the temporary suffix of write_file_atomically() come on top of this.
const size_t MaxStemBytes = 200;

// The parameter that names the object's file and the file's extension, where the writer is to
// write one: null for an object that names its file (or its primitive) already, or whose model it
// does not write.
const char* needed_file(const Object& object, const char*& extension)
{
    const ParamArray& params = object.get_parameters();
    if (dynamic_cast<const MeshObject*>(&object) != nullptr)
    {
        extension = ".binarymesh";
        const bool named = params.strings().exist("filename") ||
                           params.dictionaries().exist("filename") ||
                           params.strings().exist("primitive");
        return named ? nullptr : "filename";
    }
    if (dynamic_cast<const CurveObject*>(&object) != nullptr)
    {
        extension = ".binarycurve";
        return params.strings().exist("filepath") ? nullptr : "filepath";
    }
    return nullptr;
}

} // namespace

// Bytes that are not kept become % and two hex digits: "a/b" gives "a%2Fb". "~" is escaped too, so
// a "~2" added later cannot be mistaken for part of a name. Long names cut at the limit can still
// share a stem, which the constructor resolves.
std::string safe_file_stem(const std::string& name)
{
    static const char* const Hex = "0123456789ABCDEF";
    std::string stem;
    for (size_t i = 0; i < name.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const bool kept =
            (c < 0x80 && std::isalnum(c)) || c == '-' || c == '_' || (c == '.' && i > 0);
        const size_t size = kept ? 1 : 3;
        // Tested with the full size, so an escape is never split: at 199 bytes a letter still
        // fits, but a "/" ends the stem.
        if (stem.size() + size > MaxStemBytes)
            break;
        if (kept)
            stem += static_cast<char>(c);
        else
        {
            stem += '%';
            stem += Hex[c >> 4];
            stem += Hex[c & 0xF];
        }
    }
    return stem.empty() ? "unnamed" : stem;
}

GeometryFiles::GeometryFiles(const Scene* scene)
{
    if (scene == nullptr)
        return;
    // Lower-case file names taken so far: no two objects share a file, even where the file system
    // ignores case.
    std::set<std::string> taken;
    std::vector<const Assembly*> pending;
    for (const Assembly& assembly : scene->assemblies())
        pending.push_back(&assembly);
    // Depth first, in the containers' order, from a stack.
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty())
    {
        const Assembly* assembly = pending.back();
        pending.pop_back();
        for (const Object& object : assembly->objects())
        {
            const char* extension = nullptr;
            const char* parameter = needed_file(object, extension);
            if (parameter == nullptr)
                continue;
            const std::string stem = safe_file_stem(object.get_name());
            std::string file_name = stem + extension;
            // Compared in lower case but stored as spelled: after "Cube" has taken
            // Cube.binarymesh, "cube" gets cube~2.binarymesh. The numbers thus depend on the order
            // of the walk.
            for (size_t n = 2; !taken.insert(object_file::lower_case(file_name)).second; ++n)
                file_name = stem + "~" + std::to_string(n) + extension;
            // An index stays valid while m_files grows, which an address into it need not.
            m_by_object.emplace(&object, m_files.size());
            m_files.push_back(GeometryFile{&object, parameter, file_name});
            if (std::strcmp(parameter, "filename") == 0)
                m_meshes.emplace(assembly, object.get_name());
        }
        const size_t first_child = pending.size();
        for (const Assembly& child : assembly->assemblies())
            pending.push_back(&child);
        // Only the new children are reversed, so the first comes off next and waiting assemblies
        // stay below: for A with children A1 and A2, then B, the order is A, A1, A2, B.
        std::reverse(pending.begin() + first_child, pending.end());
    }
}

const GeometryFile* GeometryFiles::find(const Object& object) const
{
    const auto it = m_by_object.find(&object);
    return it == m_by_object.end() ? nullptr : &m_files[it->second];
}

// Doubles the name of a mesh that gets its file here: "cube" gives "cube.cube", the second part
// being the name write() stores in the file. Other names come back unchanged. `object_name` must
// not be null.
std::string GeometryFiles::instance_object_name(const Assembly& assembly,
                                                const char* object_name) const
{
    const std::string name(object_name);
    return m_meshes.count(std::make_pair(&assembly, name)) != 0 ? name + "." + name : name;
}

std::string GeometryFiles::write(const char* project_path) const
{
    const std::filesystem::path folder = std::filesystem::path(project_path).parent_path();
    for (const GeometryFile& file : m_files)
    {
        const std::string path = (folder / file.m_file_name).string();
        const Object& object = *file.m_object;
        // needed_file() gives "filename" to meshes only, so the parameter tells the two types
        // apart and makes the static_casts valid.
        const bool written =
            std::strcmp(file.m_parameter, "filename") == 0
                ? MeshObjectWriter::write(static_cast<const MeshObject&>(object), object.get_name(),
                                          path.c_str())
                : CurveObjectWriter::write(static_cast<const CurveObject&>(object), path.c_str());
        // Stops at the first failure; files already written stay.
        if (!written)
            return "geometry file " + path + " of object \"" + object.get_name() + "\"";
    }
    return std::string();
}

} // namespace geometry_files
} // namespace renderer
