// The bundled appleseed layer's project file writer on arbitrary names, values and numbers. A
// write either succeeds, and expat (a conforming XML parser) reads the file back whole with every
// name and value as it was given and every number bit for bit, or it is refused with one error
// line and leaves no file; a project of printable ASCII text is never refused.

#include "FuzzInput.h"
#include "XmlDocument.h"

#include "appleseed/LogCapture.h"

#include "foundation/math/matrix.h"
#include "foundation/math/transform.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/searchpaths.h"
#include "renderer/api/camera.h"
#include "renderer/api/color.h"
#include "renderer/api/project.h"
#include "renderer/api/scene.h"
#include "renderer/api/utility.h"

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace
{

// A text as appleseed takes it (a C string), of any bytes, special characters often.
std::string anyText(FuzzInput::Source& in)
{
    // Each entry is appended whole, so a sequence of several bytes reaches the text unbroken
    // unless the draw was made by `in.text` instead.
    const char* specials[] = {"&",
                              "<",
                              ">",
                              "\"",
                              "'",
                              "\t",
                              "\n",
                              "\r",
                              "]]>",
                              "--",
                              "\xC3\xA4",
                              "\xE2\x82\xAC",
                              "\xF0\x9F\x8E\xA8",
                              "\xC3",
                              "\xED\xA0\x80",
                              "\xEF\xBF\xBE",
                              "\x01",
                              "\x7F"};
    std::string text;
    // Between zero and four pieces are joined, so the empty text is among the results and two
    // specials can stand side by side.
    for (int n = in.in(0, 4); n > 0; --n)
        text += in.boolean() ? std::string(in.pick(specials)) : in.text(6);
    // Going through `c_str()` cuts the text at its first NUL. The setup later hands the texts over
    // as C strings, so without the cut the comparisons after reading back would expect characters
    // that the writer was never given.
    return text.c_str();
}

// The empty text counts as printable. Bytes from 0x80 up are turned down whether `char` is signed
// or not: 0xC3 is -61 in one case and 195 in the other, and both lie outside 0x20 to 0x7E.
bool printable(const std::string& text)
{
    for (const char c : text)
    {
        if (!((c >= 0x20 && c <= 0x7E) || c == '\t' || c == '\n' || c == '\r'))
            return false;
    }
    return true;
}

template <typename T>
bool sameBits(const T a, const T b)
{
    // Comparing bytes tells -0 from 0, which `==` would not. Two NaNs pass whatever their sign and
    // payload, so a NaN has to come back as a NaN but not as the same one.
    return std::memcmp(&a, &b, sizeof(T)) == 0 || (std::isnan(a) && std::isnan(b));
}

// The numbers of an element's text, read as T; fails on anything else in it.
template <typename T>
std::vector<T> numbersOf(const TestUtils::XmlElement& element)
{
    std::vector<T> numbers;
    FuzzInput::check(TestUtils::readNumbers(element.text, numbers),
                     "a number that does not read back", element.text);
    return numbers;
}

// Declared ahead because the two functions refer to each other: `removeFolder` asks for the path,
// and `folder` registers `removeFolder`.
const std::filesystem::path& folder();

// Removes the run's folder when the run ends.
void removeFolder()
{
    // The overload taking an error code reports failure without throwing; an exception leaving a
    // handler registered with `std::atexit` would end the process through `std::terminate`.
    std::error_code ignored;
    std::filesystem::remove_all(folder(), ignored);
}

// A folder for the run's files: in memory where the system has one, as flushing to a disk would
// slow every run down.
const std::filesystem::path& folder()
{
    // The lambda runs on the first call only, so the folder is made once and later inputs in the
    // same process reuse it.
    static const std::filesystem::path path = []
    {
        const std::filesystem::path shm("/dev/shm");
        std::filesystem::path base =
            std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
        // The process id keeps fuzzers running side by side from overwriting and deleting each
        // other's file.
        base /= "VornProjectFileFuzzer-" + std::to_string(::getpid());
        std::filesystem::create_directories(base);
        return base;
    }();
    // Registered once the path is made, so that it runs before the path goes.
    static const int registered = std::atexit(&removeFolder);
    (void)registered;
    return path;
}

// Used before a looked-up element is dereferenced, so that a missing element is reported under its
// own message.
void check(const TestUtils::XmlElement* element, const char* what)
{
    FuzzInput::check(element != nullptr, what);
}

} // namespace

// One input goes through three stages: a project is built from its bytes, written to a file, and
// then judged either as a refusal or by parsing the file and comparing it with the values kept
// here. The project is built afresh on each call; what lasts between calls is the folder and the
// file in it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput::Source in(data, size);
    std::vector<std::string> texts;
    // Records each text in `texts` for the refusal check and returns a copy. A reference into the
    // vector would dangle once a later `push_back` reallocates it.
    auto take = [&]
    {
        texts.push_back(anyText(in));
        return texts.back();
    };
    // Declarators in one declaration are initialised from left to right, so the same input gives
    // the same bytes to the same text on any compiler.
    const std::string searchPath = take(), key = take(), value = take(), assemblyName = take(),
                      instanceName = take(), objectName = take(), slot = take(), material = take();
    double matrixValue;
    const float number = in.anyFloat();
    // Copied straight from the start of the input without advancing `in`, so the double can take
    // any bit pattern and shares its bytes with the draws above. An input of fewer than eight
    // bytes fills it only in part, and the next step replaces it.
    std::memcpy(&matrixValue, data, std::min(size, sizeof matrixValue));
    if (size < sizeof matrixValue)
        matrixValue = double(number);
    const float time = in.anyFloat();

    foundation::auto_release_ptr<renderer::Project> project = renderer::ProjectFactory::create("p");
    project->search_paths().push_back_explicit_path(searchPath.c_str());
    foundation::auto_release_ptr<renderer::Scene> scene = renderer::SceneFactory::create();
    scene->get_parameters().insert(key.c_str(), value.c_str());
    foundation::Matrix4d matrix = foundation::Matrix4d::identity();
    // Element 1 of the matrix is compared with the second of the sixteen numbers read back.
    matrix[1] = matrixValue;
    // Never the identity, which the writer leaves out.
    matrix[3] = 2.0;
    foundation::auto_release_ptr<renderer::Camera> camera =
        renderer::PinholeCameraFactory().create("camera", renderer::ParamArray());
    camera->transform_sequence().set_transform(time, foundation::Transformd(matrix, matrix));
    // Inserting hands ownership to the container and empties the local pointer, so the camera has
    // to be complete by now. The same order holds below for the assembly and the scene.
    scene->cameras().insert(camera);
    const float values[] = {number};
    scene->colors().insert(renderer::ColorEntityFactory::create(
        "colour", renderer::ParamArray(), renderer::ColorValueArray(1, values)));
    foundation::auto_release_ptr<renderer::Assembly> assembly =
        renderer::AssemblyFactory().create(assemblyName.c_str());
    assembly->object_instances().insert(renderer::ObjectInstanceFactory::create(
        instanceName.c_str(), renderer::ParamArray(), objectName.c_str(),
        foundation::Transformd::identity(),
        foundation::StringDictionary().insert(slot.c_str(), material.c_str())));
    scene->assemblies().insert(assembly);
    project->set_scene(scene);

    const std::string path = (folder() / "scene.appleseed").string();
    // The path is the same on each call. A file left by the previous input would otherwise look
    // like one left by a refused write.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    // Created after the project is built, so that the line count below covers what is logged from
    // here on.
    appleseed_test::GlobalLogCapture log;
    const bool written = renderer::ProjectFileWriter::write(project.ref(), path.c_str());
    if (!written)
    {
        const std::vector<std::string> lines = log.texts();
        FuzzInput::check(lines.size() == 1 &&
                             lines[0].rfind("failed to write project file ", 0) == 0,
                         "a refusal without its one error line");
        FuzzInput::check(!std::filesystem::exists(path), "a refused write left a file");
        // Only the texts can excuse a refusal. If all eight are printable, a NaN or infinite time,
        // matrix element or colour does not justify one, and the check fails.
        bool unwritable = false;
        for (const std::string& text : texts)
            unwritable = unwritable || !printable(text);
        FuzzInput::check(unwritable, "a project of printable text refused", lines[0]);
        return 0;
    }

    const TestUtils::XmlDocument document = TestUtils::parseXmlFile(path);
    FuzzInput::check(document.error.empty(), "a file that XML does not read", document.error);
    const TestUtils::XmlElement& root = document.root;
    check(root.child("search_paths"), "no search paths");
    const std::string pathText = root.child("search_paths")->child("search_path")->text;
    // A search rather than an equality, so characters around the path in the element's text are
    // tolerated. An empty search path is found at position 0 and passes.
    FuzzInput::check(pathText.find(searchPath) != std::string::npos, "the search path changed");
    const TestUtils::XmlElement* sceneElement = root.child("scene");
    check(sceneElement, "no scene");
    const TestUtils::XmlElement& parameter = sceneElement->children.at(0);
    // An XML parser turns a raw tab or line break inside an attribute into a space, so equality
    // here also requires that such characters were written as character references.
    FuzzInput::check(parameter.get("name") == key && parameter.get("value") == value,
                     "a parameter changed");
    const TestUtils::XmlElement* transform = sceneElement->child("camera")->child("transform");
    check(transform, "no transform");
    float readTime = 0.0f;
    const std::string& timeText = transform->get("time");
    // `from_chars` ignores the locale and rounds to the nearest float, so nine significant digits
    // are enough to restore any finite time exactly.
    std::from_chars(timeText.data(), timeText.data() + timeText.size(), readTime);
    FuzzInput::check(sameBits(readTime, time), "a time changed", timeText);
    const std::vector<double> read = numbersOf<double>(*transform->child("matrix"));
    // The count is tested first, so `read[1]` is not touched in a shorter list. The matrix is read
    // as doubles and the colour below as floats, the types they were given in, since a narrower
    // type would lose bits.
    FuzzInput::check(read.size() == 16 && sameBits(read[1], matrixValue), "a matrix changed");
    const std::vector<float> colour =
        numbersOf<float>(*sceneElement->child("color")->child("values"));
    // The entity was made with a single value, so a second number in the element is a failure as
    // well.
    FuzzInput::check(colour.size() == 1 && sameBits(colour[0], number), "a colour changed");
    const TestUtils::XmlElement* assemblyElement = sceneElement->child("assembly");
    check(assemblyElement, "no assembly");
    FuzzInput::check(assemblyElement->get("name") == assemblyName, "an assembly name changed");
    const TestUtils::XmlElement* instance = assemblyElement->child("object_instance");
    check(instance, "no object instance");
    const TestUtils::XmlElement* assignment = instance->child("assign_material");
    check(assignment, "no assignment");
    FuzzInput::check(instance->get("name") == instanceName &&
                         instance->get("object") == objectName && assignment->get("slot") == slot &&
                         assignment->get("material") == material,
                     "an object instance changed");
    return 0;
}
