/*
 * Parses a project file into an element tree and walks it from the scene down through nested
 * assemblies, reporting each broken rule as a gtest expectation. Each scene or assembly first gets
 * a table of its children's names, linked to the table of the element around it, and references
 * are then looked up through that chain. Objects are loaded before object instances are examined,
 * because instance names and slots come from the meshes inside the geometry files. One summary is
 * passed by reference through the whole walk, gathering counts and file names for the caller.
 */
#ifndef VORNAPPLESEED_TEST_PROJECT_FILE_CHECKS_H
#define VORNAPPLESEED_TEST_PROJECT_FILE_CHECKS_H

// Checks of an .appleseed project file read back by expat (XmlDocument.h), on appleseed's terms:
// the element tree and order of appleseed 2.1's writer, and every name that one entity gives
// another resolving to an entity of the kind appleseed looks it up in, in the scope it looks in
// (the assembly and those around it, then the scene). Geometry files are read with the tests' own
// .binarymesh reader, for the names appleseed gives the meshes it loads. Like TestFolder.h it
// needs nothing of the project, so that the bundled appleseed layer's tests share it with the
// library's.

#include "BinaryMeshFileReader.h"
#include "XmlDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace TestUtils
{

// The children of <scene> and <assembly> in the order appleseed 2.1's writer writes them; every
// kind sorted by name.
inline const std::vector<std::string>& sceneChildOrder()
{
    // Built once, on the first call, so the returned reference stays valid for the whole test run.
    // A kind's position in the list is the rank that expectOrder compares.
    static const std::vector<std::string> order = {
        "parameter",   "parameters",       "camera",          "color",
        "texture",     "texture_instance", "environment_edf", "environment_shader",
        "environment", "shader_group",     "assembly",        "assembly_instance"};
    return order;
}

inline const std::vector<std::string>& assemblyChildOrder()
{
    // No environment kinds or camera appear here, so expectOrder fails an assembly that holds one;
    // those belong to the scene alone.
    static const std::vector<std::string> order = {"parameter",
                                                   "parameters",
                                                   "color",
                                                   "texture",
                                                   "texture_instance",
                                                   "bsdf",
                                                   "bssrdf",
                                                   "edf",
                                                   "shader_group",
                                                   "surface_shader",
                                                   "material",
                                                   "light",
                                                   "object",
                                                   "object_instance",
                                                   "volume",
                                                   "assembly",
                                                   "assembly_instance"};
    return order;
}

// Every child of `element` is of a kind of `order`, the kinds in that order, and the entities of
// each kind sorted by name (byte by byte).
inline void expectOrder(const XmlElement& element, const std::vector<std::string>& order)
{
    // Highest position in `order` reached so far, not the position of the previous child.
    size_t rank = 0;
    std::string previousName;
    std::string previousKind;
    for (const XmlElement& child : element.children)
    {
        const auto found = std::find(order.begin(), order.end(), child.name);
        // A fatal assertion leaves only this function: the remaining children go unchecked here,
        // while the caller carries on with its own checks. It also keeps the index below from
        // being computed from end().
        ASSERT_NE(found, order.end()) << "<" << child.name << "> in <" << element.name << ">";
        const size_t childRank = size_t(found - order.begin());
        // Equality is allowed because several entities of one kind stand next to each other.
        EXPECT_GE(childRank, rank) << "<" << child.name << "> after <" << previousKind << "> in <"
                                   << element.name << " name=\"" << element.get("name") << "\">";
        // Names are compared only between neighbours of one kind that stand at the current rank.
        // For color, camera, camera in a scene the ranks are 3, 2, 2: both cameras fail the order
        // check above, and their names are not compared. Parameters are exempt from the sorting
        // rule.
        if (childRank == rank && child.name == previousKind && child.name != "parameter" &&
            child.name != "parameters")
        {
            // Bytes decide, so "B" sorts before "a". Equal names pass, so this is no check for
            // duplicates.
            EXPECT_LE(std::strcmp(previousName.c_str(), child.get("name").c_str()), 0)
                << "<" << child.name << "> entities not sorted by name: \"" << previousName
                << "\" before \"" << child.get("name") << "\"";
        }
        // Keeping the maximum stops one misplaced child from lowering the bar for those after it:
        // after color, camera, a texture is still measured against color's rank.
        rank = std::max(rank, childRank);
        previousKind = child.name;
        previousName = child.get("name");
    }
}

// The text values of an entity's <parameter> children, by name.
inline std::map<std::string, std::string> parametersOf(const XmlElement& element)
{
    std::map<std::string, std::string> params;
    for (const XmlElement* parameter : element.childrenNamed("parameter"))
    {
        // If a name occurs twice, the later value replaces the earlier one. Values nested in
        // <parameters> dictionaries are not collected.
        params[parameter->get("name")] = parameter->get("value");
    }
    return params;
}

// Whether text reads as numbers only ("1", "0.5 0.2 0.1"): a literal, not an entity's name.
inline bool isNumbers(const std::string& text)
{
    std::vector<double> numbers;
    // Text that yields no number at all is not a literal, even if reading it succeeds.
    return readNumbers(text, numbers) && !numbers.empty();
}

// Filled in by reference as the checks proceed. Elements are counted when visited, before their
// references are looked up, and a kind that never occurs may have no key at all, so callers should
// not rely on at().
struct ProjectSummary
{
    // What resolved, for the callers' own checks: element kind to count.
    std::map<std::string, size_t> counts;
    // Every geometry file an object names, relative to the project's folder.
    std::vector<std::string> geometryFiles;
};

namespace ProjectDetail
{

// The names of one kind of entity visible from a scope, by kind.
struct Scope
{
    // Not owned: the enclosing scope must outlive this one. Null marks the outermost scope, the
    // scene's.
    const Scope* parent;
    std::map<std::string, std::set<std::string>> names;

    // Climbs from this scope outwards and stops at the first hit, so a material defined in an
    // outer assembly is visible in an inner one, but not the other way round.
    bool has(const std::string& kind, const std::string& name) const
    {
        for (const Scope* scope = this; scope != nullptr; scope = scope->parent)
        {
            const auto it = scope->names.find(kind);
            if (it != scope->names.end() && it->second.count(name) != 0)
            {
                return true;
            }
        }
        return false;
    }
};

// Records direct children only, keyed by element name, so a color and a texture may share a name
// without being confused. The result keeps the `parent` pointer it is given.
inline Scope scopeOf(const XmlElement& element, const Scope* parent)
{
    Scope scope{parent, {}};
    for (const XmlElement& child : element.children)
    {
        // Elements without a name cannot be referred to, so they are left out.
        if (child.attribute("name"))
        {
            scope.names[child.name].insert(child.get("name"));
        }
    }
    return scope;
}

// Lists an object's mesh files with the base pose first. The file may be given as a single
// "filename" parameter or, for several poses, as a "filename" dictionary; loadedObjects relies on
// the order returned.
inline std::vector<std::string> poseFiles(const XmlElement& object)
{
    std::vector<std::string> files;
    const std::map<std::string, std::string> params = parametersOf(object);
    const auto single = params.find("filename");
    if (single != params.end())
    {
        files.push_back(single->second);
    }
    for (const XmlElement* dictionary : object.childrenNamed("parameters"))
    {
        if (dictionary->get("name") != "filename")
        {
            continue;
        }
        // appleseed sorts the poses by their keys, read as numbers.
        std::vector<std::pair<double, std::string>> poses;
        for (const XmlElement* pose : dictionary->childrenNamed("parameter"))
        {
            // Converting the key to a number puts pose "10" after pose "2", which a text sort
            // would reverse. std::stod throws when the key does not start with a number.
            poses.emplace_back(std::stod(pose->get("name")), pose->get("value"));
        }
        // Pairs compare by key first; poses with equal keys fall back to the order of their paths.
        std::sort(poses.begin(), poses.end());
        for (const auto& pose : poses)
        {
            files.push_back(pose.second);
        }
    }
    return files;
}

// The names appleseed gives the objects an <object> element loads ("<object>.<mesh>" per mesh
// of a mesh file, the object's own for a curve file), and each one's material slots.
inline std::map<std::string, std::set<std::string>>
loadedObjects(const XmlElement& object, const std::filesystem::path& folder,
              ProjectSummary& summary)
{
    std::map<std::string, std::set<std::string>> loaded;
    const std::string name = object.get("name");
    if (object.get("model") == "curve_object")
    {
        const std::map<std::string, std::string> params = parametersOf(object);
        EXPECT_EQ(params.count("filepath"), 1u) << "curve object \"" << name << "\"";
        if (params.count("filepath") != 0)
        {
            summary.geometryFiles.push_back(params.at("filepath"));
            EXPECT_TRUE(std::filesystem::is_regular_file(folder / params.at("filepath")))
                << params.at("filepath");
        }
        // Indexing alone creates the entry, with an empty slot set. checkAssembly reads that as an
        // object without slots and skips the slot check.
        loaded[name];
        return loaded;
    }
    const std::vector<std::string> files = poseFiles(object);
    EXPECT_FALSE(files.empty()) << "mesh object \"" << name << "\" names no file";
    const size_t poses = files.size();
    // A power of two has a single bit set, so 4 & 3 is 0 while 3 & 2 is 2 and fails. Zero files
    // also pass here, but the expectation above has already reported them.
    EXPECT_EQ(poses & (poses - 1), 0u)
        << "mesh object \"" << name << "\": " << poses << " poses, not a power of two";
    std::vector<BinaryMesh> base;
    for (size_t i = 0; i < files.size(); ++i)
    {
        // Recorded before the file is looked for, so the summary also lists files that turn out to
        // be absent.
        summary.geometryFiles.push_back(files[i]);
        const std::filesystem::path path = folder / files[i];
        if (!std::filesystem::is_regular_file(path))
        {
            ADD_FAILURE() << "mesh object \"" << name << "\" names " << files[i]
                          << ", which is not there";
            // The other poses are still examined. If the missing file is the first, `base` stays
            // empty, so later poses are compared with no meshes and the object contributes no
            // names for instances to find.
            continue;
        }
        const std::vector<BinaryMesh> meshes = BinaryMeshFileReader(path).read();
        // The first pose sets the mesh names and slots; later poses are only compared against it.
        if (i == 0)
        {
            base = meshes;
            continue;
        }
        // Every pose holds the base pose's meshes, of the same counts.
        EXPECT_EQ(meshes.size(), base.size()) << files[i];
        // Bounded by both sizes, since a differing mesh count is reported above without stopping
        // the loop.
        for (size_t m = 0; m < meshes.size() && m < base.size(); ++m)
        {
            EXPECT_EQ(meshes[m].vertices.size(), base[m].vertices.size()) << files[i];
            EXPECT_EQ(meshes[m].normals.size(), base[m].normals.size()) << files[i];
            EXPECT_EQ(meshes[m].faces.size(), base[m].faces.size()) << files[i];
        }
    }
    for (const BinaryMesh& mesh : base)
    {
        // An object "body" whose file holds a mesh "arm" is known to instances as "body.arm".
        // Meshes sharing a name within the object pool their slots in one entry.
        std::set<std::string>& slots = loaded[name + "." + mesh.name];
        slots.insert(mesh.materialSlots.begin(), mesh.materialSlots.end());
    }
    return loaded;
}

// Needs no scope, because connections refer to layers of their own group and to nothing outside
// it.
inline void checkShaderGroups(const XmlElement& element, ProjectSummary& summary)
{
    for (const XmlElement* group : element.childrenNamed("shader_group"))
    {
        ++summary.counts["shader_group"];
        // Fresh for each group, so two groups may use the same layer names.
        std::set<std::string> layers;
        for (const XmlElement* shader : group->childrenNamed("shader"))
        {
            // The lists are compared as sequences: a missing, extra or reordered attribute fails.
            EXPECT_EQ(shader->attributeNames(),
                      (std::vector<std::string>{"type", "name", "layer"}));
            // insert() reports false in `second` when the layer is already present, so one call
            // both registers the layer and detects the duplicate.
            EXPECT_TRUE(layers.insert(shader->get("layer")).second)
                << "layer \"" << shader->get("layer") << "\" twice in \"" << group->get("name")
                << "\"";
        }
        // Runs after the shader loop so that the layer set is complete, wherever the connections
        // stand among the group's children.
        for (const XmlElement* connection : group->childrenNamed("connect_shaders"))
        {
            EXPECT_EQ(
                connection->attributeNames(),
                (std::vector<std::string>{"src_layer", "src_param", "dst_layer", "dst_param"}));
            EXPECT_EQ(layers.count(connection->get("src_layer")), 1u);
            EXPECT_EQ(layers.count(connection->get("dst_layer")), 1u);
        }
    }
}

// The texture may be defined in this element or in one around it, as the lookup goes through
// `scope`.
inline void checkTextureInstances(const XmlElement& element, const Scope& scope,
                                  ProjectSummary& summary)
{
    for (const XmlElement* instance : element.childrenNamed("texture_instance"))
    {
        ++summary.counts["texture_instance"];
        EXPECT_TRUE(scope.has("texture", instance->get("texture")))
            << "texture instance \"" << instance->get("name") << "\" names texture \""
            << instance->get("texture") << "\"";
    }
}

// A colormap input: numbers, or the name of a colour or a texture instance.
inline void expectColormap(const Scope& scope, const std::string& value, const std::string& where)
{
    // Numbers are tried first, so a value such as "0.5 0.2 0.1" passes without any lookup.
    EXPECT_TRUE(isNumbers(value) || scope.has("color", value) ||
                scope.has("texture_instance", value))
        << where << " names \"" << value << "\", neither numbers, a colour nor a texture instance";
}

// Declared ahead because checkAssemblies and checkAssembly call each other, once per level of
// nesting.
inline void checkAssembly(const XmlElement& assembly, const Scope& outer,
                          const std::filesystem::path& folder, ProjectSummary& summary);

// The assemblies and assembly instances of a scene or an assembly, whose own scope is `scope`.
inline void checkAssemblies(const XmlElement& element, const Scope& scope,
                            const std::filesystem::path& folder, ProjectSummary& summary)
{
    for (const XmlElement* assembly : element.childrenNamed("assembly"))
    {
        ++summary.counts["assembly"];
        // The current scope becomes the outer scope of the nested assembly.
        checkAssembly(*assembly, scope, folder, summary);
    }
    for (const XmlElement* instance : element.childrenNamed("assembly_instance"))
    {
        ++summary.counts["assembly_instance"];
        // An instance may name an assembly beside it or one defined further out, but not one
        // nested inside a sibling.
        EXPECT_TRUE(scope.has("assembly", instance->get("assembly")))
            << "assembly instance \"" << instance->get("name") << "\" names assembly \""
            << instance->get("assembly") << "\"";
    }
}

// Checks one assembly and, at the end, those nested in it. The scope must be built before the
// lookups, and the objects loaded before the instances that refer to them.
inline void checkAssembly(const XmlElement& assembly, const Scope& outer,
                          const std::filesystem::path& folder, ProjectSummary& summary)
{
    expectOrder(assembly, assemblyChildOrder());
    // Holds a pointer to `outer`, which stays alive in the caller's frame throughout this call.
    const Scope scope = scopeOf(assembly, &outer);
    checkShaderGroups(assembly, summary);
    checkTextureInstances(assembly, scope, summary);
    for (const XmlElement* material : assembly.childrenNamed("material"))
    {
        ++summary.counts["material"];
        const std::map<std::string, std::string> params = parametersOf(*material);
        if (material->get("model") == "osl_material")
        {
            // The parameter is required for this model. The count guards at(), which would throw
            // on a missing key and cut the check short.
            EXPECT_TRUE(scope.has("shader_group", params.count("osl_surface")
                                                      ? params.at("osl_surface")
                                                      : std::string()))
                << "material \"" << material->get("name") << "\" names no shader group";
        }
    }
    for (const XmlElement* light : assembly.childrenNamed("light"))
    {
        ++summary.counts["light"];
        for (const auto& [key, value] : parametersOf(*light))
        {
            if (key == "intensity" || key == "irradiance")
            {
                // Only these two inputs are treated as colormaps; other light parameters pass
                // through unchecked, apart from the environment binding below.
                expectColormap(scope, value, "light \"" + light->get("name") + "\" " + key);
            }
            if (key == "environment_edf")
            {
                // Resolves by climbing to the scene, since assemblyChildOrder admits no
                // environment EDF inside an assembly.
                EXPECT_TRUE(scope.has("environment_edf", value))
                    << "light \"" << light->get("name") << "\" is bound to \"" << value << "\"";
            }
        }
    }
    // Loaded names mapped to their slots, for this assembly alone. Unlike materials or textures,
    // objects are not searched for in outer scopes.
    std::map<std::string, std::set<std::string>> objects;
    for (const XmlElement* object : assembly.childrenNamed("object"))
    {
        ++summary.counts["object"];
        for (const auto& loaded : loadedObjects(*object, folder, summary))
        {
            // insert() keeps the first entry if two objects load under the same name.
            objects.insert(loaded);
        }
    }
    for (const XmlElement* instance : assembly.childrenNamed("object_instance"))
    {
        ++summary.counts["object_instance"];
        const std::string name = instance->get("name");
        const auto object = objects.find(instance->get("object"));
        EXPECT_NE(object, objects.end())
            << "object instance \"" << name << "\" names \"" << instance->get("object")
            << "\", which no object of its assembly loads as";
        for (const XmlElement& child : instance->children)
        {
            EXPECT_TRUE(child.name == "parameter" || child.name == "parameters" ||
                        child.name == "transform" || child.name == "assign_material")
                << "<" << child.name << "> in an object instance";
        }
        for (const XmlElement* assignment : instance->childrenNamed("assign_material"))
        {
            ++summary.counts["assign_material"];
            EXPECT_EQ(assignment->attributeNames(),
                      (std::vector<std::string>{"slot", "side", "material"}));
            EXPECT_TRUE(scope.has("material", assignment->get("material")))
                << "object instance \"" << name << "\" assigns material \""
                << assignment->get("material") << "\"";
            const std::string side = assignment->get("side");
            EXPECT_TRUE(side == "front" || side == "back") << side;
            // An object without slots takes its first mapping for everything.
            if (object != objects.end() && !object->second.empty())
            {
                // The guard above also avoids dereferencing end() when the instance's object was
                // not found, which has already been reported.
                EXPECT_EQ(object->second.count(assignment->get("slot")), 1u)
                    << "object instance \"" << name << "\" assigns slot \""
                    << assignment->get("slot") << "\", which its object lacks";
            }
        }
    }
    // Passes this assembly's scope on, so nested assemblies see its materials, textures and shader
    // groups.
    checkAssemblies(assembly, scope, folder, summary);
}

} // namespace ProjectDetail

// Reads the project file at `path` and checks all of the above, failing the test for each fault;
// returns what it found.
inline ProjectSummary checkProjectFile(const std::filesystem::path& path)
{
    using namespace ProjectDetail;
    ProjectSummary summary;
    const XmlDocument document = parseXmlFile(path.string());
    EXPECT_EQ(document.error, "") << path;
    // gtest's ASSERT macros need a function returning void, so fatal conditions here are an
    // expectation followed by an early return with whatever the summary holds.
    if (!document.error.empty())
    {
        return summary;
    }
    EXPECT_EQ(document.version, "1.0");
    EXPECT_EQ(document.encoding, "UTF-8");
    const XmlElement& project = document.root;
    EXPECT_EQ(project.name, "project");
    EXPECT_EQ(project.attributeNames(), std::vector<std::string>{"format_revision"});
    // What appleseed's schema requires, in the writer's order.
    std::vector<std::string> names = project.childNames();
    // Search paths are optional, so they are dropped before the comparison: search_paths, scene,
    // output, configurations is accepted just like the last three alone.
    names.erase(std::remove(names.begin(), names.end(), "search_paths"), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"scene", "output", "configurations"}));

    const XmlElement* scene = project.child("scene");
    if (scene == nullptr)
    {
        return summary;
    }
    expectOrder(*scene, sceneChildOrder());
    // The root of the scope chain. Every lookup made inside an assembly ends here, so it must live
    // until checkAssemblies has returned.
    const Scope scope = scopeOf(*scene, nullptr);
    checkShaderGroups(*scene, summary);
    checkTextureInstances(*scene, scope, summary);
    for (const XmlElement* environment : scene->childrenNamed("environment"))
    {
        ++summary.counts["environment"];
        EXPECT_EQ(environment->get("model"), "generic_environment");
        const std::map<std::string, std::string> params = parametersOf(*environment);
        for (const char* kind : {"environment_edf", "environment_shader"})
        {
            // Both parts are optional for an environment; only a name that is given has to
            // resolve.
            if (params.count(kind) != 0)
            {
                EXPECT_TRUE(scope.has(kind, params.at(kind)))
                    << "the environment names " << kind << " \"" << params.at(kind) << "\"";
            }
        }
    }
    for (const XmlElement* shader : scene->childrenNamed("environment_shader"))
    {
        const std::map<std::string, std::string> params = parametersOf(*shader);
        if (shader->get("model") == "edf_environment_shader")
        {
            // Here the reference is required, unlike in the environment above, so a missing
            // parameter is looked up as an empty name.
            EXPECT_TRUE(scope.has("environment_edf", params.count("environment_edf")
                                                         ? params.at("environment_edf")
                                                         : std::string()))
                << "environment shader \"" << shader->get("name") << "\" names no EDF";
        }
    }
    // Cameras and colors are counted among the scene's direct children only, so colors defined in
    // assemblies are not included. Both keys exist even when the count is zero.
    summary.counts["camera"] = scene->childrenNamed("camera").size();
    summary.counts["color"] = scene->childrenNamed("color").size();
    // Geometry names are resolved against the folder that holds the project file.
    checkAssemblies(*scene, scope, path.parent_path(), summary);

    const XmlElement* output = project.child("output");
    if (output != nullptr)
    {
        EXPECT_EQ(output->childNames(), std::vector<std::string>{"frame"});
        const XmlElement* frame = output->child("frame");
        // Without a frame the map stays empty, so the camera check below fails as an expectation
        // instead of dereferencing null.
        const std::map<std::string, std::string> params =
            frame ? parametersOf(*frame) : std::map<std::string, std::string>();
        // The frame must name a camera; a missing parameter fails just as an unknown name does.
        EXPECT_TRUE(params.count("camera") && scope.has("camera", params.at("camera")))
            << "the frame names no camera of the scene";
    }
    const XmlElement* configurations = project.child("configurations");
    if (configurations != nullptr)
    {
        for (const XmlElement& configuration : configurations->children)
        {
            EXPECT_EQ(configuration.name, "configuration");
            const std::string* base = configuration.attribute("base");
            // The base is optional: a configuration without one is accepted, while one that is
            // given must be either of the two names.
            if (base != nullptr)
            {
                EXPECT_TRUE(*base == "base_final" || *base == "base_interactive") << *base;
            }
        }
    }
    return summary;
}

} // namespace TestUtils

#endif // VORNAPPLESEED_TEST_PROJECT_FILE_CHECKS_H
