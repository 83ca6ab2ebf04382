#pragma once

// Private to the layer: the geometry files that the project file writer writes beside a project
// for the objects that exist in memory only, and the names it gives them.

#include <cstddef>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace renderer
{

class Assembly;
class Object;
class Scene;

namespace geometry_files
{

struct GeometryFile
{
    const Object* m_object;
    // "filename" for a mesh object, "filepath" for a curve object: the parameter naming the file.
    const char* m_parameter;
    // The file's name in the project's folder.
    std::string m_file_name;
};

class GeometryFiles
{
public:
    // The mesh objects without "filename" or "primitive" parameters, and the curve objects without
    // a "filepath" parameter, of every assembly of `scene` (none for a null scene), each with the
    // name of its file: the object's name made safe, then ".binarymesh" or ".binarycurve".
    explicit GeometryFiles(const Scene* scene);

    // The file of `object`, or null when it needs none.
    const GeometryFile* find(const Object& object) const;

    // The object name that an instance in `assembly` of the object named `object_name` is written
    // with: "<object>.<object>" where that object of the assembly gets a mesh file (the name
    // appleseed gives the mesh it loads from it), else `object_name`.
    std::string instance_object_name(const Assembly& assembly, const char* object_name) const;

    // Writes every file in the folder of `project_path`, through the object writers: empty, or
    // "geometry file <path> of object \"<name>\"" for the first that failed.
    std::string write(const char* project_path) const;

private:
    std::vector<GeometryFile> m_files;
    std::unordered_map<const Object*, size_t> m_by_object;
    std::set<std::pair<const Assembly*, std::string>> m_meshes;
};

// `name` made safe as a file name: every byte but ASCII letters, digits, '-', '_' and '.'
// written %XX (upper-case hexadecimal), and so is a leading '.'; the empty name "unnamed"; cut to
// the whole bytes and escapes that fit in 200 bytes.
std::string safe_file_stem(const std::string& name);

} // namespace geometry_files
} // namespace renderer
