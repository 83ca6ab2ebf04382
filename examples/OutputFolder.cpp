/*
 * Turns mesh names into file and object names, and writes appleseed objects to disk, reporting
 * failure as Vorn::Exception. Naming takes two steps: each name is escaped and cut on its own,
 * then repeats within the list are numbered, so a result depends on the names before it. The
 * writers return only a bool and leave the reason to the global logger, so all writes go through
 * one helper that listens to that logger meanwhile. No function here calls prepare(), so a caller
 * that needs the folder created does that before writing.
 */
#include "OutputFolder.h"

#include "Vorn/Exception.h"

#include "renderer/api/log.h"
#include "renderer/api/object.h"
#include "renderer/api/project.h"

#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>

namespace
{

// In bytes, before any "~2" and extension: 200 plus ".binarymesh" is 211, which leaves room for
// the number within the usual 255-byte limit.
constexpr size_t kMaxStem = 200;

// ASCII letters and digits, '-', '_' and '.', whatever the locale.
bool keptAsItIs(const unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
}

// The mesh name written as the rules of OutputFolder.h say, before duplicates are told apart.
std::string stemOf(const std::string& name)
{
    if (name.empty())
    {
        return "unnamed";
    }
    static const char kHex[] = "0123456789ABCDEF";
    std::string stem;
    for (size_t i = 0; i < name.size(); ++i)
    {
        // Unsigned, so that bytes from 0x80 up give a table index of 0 to 15 below, not a negative
        // one.
        const auto c = static_cast<unsigned char>(name[i]);
        const bool escaped = !keptAsItIs(c) || (i == 0 && c == '.');
        const size_t width = escaped ? 3 : 1;
        // The whole unit must fit, so an escape is never split: after 199 bytes a '/' would make
        // 202 and ends the stem at 199, after 197 it just fits.
        if (stem.size() + width > kMaxStem)
        {
            break;
        }
        if (escaped)
        {
            stem += '%';
            stem += kHex[c >> 4];
            stem += kHex[c & 0xF];
        }
        else
        {
            stem += char(c);
        }
    }
    return stem;
}

// Keeps the messages that appleseed's global logger sends while it lives.
class LogCapture : public foundation::ILogTarget
{
public:
    // The logger is given this object's address, hence the removal in the destructor and no
    // copies, which would never have been registered.
    LogCapture() { renderer::global_logger().add_target(this); }
    ~LogCapture() override { renderer::global_logger().remove_target(this); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Nothing to free: the capture is a local variable of writeFile().
    void release() override {}

    void write(const foundation::LogMessage::Category category, const char*, const size_t,
               const char*, const char* message) override
    {
        if (category == foundation::LogMessage::Error && message)
        {
            m_error = message;
        }
    }

    // The last error received; empty when none came.
    const std::string& error() const { return m_error; }

private:
    std::string m_error;
};

// Runs `write`, which writes `path` and returns whether it did, and returns the file's size.
template <typename Write>
std::uintmax_t writeFile(const std::string& path, Write write)
{
    // Must be listening before write() runs, since the reason is logged during that call.
    LogCapture capture;
    if (!write())
    {
        throw Vorn::Exception(capture.error().empty() ? "Cannot write \"" + path + "\"."
                                                      : capture.error());
    }
    // The error_code overload keeps a failure here from escaping as a std::filesystem exception.
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
    {
        throw Vorn::Exception("Cannot write \"" + path + "\": " + error.message());
    }
    return size;
}

} // namespace

void OutputFolder::prepare(const std::string& folder)
{
    const std::filesystem::path path(folder);
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_directory(status))
    {
        throw Vorn::Exception("Cannot write to \"" + folder + "\": it is not a folder.");
    }
    if (!std::filesystem::exists(status))
    {
        std::filesystem::create_directories(path, error);
        if (error)
        {
            throw Vorn::Exception("Cannot create folder \"" + folder + "\": " + error.message());
        }
    }

    // A new file of a name that no output file has (none begins with '.').
    std::string probe = (path / ".vornappleseed-example-XXXXXX").string();
    // mkstemp() replaces the X's in `probe` itself and only ever creates a new file, so no
    // existing file is touched and the removal below uses the final name.
    const int file = ::mkstemp(probe.data());
    if (file == -1)
    {
        throw Vorn::Exception("Cannot write to folder \"" + folder + "\": " + std::strerror(errno));
    }
    ::close(file);
    std::remove(probe.c_str());
}

std::vector<std::string> OutputFolder::meshFileNames(const std::vector<std::string>& meshNames,
                                                     const std::string& extension)
{
    // How often each stem has come up so far, keyed in lower case; the file name keeps its own
    // case. "Mesh", "mesh" give "Mesh.obj", "mesh~2.obj".
    std::map<std::string, int> uses;
    std::vector<std::string> fileNames;
    for (const std::string& name : meshNames)
    {
        std::string stem = stemOf(name);
        std::string key = stem;
        for (char& c : key)
        {
            c = char(std::tolower(static_cast<unsigned char>(c)));
        }
        const int use = ++uses[key];
        if (use > 1)
        {
            stem += "~" + std::to_string(use);
        }
        fileNames.push_back(stem + extension);
    }
    return fileNames;
}

std::string OutputFolder::objectName(const std::string& meshName, const std::string& fileName)
{
    if (meshName.empty())
    {
        return std::filesystem::path(fileName).stem().string();
    }
    std::string name = meshName;
    for (char& c : name)
    {
        // One space per character, so CR LF becomes two spaces.
        c = c == '\n' || c == '\r' ? ' ' : c;
    }
    return name;
}

std::uintmax_t OutputFolder::writeMesh(const renderer::MeshObject& mesh,
                                       const std::string& objectName, const std::string& path)
{
    return writeFile(
        path,
        [&] { return renderer::MeshObjectWriter::write(mesh, objectName.c_str(), path.c_str()); });
}

std::uintmax_t OutputFolder::writeCurves(const renderer::CurveObject& curves,
                                         const std::string& path)
{
    return writeFile(path,
                     [&] { return renderer::CurveObjectWriter::write(curves, path.c_str()); });
}

std::uintmax_t OutputFolder::writeProject(const renderer::Project& project, const std::string& path)
{
    return writeFile(path,
                     [&] { return renderer::ProjectFileWriter::write(project, path.c_str()); });
}
