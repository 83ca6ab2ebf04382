// vornappleseed-example: a renderer back-end's view of VornAppleseed, on a model file.
//
// It loads the polygon meshes of a model file (any format assimp reads), gives each a second,
// moved motion sample and converts it into an appleseed mesh object with deformation keys (with
// --subdivide, refined as a Catmull-Clark cage first); grows hairs over the first mesh and
// converts them into a curve object; with --write, writes the converted meshes (as OBJ, or with
// --format binarymesh as appleseed's own .binarymesh) and the hair to a folder through appleseed's
// writers. Then it converts a thin-lens camera, a moving transform, an OSL network with a
// component connection, colours and textures, the model's lights and a sun with a sky, and
// renders the tiles of a small frame through the progress callback with the log target
// registered. With --project, the whole scene becomes an appleseed project that appleseed.cli
// renders. The report goes to standard output; a failure is one line on standard error and a
// non-zero exit.
//
// The meshes are in Meshes.cpp, the hair in Hair.cpp, the lights in Lights.cpp, the output folder
// in OutputFolder.cpp, the project in Project.cpp; the command line and the rest are here.

#include "Hair.h"
#include "Lights.h"
#include "Meshes.h"
#include "ModelLoader.h"
#include "OutputFolder.h"
#include "Project.h"

#include "VornAppleseed/CameraAlgo.h"
#include "VornAppleseed/ColorAlgo.h"
#include "VornAppleseed/ProgressTileCallback.h"
#include "VornAppleseed/ShaderNetworkAlgo.h"
#include "VornAppleseed/SubdivisionOptions.h"
#include "VornAppleseed/TextureAlgo.h"
#include "VornAppleseed/TransformAlgo.h"
#include "VornAppleseed/VornLogTarget.h"

#include "Vorn/Exception.h"
#include "Vorn/MessageHandler.h"
#include "Vorn/TypedData.h"
#include "VornScene/Camera.h"
#include "VornScene/MeshPrimitive.h"
#include "VornScene/Shader.h"
#include "VornScene/ShaderNetwork.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/image.h"
#include "foundation/math/transform.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/searchpaths.h"
#include "renderer/api/camera.h"
#include "renderer/api/color.h"
#include "renderer/api/entity.h"
#include "renderer/api/frame.h"
#include "renderer/api/log.h"
#include "renderer/api/object.h"
#include "renderer/api/rendering.h"
#include "renderer/api/scene.h"
#include "renderer/api/shadergroup.h"
#include "renderer/api/texture.h"
#include "renderer/api/utility.h"
#include "renderer/modeling/shadergroup/shader.h"
#include "renderer/modeling/shadergroup/shaderconnection.h"

#include <Imath/ImathColor.h>
#include <Imath/ImathMatrix.h>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Fixed when the program is built, through a macro; it is used when the command line names no
// model, and the usage text shows it.
const char* const kDefaultModel = VORNAPPLESEED_EXAMPLE_MODEL;

// The hair's numbers come from its constants and follow them, but the frame size, the level range,
// the naming rules and the exit codes are plain text, to be changed by hand together with the code
// they describe.
void printUsage(std::ostream& out)
{
    out << "Usage: vornappleseed-example [--subdivide LEVEL] [model-file]\n"
           "           [--write DIR [--format obj|binarymesh]] [--project FILE.appleseed]\n"
           "       vornappleseed-example --help\n"
           "\n"
           "Plays a renderer back-end translating a scene with VornAppleseed. It loads the\n"
           "polygon meshes of model-file, in any format that assimp reads (by default\n"
           "  "
        << kDefaultModel
        << "),\n"
           "keeping their polygons, with \"P\", and \"N\" and \"uv\" (face-varying, \"uv\" "
           "indexed)\n"
           "when the file has them. Each mesh gets a second motion sample, moved along x, and\n"
           "becomes an appleseed mesh object with deformation keys. With --subdivide, every mesh\n"
           "is taken as a Catmull-Clark subdivision cage and refined LEVEL times (0 to 8) with\n"
           "OpenSubdiv first, its normals from the limit surface where the file has none.\n"
           "Then "
        << Hair::kHairCount << " short B-spline hairs of " << Hair::kHairVertices
        << " vertices grow over the first mesh, one\n"
           "from each of a regular pick of its faces, along its \"N\" (the face's own normal\n"
           "where \"N\" is missing or unusable), their vertex widths tapering to the tips,\n"
           "and become an appleseed curve object.\n"
           "Last, a thin-lens camera, a moving transform, an OSL network with a component\n"
           "connection, colours and textures are converted; the model file's point, spot and\n"
           "directional lights become appleseed lights (a file without any gets a point light\n"
           "above the meshes and a sun bound to a Hosek sky, the scene's environment); and\n"
           "the tiles of a small frame are rendered through the progress callback with the log\n"
           "target registered.\n"
           "\n"
           "With --write DIR, each converted mesh is written to DIR by appleseed's mesh writer\n"
           "(its base pose: the first motion sample), as Wavefront OBJ or, with --format\n"
           "binarymesh, as appleseed's own .binarymesh (--format obj is the default), and the\n"
           "hair to DIR/hair.binarycurve by appleseed's curve writer (version 2: joined\n"
           "segments one strand, in LZ4 blocks). DIR and any missing parents are\n"
           "created first, and DIR must take new files, before anything else is done. A mesh's\n"
           "file is named after it, made safe: every byte but ASCII letters, digits, '-', '_'\n"
           "and '.' is written %XX (hexadecimal, as in URLs), and so is a leading '.'; an empty\n"
           "name becomes \"unnamed\"; a name is cut to 200 bytes so written; a name met again\n"
           "(letters compared without regard to case) gets \"~2\", \"~3\", ... in the model's\n"
           "order; then \".obj\" (or \".binarymesh\"). So \"a/b\" is \"a%2Fb.obj\", \"..\" is\n"
           "\"%2E..obj\", and two meshes \"Body\" give \"Body.obj\" and \"Body~2.obj\". Existing\n"
           "files of those names are replaced; a file that cannot be written leaves what was\n"
           "under its name as it was (nothing, for a new one).\n"
           "\n"
           "With --project FILE.appleseed, the scene becomes an appleseed 2.1 project that\n"
           "appleseed.cli renders and appleseed.studio opens, written by appleseed's project\n"
           "file writer: the model's first camera (or one framing the meshes), an OSL material\n"
           "per model material (an as_disney_material of its diffuse colour or map), each mesh\n"
           "(every pose written beside FILE as <mesh>.<pose>.binarymesh, named as --write names\n"
           "them) and the hair (curves.binarycurve) with an object instance, the lights and the\n"
           "sky, a 640 x 480 frame and the configurations \"final\" and \"interactive\". The\n"
           "folder of FILE is created first, as DIR is.\n"
           "\n"
           "Prints: per mesh its faces, triangles, vertices, normals, uvs and motion keys; the\n"
           "conversion throughput in faces per second; the hairs, their curve object and its\n"
           "throughput in segments per second; with --write, each file written with its size in\n"
           "bytes; with --project, the project's path, its entity counts and each file written; "
           "the camera's model and parameters; the transform sequence; the shader group's\n"
           "layers and connections; the colours and textures; each light's model, position and\n"
           "direction and parameters, and the sky's entities and parameters; the progress lines;\n"
           "the warnings.\n"
           "\n"
           "A mesh that the library refuses is reported with the reason on its line, and the\n"
           "other meshes go on.\n"
           "\n"
           "Exit status: 0 on success; 1, with one line \"error: ...\" on standard error, when\n"
           "the file is missing, unreadable, empty or holds no polygon mesh, when a conversion\n"
           "fails, or when DIR (or the folder of FILE) cannot be created or a file in it cannot\n"
           "be written; 2 for a wrong command line.\n";
}

// Keeps the toolkit's messages: the progress lines and other appleseed information, which come
// through the log target, and every warning or error, for the report.
class ReportHandler : public Vorn::MessageHandler
{
public:
    // Messages may come from several threads, so the lock is held while the line is built and
    // stored. Each line reads "level : context : message".
    void handle(Level level, const std::string& context, const std::string& message) override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        std::string line = std::string(levelAsString(level)) + " : " + context + " : " + message;
        // Relies on the more severe levels having the lower values: warnings and anything worse go
        // to the problems, information to its own list, and whatever is left is dropped.
        if (level <= Warning)
        {
            m_problems.push_back(std::move(line));
        }
        else if (level == Info)
        {
            m_information.push_back(std::move(line));
        }
    }

    // Takes the lines kept so far.
    std::vector<std::string> takeInformation() { return take(m_information); }
    // As with the information, a second call returns just the lines that arrived since the first.
    std::vector<std::string> takeProblems() { return take(m_problems); }

private:
    // Takes the lock itself, so it must not be called with the mutex already held: a std::mutex
    // cannot be locked twice by one thread.
    std::vector<std::string> take(std::vector<std::string>& lines)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> result;
        // Swapping with an empty vector hands the lines over and clears the member in one short
        // step, without copying a string under the lock.
        result.swap(lines);
        return result;
    }

    // Guards both lists below, for handle as well as take.
    std::mutex m_mutex;
    std::vector<std::string> m_information;
    std::vector<std::string> m_problems;
};

// Goes through the string entries only; dictionaries nested in the parameters are not printed.
void printParameters(const renderer::ParamArray& params, const char* indent)
{
    for (const auto& item : params.strings())
    {
        std::cout << indent << item.key() << " = \"" << item.value() << "\"\n";
    }
}

// Writes every converted mesh (its file name ending in `extension`, which picks the format) and the
// hair to `folder`, and reports each file with its size.
void writeGeometry(const std::string& folder, const std::string& extension,
                   const Meshes::Conversion& conversion, const renderer::CurveObject& hair)
{
    // Must run while `conversion` still holds its objects, that is before Project::write takes
    // them.
    std::cout << "Written to " << folder << "\n";
    std::vector<std::string> names;
    for (const Meshes::Converted& mesh : conversion.meshes)
    {
        names.push_back(mesh.name);
    }
    // Names are made for all the meshes at once, refused ones included, because a repeated name is
    // numbered by its place in the model: two meshes "Body" become "Body.obj" and "Body~2.obj". It
    // also keeps the indices of both lists equal.
    const std::vector<std::string> fileNames = OutputFolder::meshFileNames(names, extension);
    for (size_t i = 0; i < conversion.meshes.size(); ++i)
    {
        const Meshes::Converted& mesh = conversion.meshes[i];
        // A refused mesh has nothing to write, though its name stays reserved.
        if (!mesh.object)
        {
            continue;
        }
        const std::string path = (std::filesystem::path(folder) / fileNames[i]).string();
        // The file's extension picks the format, so the path has to keep the one that the file
        // names were made with.
        const std::uintmax_t size =
            OutputFolder::writeMesh(static_cast<const renderer::MeshObject&>(*mesh.object),
                                    OutputFolder::objectName(mesh.name, fileNames[i]), path);
        std::cout << "  " << path << ": " << size << " bytes\n";
    }
    // Cannot collide with a mesh's file, whatever the mesh is called, since those end in ".obj" or
    // ".binarymesh".
    const std::string path = (std::filesystem::path(folder) / "hair.binarycurve").string();
    std::cout << "  " << path << ": " << OutputFolder::writeCurves(hair, path) << " bytes\n";
}

// A demonstration on its own: the converted camera is printed and then released, and the project
// gets its camera from Project::write instead.
void convertCamera()
{
    std::cout << "Camera\n";
    VornScene::CameraPtr camera = new VornScene::Camera();
    camera->setAperture(Imath::V2f(36.0f, 24.0f));
    camera->setFocalLength(50.0f);
    camera->setFStop(2.8f);
    camera->setFocusDistance(10.0f);
    camera->setShutter(Imath::V2f(-0.25f, 0.25f));
    foundation::auto_release_ptr<renderer::Camera> converted(
        VornAppleseed::CameraAlgo::convert(camera.get()));
    // Printing the model shows which kind of appleseed camera the f-stop and the focus distance
    // led to.
    std::cout << "  model " << converted->get_model() << "\n";
    printParameters(converted->get_parameters(), "    ");
}

void convertTransform()
{
    std::cout << "Transform sequence\n";
    // Imath matrices start as the identity, so the first sample stands at the origin and only the
    // second needs a translation.
    Imath::M44f start;
    Imath::M44f end;
    end.setTranslation(Imath::V3f(2.0f, 0.0f, 0.0f));
    renderer::TransformSequence sequence;
    // Times and matrices are paired by position: the identity at time 0, the move of 2 along x at
    // time 1.
    VornAppleseed::TransformAlgo::makeTransformSequence(std::vector<float>{0.0f, 1.0f},
                                                        {start, end}, sequence);
    for (size_t i = 0; i < sequence.size(); ++i)
    {
        float time;
        foundation::Transformd transform;
        // Fills both `time` and `transform`, which hold nothing useful before the call.
        sequence.get_transform(i, time, transform);
        // Imath keeps a translation in the last row, appleseed in the last column, so x is read at
        // row 0, column 3. The key at time 1 shows 2, and its inverse -2, which tells at a glance
        // whether the conversion transposed the matrix.
        std::cout << "  time " << time << ": x translation "
                  << transform.get_local_to_parent()(0, 3) << ", inverse "
                  << transform.get_parent_to_local()(0, 3) << "\n";
    }
}

void convertMaterial()
{
    std::cout << "Shader group\n";
    VornScene::ShaderNetworkPtr network = new VornScene::ShaderNetwork();
    VornScene::ShaderPtr texture = new VornScene::Shader("texture2D", "osl:shader");
    texture->parameters()["filename"] = new Vorn::StringData("wood.tx");
    texture->parameters()["scale"] = new Vorn::FloatData(2.0f);
    VornScene::ShaderPtr surface = new VornScene::Shader("as_disney_material", "osl:surface");
    surface->parameters()["Roughness"] = new Vorn::FloatData(0.35f);
    // The names given here are what the connections and the output below refer to, so they have to
    // agree.
    network->addShader("tex", texture);
    network->addShader("surface", surface);
    network->addConnection({VornScene::ShaderNetwork::Parameter("tex", "out"),
                            VornScene::ShaderNetwork::Parameter("surface", "BaseColor")});
    // OSL cannot connect a single component: the conversion inserts a splitting shader.
    network->addConnection({VornScene::ShaderNetwork::Parameter("tex", "out.r"),
                            VornScene::ShaderNetwork::Parameter("surface", "Metallic")});
    // Marks the surface as the network's result; the texture only feeds it.
    network->setOutput(VornScene::ShaderNetwork::Parameter("surface"));

    foundation::auto_release_ptr<renderer::ShaderGroup> group(
        VornAppleseed::ShaderNetworkAlgo::convert(network.get()));
    // Lists more layers than the two shaders added above, because the splitting shader for "out.r"
    // is a layer as well.
    for (const renderer::Shader& shader : group->shaders())
    {
        std::cout << "  layer " << shader.get_layer() << ": " << shader.get_type() << " "
                  << shader.get_shader() << "\n";
        printParameters(shader.get_parameters(), "    ");
    }
    // The link from "tex.out.r" to "Metallic" shows up here in pieces that pass through the
    // splitting shader, while the one to "BaseColor" needs no such detour.
    for (const renderer::ShaderConnection& connection : group->shader_connections())
    {
        std::cout << "  connection " << connection.get_src_layer() << "."
                  << connection.get_src_param() << " -> " << connection.get_dst_layer() << "."
                  << connection.get_dst_param() << "\n";
    }
}

void createEntities()
{
    std::cout << "Colours and textures\n";
    // These containers, like the texture ones below, live only as long as this function; nothing
    // made here reaches the project's scene.
    renderer::TypedEntityVector<renderer::ColorEntity> colours;
    // One grey and the same red twice, under one name: the first shows the case without an entity,
    // and the repeat shows what a colour that was already converted comes back as.
    for (const Imath::Color3f& colour : {Imath::Color3f(0.18f), Imath::Color3f(1.0f, 0.2f, 0.1f),
                                         Imath::Color3f(1.0f, 0.2f, 0.1f)})
    {
        // `text` is what a parameter would hold for this colour. `entity` is null for a grey, so
        // it has to be tested before use.
        const auto [text, entity] =
            VornAppleseed::ColorAlgo::createColorEntity(colours, colour, "albedo");
        std::cout << "  colour " << colour << " -> \"" << text << "\""
                  << (entity ? " (a colour entity)" : " (a grey: no entity)") << "\n";
    }

    renderer::TypedEntityVector<renderer::Texture> textures;
    renderer::TypedEntityVector<renderer::TextureInstance> instances;
    const foundation::SearchPaths searchPaths;
    const std::string first = VornAppleseed::TextureAlgo::createTextureEntity(
        textures, instances, searchPaths, "wood", "textures/wood.exr");
    // Asks for the same name "wood" as the call before it, so the names returned, and not the ones
    // passed in, are used to find the instances.
    const std::string second = VornAppleseed::TextureAlgo::createAlphaMapTextureEntity(
        textures, instances, searchPaths, "wood", "textures/wood_alpha.exr");
    for (const std::string& name : {first, second})
    {
        const renderer::TextureInstance* instance = instances.get_by_name(name.c_str());
        std::cout << "  texture instance " << name << " of texture " << instance->get_texture_name()
                  << "\n";
    }
}

// What appleseed's renderer does with a tile callback factory, on one thread: a callback for
// the frame, told of the frame and of every tile.
void render()
{
    // With 32 x 32 tiles, a frame of 64 x 48 has two columns and two rows, four tiles in all, the
    // lower row cut to 16 pixels.
    foundation::auto_release_ptr<renderer::Frame> frame = renderer::FrameFactory::create(
        "beauty",
        renderer::ParamArray().insert("resolution", "64 48").insert("tile_size", "32 32"));
    foundation::auto_release_ptr<renderer::ITileCallbackFactory> factory(
        new VornAppleseed::ProgressTileCallbackFactory());
    // The factory is released by its smart pointer, but the callback is a raw pointer that this
    // function has to release itself.
    renderer::ITileCallback* callback = factory->create();
    const foundation::CanvasProperties& properties = frame->image().properties();
    // The calls keep the renderer's order: the frame begins, each tile begins and ends, the frame
    // ends. No pixel is computed; only the callback's reports matter, and they reach the
    // ReportHandler through the log target that run registers.
    callback->on_tiled_frame_begin(frame.get());
    for (size_t y = 0; y < properties.m_tile_count_y; ++y)
    {
        for (size_t x = 0; x < properties.m_tile_count_x; ++x)
        {
            callback->on_tile_begin(frame.get(), x, y);
            callback->on_tile_end(frame.get(), x, y);
        }
    }
    callback->on_tiled_frame_end(frame.get());
    // Comes after the last call on the callback, which may not be touched once it is released.
    callback->release();
}

void printLines(const char* title, const std::vector<std::string>& lines)
{
    // An empty list still prints its title, with "none", so the report keeps the same sections on
    // every run.
    std::cout << title << (lines.empty() ? ": none\n" : "\n");
    for (const std::string& line : lines)
    {
        std::cout << "  " << line << "\n";
    }
}

// Registers a log target with appleseed's global logger for its lifetime.
class LogTargetRegistration
{
public:
    // The target is created before it is added, and the object keeps a pointer to it because the
    // logger needs that same pointer again for the removal.
    LogTargetRegistration() : m_target(new VornAppleseed::VornLogTarget())
    {
        renderer::global_logger().add_target(m_target);
    }
    ~LogTargetRegistration()
    {
        // Removal comes before the release: the logger keeps using the targets it knows, and would
        // otherwise write to one that is gone.
        renderer::global_logger().remove_target(m_target);
        m_target->release();
    }
    // A copy would remove and release the same target a second time.
    LogTargetRegistration(const LogTargetRegistration&) = delete;
    LogTargetRegistration& operator=(const LogTargetRegistration&) = delete;

private:
    // Owned by this object, and given back through release() and not delete.
    VornAppleseed::VornLogTarget* m_target;
};

// The command line: [--subdivide LEVEL] [model-file] [--write DIR] [--format obj|binarymesh]
// [--project FILE] in any order (--format only with --write), or --help alone. False for anything
// else.
struct CommandLine
{
    // Set only when the option stands alone; the other fields then keep their defaults.
    bool help = false;
    std::string fileName = kDefaultModel;
    // Kept apart from the level, because a level alone could not tell "--subdivide 0" from no
    // option at all.
    bool subdivide = false;
    VornAppleseed::SubdivisionOptions subdivision;
    // Empty without --write.
    std::string folder;
    // Empty without --project.
    std::string project;
    // The extension of the meshes' files, which picks their format: ".obj" unless --format
    // binarymesh (empty while parsing until --format).
    std::string extension;

    // Reads the arguments once from left to right; an option steps `i` forward to take its value.
    // When it returns false, the fields may be half filled and are not to be used.
    bool parse(const std::vector<std::string>& args)
    {
        if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h"))
        {
            help = true;
            return true;
        }
        // Counts the model files named, so that a second one can be refused at the end instead of
        // replacing the first unnoticed.
        size_t files = 0;
        for (size_t i = 0; i < args.size(); ++i)
        {
            // Each option's condition also asks that it was not given before and that a value
            // follows. If either fails, the argument drops through the chain to the last branch,
            // since it starts with '-': "--write a --write b" is refused that way, and so is a
            // trailing "--write".
            if (args[i] == "--subdivide" && !subdivide && i + 1 < args.size())
            {
                // Any whole number: the library says which levels it takes.
                std::istringstream level(args[++i]);
                subdivide = true;
                // The number must use up the whole argument: "2" reaches the end of the stream,
                // while "2x" leaves the x unread and is refused.
                if (!(level >> subdivision.level) || !level.eof())
                {
                    return false;
                }
            }
            else if (args[i] == "--write" && folder.empty() && i + 1 < args.size())
            {
                folder = args[++i];
                // An empty string means that the option was not given, so an empty value is
                // refused here; otherwise it would quietly count as no --write.
                if (folder.empty())
                {
                    return false;
                }
            }
            else if (args[i] == "--format" && extension.empty() && i + 1 < args.size())
            {
                const std::string& format = args[++i];
                if (format != "obj" && format != "binarymesh")
                {
                    return false;
                }
                // "binarymesh" becomes ".binarymesh", ready to be appended to a mesh's file name.
                extension = "." + format;
            }
            else if (args[i] == "--project" && project.empty() && i + 1 < args.size())
            {
                // Follows the same rule as the folder of --write, for the same reason.
                project = args[++i];
                if (project.empty())
                {
                    return false;
                }
            }
            else if (args[i].empty() || args[i][0] != '-')
            {
                // Whatever does not start with '-' counts as the model, an empty argument
                // included. A file whose name starts with '-' can be given as "./-name".
                fileName = args[i];
                ++files;
            }
            else
            {
                return false;
            }
        }
        // The default is filled in only after the loop. Until then an empty extension means that
        // --format has not been seen, which both the check for a repeated option and the one below
        // need.
        if (extension.empty())
        {
            extension = ".obj";
        }
        else if (folder.empty())
        {
            // --format was given without --write. Testing this after the loop lets the two options
            // come in either order.
            return false;
        }
        return files <= 1;
    }
};

// Runs all the steps in a fixed order and turns their outcome into the exit status, 0 or 1. Output
// files are written along the way, so a late failure can leave earlier ones behind.
int run(const CommandLine& commandLine)
{
    // The order of these three matters, as they are destroyed in reverse: first the log target
    // leaves appleseed's logger, then the handler stops being the current one, and last this
    // reference to it goes.
    boost::intrusive_ptr<ReportHandler> handler = new ReportHandler();
    const Vorn::MessageHandler::Scope handlerScope(handler);
    const LogTargetRegistration registration;

    // Declared outside the try block because the exit status depends on it after the block has
    // ended.
    size_t refused = 0;
    try
    {
        // The folder first: one that cannot take files is refused before any work.
        if (!commandLine.folder.empty())
        {
            OutputFolder::prepare(commandLine.folder);
        }
        if (!commandLine.project.empty())
        {
            Project::prepare(commandLine.project);
        }
        const ModelLoader::Model model = ModelLoader::load(commandLine.fileName);
        // Not const, because Project::write takes the mesh objects out of it at the end.
        Meshes::Conversion conversion =
            Meshes::convert(commandLine.fileName, model,
                            commandLine.subdivide ? &commandLine.subdivision : nullptr);
        refused = conversion.refused;
        // front() needs at least one mesh, so this counts on load having thrown for a file without
        // any, which the usage text lists as an error.
        foundation::auto_release_ptr<renderer::CurveObject> hair =
            Hair::growAndConvert(model.meshes.front().name, *model.meshes.front().primitive);
        // Has to come before Project::write, which empties both the conversion and the hair
        // pointer.
        if (!commandLine.folder.empty())
        {
            writeGeometry(commandLine.folder, commandLine.extension, conversion, hair.ref());
        }
        convertCamera();
        convertTransform();
        convertMaterial();
        createEntities();
        foundation::auto_release_ptr<renderer::Scene> scene = renderer::SceneFactory::create();
        // The lights are converted with or without --project, since their conversion is part of
        // the report. They go into the assembly added here, the one that Project::write finds
        // again by name.
        Lights::convert(commandLine.fileName, model, *scene, Project::addAssembly(*scene).lights());
        render();
        if (!commandLine.project.empty())
        {
            // Passing the hair and the scene by value gives them away, so this is the last step
            // that uses them. Without --project both are released at the end of the block.
            Project::write(commandLine.project, commandLine.fileName, model, conversion, hair,
                           scene);
        }
    }
    catch (const std::exception& e)
    {
        // Pushes the report out first, so that the error follows it when both streams go to the
        // same place.
        std::cout.flush();
        std::string message = e.what();
        for (char& c : message)
        {
            // The error is promised as one line, so line breaks inside a message become spaces.
            c = c == '\n' ? ' ' : c;
        }
        std::cerr << "error: " << message << "\n";
        // This way out skips the two lists below, so after a failure the progress lines and the
        // warnings are not shown.
        return 1;
    }
    // Printed after all the work, because messages were arriving in the handler during each step
    // above.
    printLines("Render progress", handler->takeInformation());
    printLines("Warnings and errors", handler->takeProblems());
    // Refused meshes do not stop the run: the others are converted and written, and only then does
    // the exit status turn to 1. The noun follows the count, "1 mesh" but "2 meshes".
    if (refused > 0)
    {
        std::cout.flush();
        std::cerr << "error: " << refused << " mesh" << (refused == 1 ? "" : "es")
                  << " of the model not converted\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    CommandLine commandLine;
    // The program's own name, argv[0], is left out, so parse sees the arguments alone.
    if (!commandLine.parse(std::vector<std::string>(argv + 1, argv + argc)))
    {
        std::cerr << "error: expected one model file at most, and no option but --help, "
                     "--subdivide LEVEL (a whole number), --write DIR (and, with it, --format "
                     "obj|binarymesh) or --project FILE\n";
        // Status 2 is kept for a wrong command line, so that a script can tell it from a run that
        // failed, which gives 1.
        return 2;
    }
    // Checked before run, so asking for help loads no model and creates no folder.
    if (commandLine.help)
    {
        printUsage(std::cout);
        return 0;
    }
    return run(commandLine);
}
