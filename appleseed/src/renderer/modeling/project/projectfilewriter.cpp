/*
 * Turns a project into XML text in memory, then puts the geometry files and the project file on
 * disk. One GeometryFiles object serves the whole run: it names the files in the object
 * parameters, adapts the object names in instances, and finally writes the files, so text and disk
 * agree. Helpers append to a shared Writer, whose open and close calls must pair up, sometimes
 * across functions. Most entities are sorted by name, which makes the text independent of
 * container order. Text that XML cannot hold surfaces as an exception, which is caught before any
 * file is written.
 */
#include "renderer/modeling/project/projectfilewriter.h"

#include "geometryfiles.h"
#include "xmltext.h"

#include "foundation/math/matrix.h"
#include "foundation/math/transform.h"
#include "foundation/utility/containers/dictionary.h"
#include "foundation/utility/searchpaths.h"
#include "renderer/global/globallogger.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/color/colorentity.h"
#include "renderer/modeling/environment/environment.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/environmentshader/environmentshader.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/object/objectfile.h"
#include "renderer/modeling/project/configuration.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/textureinstance.h"
#include "renderer/modeling/shadergroup/shader.h"
#include "renderer/modeling/shadergroup/shaderconnection.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/modeling/texture/texture.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/transformsequence.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#ifndef VORN_BUNDLED_APPLESEED_VERSION
#error "VORN_BUNDLED_APPLESEED_VERSION must name the version of VornAppleseed"
#endif

namespace renderer
{

namespace
{

using xml_text::Attributes;
using xml_text::Writer;

// The entities of a container, sorted by name (byte by byte), those of one name in the
// container's order.
template <typename Container>
std::vector<const typename Container::value_type*> sorted_by_name(const Container& container)
{
    // The pointers refer into the container, so it must not change while the result is in use.
    // Comparison is by byte: "B" comes before "a", and "item10" before "item2".
    std::vector<const typename Container::value_type*> entities;
    for (const auto& entity : container)
        entities.push_back(&entity);
    std::stable_sort(entities.begin(), entities.end(),
                     [](const auto* a, const auto* b)
                     { return std::strcmp(a->get_name(), b->get_name()) < 0; });
    return entities;
}

// The parameters of an entity: text values, then child dictionaries, each in key order; children
// one level at a time from a stack, so that no depth of nesting runs the writer out of stack.
void write_params(Writer& writer, const foundation::Dictionary& params)
{
    // A place among the children of one dictionary: the next child to write and the end of the
    // row. The stack of these stands in for the call stack of a recursive version.
    struct Level
    {
        foundation::DictionaryDictionary::const_iterator m_next;
        foundation::DictionaryDictionary::const_iterator m_end;
    };
    // For a=1, x holding b=2, and an empty y, the loop writes parameter a, opens x, writes
    // parameter b, finds no children in x and closes it, writes y as an empty element, then pops
    // the outermost level and returns.
    std::vector<Level> levels;
    const foundation::Dictionary* dictionary = &params;
    while (true)
    {
        // Non-null only on entering a dictionary: its text values go out and its children are
        // pushed. It is then cleared, so later passes carry on with the level on top of the stack.
        if (dictionary != nullptr)
        {
            for (const auto& item : dictionary->strings())
                writer.empty("parameter", {{"name", item.key()}, {"value", item.value()}});
            levels.push_back(
                Level{dictionary->dictionaries().begin(), dictionary->dictionaries().end()});
            dictionary = nullptr;
        }
        // One pass may finish several levels at once, as when the last child of a last child ends.
        // Each nested level closes the element opened for it, but the outermost has none of its
        // own: its values sit directly in the caller's element.
        while (!levels.empty() && levels.back().m_next == levels.back().m_end)
        {
            levels.pop_back();
            if (levels.empty())
                return;
            writer.close("parameters");
        }
        // A copy: the iterator is what it points at.
        const foundation::DictionaryDictionary::const_iterator child = levels.back().m_next;
        // Advanced before the descent, so that the level already stands at the next sibling when
        // the child's own level is popped.
        ++levels.back().m_next;
        // An empty child is written whole here and gets no level, so nothing is left to close for
        // it.
        if (child.value().empty())
            writer.empty("parameters", {{"name", child.key()}});
        else
        {
            writer.open("parameters", {{"name", child.key()}});
            dictionary = &child.value();
        }
    }
}

template <typename T>
void write_matrix(Writer& writer, const foundation::Matrix<T, 4, 4>& matrix)
{
    // The sixteen numbers follow the matrix's index order, four to a line. A float is widened to
    // double, which is exact, and is then written with that double's digits: 0.1f comes out as
    // 0.10000000149011612, and 1 as 1 with seventeen zeros after the point.
    std::vector<std::string> numbers;
    for (size_t i = 0; i < 16; ++i)
        numbers.push_back(xml_text::matrix_number(static_cast<double>(matrix[i])));
    writer.open("matrix");
    writer.numbers(numbers, 4);
    writer.close("matrix");
}

// A single transform without time, left out for the identity.
template <typename T>
void write_transform(Writer& writer, const foundation::Transform<T>& transform)
{
    // Callers that have other content to write, such as material assignments, call this for
    // identity transforms too, so the test is needed here as well as in their own has_rest
    // conditions.
    if (transform.get_local_to_parent() == foundation::Matrix<T, 4, 4>::identity())
        return;
    writer.open("transform");
    write_matrix(writer, transform.get_local_to_parent());
    writer.close("transform");
}

bool is_identity_key(const TransformSequence& sequence)
{
    // An empty sequence is not an identity key, so has_transform has to test for it separately.
    if (sequence.size() != 1)
        return false;
    float time;
    foundation::Transformd transform;
    sequence.get_transform(0, time, transform);
    // The time is read but not considered: a lone identity key at time 0.5 counts just like one at
    // 0.
    return transform.get_local_to_parent() == foundation::Matrix4d::identity();
}

// Every key, left out for a sequence of one identity key.
void write_transform_sequence(Writer& writer, const TransformSequence& sequence)
{
    if (is_identity_key(sequence))
        return;
    // Two or more keys are all written, even if each is the identity. An empty sequence passes the
    // test above but writes nothing here.
    for (size_t i = 0; i < sequence.size(); ++i)
    {
        float time;
        foundation::Transformd transform;
        sequence.get_transform(i, time, transform);
        const std::string time_text = xml_text::time_number(time);
        writer.open("transform", {{"time", time_text}});
        write_matrix(writer, transform.get_local_to_parent());
        writer.close("transform");
    }
}

bool has_transform(const TransformSequence& sequence)
{
    // Must stay in step with write_transform_sequence: true exactly when that function writes at
    // least one key. If the two drifted apart, write_element would drop keys or open an element
    // with nothing in it.
    return !sequence.empty() && !is_identity_key(sequence);
}

// An element of the entity's parameters, and what `write_rest` writes after them; closed at once
// when the entity has neither.
template <typename WriteRest>
void write_element(Writer& writer, const char* element, const Attributes& attributes,
                   const foundation::Dictionary& params, const bool has_rest,
                   const WriteRest& write_rest)
{
    // `has_rest` has to be known beforehand, because the form of the start tag depends on it. If
    // it is false while the entity has no parameters, write_rest is never called and whatever it
    // would have written is lost; with parameters present, write_rest runs whatever the flag says.
    if (params.empty() && !has_rest)
    {
        writer.empty(element, attributes);
        return;
    }
    writer.open(element, attributes);
    write_params(writer, params);
    write_rest();
    writer.close(element);
}

void write_plain(Writer& writer, const char* element, const Attributes& attributes,
                 const foundation::Dictionary& params)
{
    // The callback does nothing, so the parameters alone decide between an empty element and an
    // open one.
    write_element(writer, element, attributes, params, false, [] {});
}

// Entities of a model, with their parameters only.
template <typename Container>
void write_models(Writer& writer, const char* element, const Container& container)
{
    // The range-for keeps the returned vector alive until the loop ends, so the temporary is fine
    // here and in the other loops like this one.
    for (const auto* entity : sorted_by_name(container))
        write_plain(writer, element, {{"name", entity->get_name()}, {"model", entity->get_model()}},
                    entity->get_parameters());
}

template <typename Container>
void write_sequenced_models(Writer& writer, const char* element, const Container& container)
{
    for (const auto* entity : sorted_by_name(container))
    {
        // The callback below captures this by reference, which holds because write_element runs it
        // before returning.
        const TransformSequence& sequence = entity->transform_sequence();
        write_element(writer, element,
                      {{"name", entity->get_name()}, {"model", entity->get_model()}},
                      entity->get_parameters(), has_transform(sequence),
                      [&] { write_transform_sequence(writer, sequence); });
    }
}

void write_colour_values(Writer& writer, const char* element, const ColorValueArray& values)
{
    // Leaving the element out lets a colour have values without alpha, or alpha without values.
    if (values.empty())
        return;
    std::vector<std::string> numbers;
    for (size_t i = 0; i < values.size(); ++i)
        numbers.push_back(xml_text::colour_number(values[i]));
    writer.open(element);
    // Eight numbers to a line: 31 spectral values take four lines, of 8, 8, 8 and 7. A value of
    // 0.5 is written as 0.500000000.
    writer.numbers(numbers, 8);
    writer.close(element);
}

void write_colours(Writer& writer, const ColorContainer& colours)
{
    for (const ColorEntity* colour : sorted_by_name(colours))
    {
        // Either array is enough to need an open element; write_colour_values then skips the empty
        // one.
        write_element(writer, "color", {{"name", colour->get_name()}}, colour->get_parameters(),
                      !colour->get_values().empty() || !colour->get_alpha().empty(),
                      [&]
                      {
                          write_colour_values(writer, "values", colour->get_values());
                          write_colour_values(writer, "alpha", colour->get_alpha());
                      });
    }
}

void write_texture_instances(Writer& writer, const TextureInstanceContainer& instances)
{
    for (const TextureInstance* instance : sorted_by_name(instances))
    {
        const foundation::Transformf& transform = instance->get_transform();
        // The condition passed as has_rest is the opposite of write_transform's early return, so
        // an instance with an identity transform and no parameters becomes a single empty element.
        write_element(writer, "texture_instance",
                      {{"name", instance->get_name()}, {"texture", instance->get_texture_name()}},
                      instance->get_parameters(),
                      transform.get_local_to_parent() != foundation::Matrix4f::identity(),
                      [&] { write_transform(writer, transform); });
    }
}

void write_shader_groups(Writer& writer, const ShaderGroupContainer& groups)
{
    for (const ShaderGroup* group : sorted_by_name(groups))
    {
        const bool has_rest = !group->shaders().empty() || !group->shader_connections().empty();
        write_element(writer, "shader_group", {{"name", group->get_name()}},
                      group->get_parameters(), has_rest,
                      [&]
                      {
                          // Shaders and connections keep the group's own order instead of being
                          // sorted: in an OSL shader group, a layer has to be declared before the
                          // layers it feeds. Connections follow all the shaders, so the layers
                          // they name are already written.
                          for (const Shader& shader : group->shaders())
                              write_plain(writer, "shader",
                                          {{"type", shader.get_type()},
                                           {"name", shader.get_shader()},
                                           {"layer", shader.get_layer()}},
                                          shader.get_parameters());
                          for (const ShaderConnection& connection : group->shader_connections())
                              writer.empty("connect_shaders",
                                           {{"src_layer", connection.get_src_layer()},
                                            {"src_param", connection.get_src_param()},
                                            {"dst_layer", connection.get_dst_layer()},
                                            {"dst_param", connection.get_dst_param()}});
                      });
    }
}

// The colours, textures, texture instances and shader groups that scenes and assemblies share.
void write_shared_entities(Writer& writer, const BaseGroup& group, const bool shader_groups)
{
    // Texture instances refer to textures by name and therefore come after them.
    write_colours(writer, group.colors());
    write_models(writer, "texture", group.textures());
    write_texture_instances(writer, group.texture_instances());
    // Assemblies have their shader groups written here. The scene passes false and writes its own
    // later, after the environment.
    if (shader_groups)
        write_shader_groups(writer, group.shader_groups());
}

void write_lights(Writer& writer, const LightContainer& lights)
{
    for (const Light* light : sorted_by_name(lights))
    {
        const foundation::Transformd& transform = light->get_transform();
        write_element(writer, "light", {{"name", light->get_name()}, {"model", light->get_model()}},
                      light->get_parameters(),
                      transform.get_local_to_parent() != foundation::Matrix4d::identity(),
                      [&] { write_transform(writer, transform); });
    }
}

void write_objects(Writer& writer, const ObjectContainer& objects,
                   const geometry_files::GeometryFiles& files)
{
    for (const Object* object : sorted_by_name(objects))
    {
        // Null when the object needs no file of its own, in which case its parameters are written
        // as they stand.
        const geometry_files::GeometryFile* file = files.find(*object);
        // A copy, so that the file name goes into the written text without changing the object in
        // the project. For a mesh object named "a/b" that needs a file, the added parameter is
        // "filename" with the value "a%2Fb.binarymesh".
        ParamArray params = object->get_parameters();
        if (file != nullptr)
            params.insert(file->m_parameter, file->m_file_name);
        write_plain(writer, "object",
                    {{"name", object->get_name()}, {"model", object->get_model()}}, params);
    }
}

void write_assign_materials(Writer& writer, const foundation::StringDictionary& mappings,
                            const char* side)
{
    // One element per slot. The side is fixed by the caller, so a slot mapped on both sides gives
    // two elements, one "front" and one "back".
    for (const auto& mapping : mappings)
        writer.empty("assign_material",
                     {{"slot", mapping.key()}, {"side", side}, {"material", mapping.value()}});
}

void write_object_instances(Writer& writer, const Assembly& assembly,
                            const geometry_files::GeometryFiles& files)
{
    for (const ObjectInstance* instance : sorted_by_name(assembly.object_instances()))
    {
        const foundation::Transformd& transform = instance->get_transform();
        const foundation::StringDictionary& front = instance->get_front_material_mappings();
        const foundation::StringDictionary& back = instance->get_back_material_mappings();
        // An instance of "cube" is written with object "cube.cube" if this assembly's cube gets a
        // mesh file, and with "cube" otherwise. Writing the plain name in the first case would
        // leave the instance pointing at no loaded mesh.
        const std::string object =
            files.instance_object_name(assembly, instance->get_object_name());
        // Any one of the three calls in the callback may have something to write, so the condition
        // covers the transform and both mappings.
        write_element(writer, "object_instance",
                      {{"name", instance->get_name()}, {"object", object}},
                      instance->get_parameters(),
                      transform.get_local_to_parent() != foundation::Matrix4d::identity() ||
                          !front.empty() || !back.empty(),
                      [&]
                      {
                          write_transform(writer, transform);
                          write_assign_materials(writer, front, "front");
                          write_assign_materials(writer, back, "back");
                      });
    }
}

void write_assembly_instances(Writer& writer, const AssemblyInstanceContainer& instances)
{
    for (const AssemblyInstance* instance : sorted_by_name(instances))
    {
        // Always opened and closed, as appleseed writes them.
        writer.open("assembly_instance",
                    {{"name", instance->get_name()}, {"assembly", instance->get_assembly_name()}});
        write_params(writer, instance->get_parameters());
        write_transform_sequence(writer, instance->transform_sequence());
        writer.close("assembly_instance");
    }
}

// What an assembly holds up to its nested assemblies.
void write_assembly_head(Writer& writer, const Assembly& assembly,
                         const geometry_files::GeometryFiles& files)
{
    // Attributes hold views of the text, not copies, so the strings behind them must stay in place
    // until the element is opened.
    Attributes attributes = {{"name", assembly.get_name()}};
    // The model is named only if it differs from that of the default factory, so an ordinary
    // assembly carries just its name.
    if (std::strcmp(assembly.get_model(), AssemblyFactory().get_model()) != 0)
        attributes.emplace_back("model", assembly.get_model());
    // Stays open when this function returns: write_assemblies closes it once the nested assemblies
    // and the assembly instances are written.
    writer.open("assembly", attributes);
    write_params(writer, assembly.get_parameters());
    write_shared_entities(writer, assembly, true);
    // Materials and objects come before the object instances, which refer to both by name.
    write_models(writer, "material", assembly.materials());
    write_lights(writer, assembly.lights());
    write_objects(writer, assembly.objects(), files);
    write_object_instances(writer, assembly, files);
}

// The scene's assemblies, each with its nested ones and then its assembly instances, from a
// stack rather than by recursion, for any depth of nesting.
void write_assemblies(Writer& writer, const BaseGroup& top,
                      const geometry_files::GeometryFiles& files)
{
    // An assembly whose head is written but whose element is still open, with its sorted children
    // and the index of the next one to write.
    struct Level
    {
        const Assembly* m_assembly; // null for the top
        std::vector<const Assembly*> m_children;
        size_t m_next;
    };
    // If the top holds A and C, and A holds B, the order is: head of A, head of B, instances and
    // end of B, instances and end of A, then the same for C, and the top's own instances last.
    std::vector<Level> levels;
    levels.push_back(Level{nullptr, sorted_by_name(top.assemblies()), 0});
    while (!levels.empty())
    {
        // This reference is valid only until the push_back below, which may move the levels to new
        // memory. The index is therefore advanced first, and `level` is not used after the push.
        Level& level = levels.back();
        if (level.m_next < level.m_children.size())
        {
            const Assembly* child = level.m_children[level.m_next++];
            write_assembly_head(writer, *child, files);
            levels.push_back(Level{child, sorted_by_name(child->assemblies()), 0});
            continue;
        }
        // Taken out before the pop, which destroys the level.
        const Assembly* assembly = level.m_assembly;
        levels.pop_back();
        // The top has no element of its own to close here, and its instances are left for the call
        // after the loop.
        if (assembly != nullptr)
        {
            // Instances come after the nested assemblies, so those they refer to at this level are
            // already written.
            write_assembly_instances(writer, assembly->assembly_instances());
            writer.close("assembly");
        }
    }
    write_assembly_instances(writer, top.assembly_instances());
}

void write_scene(Writer& writer, const Scene* scene, const geometry_files::GeometryFiles& files)
{
    writer.open("scene");
    // A project without a scene still gets a scene element, with nothing in it.
    if (scene != nullptr)
    {
        write_params(writer, scene->get_parameters());
        write_sequenced_models(writer, "camera", scene->cameras());
        // False holds back the scene's shader groups, which are written further down, between the
        // environment and the assemblies.
        write_shared_entities(writer, *scene, false);
        write_sequenced_models(writer, "environment_edf", scene->environment_edfs());
        write_models(writer, "environment_shader", scene->environment_shaders());
        // At most one environment, held by pointer; none is written if it is null.
        if (const Environment* environment = scene->get_environment())
            write_plain(writer, "environment",
                        {{"name", environment->get_name()}, {"model", environment->get_model()}},
                        environment->get_parameters());
        write_shader_groups(writer, scene->shader_groups());
        write_assemblies(writer, *scene, files);
    }
    writer.close("scene");
}

void write_search_paths(Writer& writer, const foundation::SearchPaths& paths)
{
    // Without paths there is no element at all, unlike the scene and the configurations, which are
    // written even when empty.
    if (paths.get_path_count() == 0)
        return;
    writer.open("search_paths");
    for (size_t i = 0; i < paths.get_path_count(); ++i)
    {
        writer.open("search_path");
        writer.text(paths.get_path(i), "search_path");
        writer.close("search_path");
    }
    writer.close("search_paths");
}

void write_configurations(Writer& writer, const ConfigurationContainer& configurations)
{
    writer.open("configurations");
    for (const Configuration* configuration : sorted_by_name(configurations))
    {
        // The Project constructor creates the base configurations itself, so they need not be
        // stored. Others refer to them by name: "final" is written with base "base_final".
        if (BaseConfigurationFactory::is_base_configuration(configuration->get_name()))
            continue;
        Attributes attributes = {{"name", configuration->get_name()}};
        // A configuration without a base simply lacks the attribute.
        if (const Configuration* base = configuration->get_base())
            attributes.emplace_back("base", base->get_name());
        write_plain(writer, "configuration", attributes, configuration->get_parameters());
    }
    writer.close("configurations");
}

// The comment lines before the project: the header and one per non-empty line of the extra
// comments, each checked to be a comment that XML 1.0 takes.
void write_comments(Writer& writer, const int options, const char* extra_comments)
{
    // This option drops the extra comments along with the header.
    if (options & ProjectFileWriter::OmitHeaderComment)
        return;
    writer.comment("File generated by VornAppleseed bundled appleseed layer " +
                       std::string(VORN_BUNDLED_APPLESEED_VERSION) + ".",
                   "the header comment");
    if (extra_comments == nullptr)
        return;
    const std::string_view comments(extra_comments);
    size_t number = 0;
    // The bound is inclusive so that the text after the last line feed gets its turn; `begin` then
    // becomes size + 1 and ends the loop. For "a", a blank line and "b" (size 4), the lines begin
    // at 0, 2 and 3, and the next begin is 5.
    for (size_t begin = 0; begin <= comments.size();)
    {
        const size_t end = std::min(comments.find('\n', begin), comments.size());
        const std::string_view line = comments.substr(begin, end - begin);
        begin = end + 1;
        ++number;
        if (line.empty())
            continue;
        writer.comment(line, "extra comment line " + std::to_string(number));
    }
}

std::string project_text(const Project& project, const int options, const char* extra_comments,
                         const geometry_files::GeometryFiles& files)
{
    Writer writer;
    // The encoding declared here is what the Writer enforces: it rejects text that is not UTF-8.
    writer.line("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    write_comments(writer, options, extra_comments);
    // The revision stored in the project, which a caller may have set to something other than the
    // layer's current one.
    const std::string revision = std::to_string(project.get_format_revision());
    writer.open("project", {{"format_revision", revision}});
    write_search_paths(writer, project.search_paths());
    write_scene(writer, project.get_scene(), files);
    // The output element exists only for the frame, so it is left out with it.
    if (const Frame* frame = project.get_frame())
    {
        writer.open("output");
        write_plain(writer, "frame", {{"name", frame->get_name()}}, frame->get_parameters());
        writer.close("output");
    }
    write_configurations(writer, project.configurations());
    writer.close("project");
    return writer.str();
}

bool ends_with(const std::string_view text, const std::string_view end)
{
    // The size test comes first because the subtraction would wrap around for a shorter text:
    // "a.b" has 3 characters, ".appleseedz" has 11. Case counts, so ".APPLESEEDZ" does not match.
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

} // namespace

bool ProjectFileWriter::write(const Project& project, const char* filepath, const int options,
                              const char* extra_comments)
{
    // Has to precede the suffix test, which builds a string view from the pointer and must not be
    // given null.
    if (filepath == nullptr)
    {
        RENDERER_LOG_ERROR("failed to write project file: no file name.");
        return false;
    }
    if (ends_with(filepath, ".appleseedz"))
    {
        RENDERER_LOG_ERROR(
            "failed to write project file %s: packed projects (.appleseedz) are not supported.",
            filepath);
        return false;
    }

    std::string text;
    try
    {
        // A null scene is allowed and gives no files.
        const geometry_files::GeometryFiles files(project.get_scene());
        // The whole text is built before anything reaches the disk, so an unwritable name or
        // comment ends the call with existing files untouched.
        text = project_text(project, options, extra_comments, files);
        // Leaving the files out does not alter the text: objects still name their geometry files,
        // and instances still use the adapted names.
        if (!(options & OmitWritingGeometryFiles))
        {
            // Geometry goes first: if one of its files fails, the call returns before the project
            // file that refers to them is written.
            const std::string failed = files.write(filepath);
            if (!failed.empty())
            {
                RENDERER_LOG_ERROR("failed to write project file %s: %s not written.", filepath,
                                   failed.c_str());
                return false;
            }
        }
    }
    catch (const xml_text::ExceptionUnwritableText& e)
    {
        // The exception's text says where the trouble is, for example that the name attribute of
        // an object element holds bytes that are not UTF-8.
        RENDERER_LOG_ERROR("failed to write project file %s: %s.", filepath, e.what());
        return false;
    }

    // The callback runs during this call and writes the finished text in one piece. An empty
    // string back means success; otherwise it holds the reason that is logged below.
    const std::string error = object_file::write_file_atomically(
        filepath,
        [&](std::FILE* file) { return object_file::write_bytes(file, text.data(), text.size()); });
    if (!error.empty())
    {
        RENDERER_LOG_ERROR("failed to write project file %s: %s.", filepath, error.c_str());
        return false;
    }
    return true;
}

} // namespace renderer
