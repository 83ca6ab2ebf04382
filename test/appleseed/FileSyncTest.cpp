// The writers' way to the disk, seen from the calls they make: this program defines fsync and
// rename itself, ahead of the C library's (which it calls on), so that it sees every call of the
// layer's writers and what each touched. A write reported done must survive a crash right after:
// its file is complete on the disk (flushed, then synced) before it takes its name, and the
// folder holding the name is synced after the rename.

#include "renderer/api/object.h"
#include "renderer/api/utility.h"

#include "CaseName.h"
#include "CurveFileReader.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace
{

struct Call
{
    std::string what;
    std::string path;
    // fsync: the file's size then; rename: the target.
    long long size = -1;
    std::string target;
};

std::mutex g_mutex;
bool g_recording = false;
std::vector<Call> g_calls;

void record(Call call)
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    if (g_recording)
        g_calls.push_back(std::move(call));
}

std::string pathOf(const int descriptor)
{
    char path[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
    const ssize_t length = ::readlink(link.c_str(), path, sizeof path - 1);
    return length < 0 ? std::string() : std::string(path, size_t(length));
}

template <typename Function>
Function next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// Records the calls made while it lives.
class Recording
{
public:
    Recording()
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        g_calls.clear();
        g_recording = true;
    }
    ~Recording()
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        g_recording = false;
    }
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    std::vector<Call> calls() const
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        return g_calls;
    }
};

} // namespace

extern "C" int fsync(int descriptor)
{
    struct stat status = {};
    Call call{"fsync", pathOf(descriptor), -1, std::string()};
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode))
        call.size = static_cast<long long>(status.st_size);
    record(call);
    static const auto real = next<int (*)(int)>("fsync");
    return real(descriptor);
}

extern "C" int rename(const char* from, const char* to) noexcept
{
    record(Call{"rename", from, -1, to});
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    return real(from, to);
}

namespace
{

using TestUtils::operator<<;

// Small objects of each writer, written to `path`: true when the writer says it wrote them.
foundation::auto_release_ptr<renderer::CurveObject> makeCurves()
{
    foundation::auto_release_ptr<renderer::CurveObject> curves(static_cast<renderer::CurveObject*>(
        renderer::CurveObjectFactory().create("curves", renderer::ParamArray()).release()));
    curves->push_basis(foundation::CurveBasis::Linear);
    const renderer::GVector3 ends[2] = {renderer::GVector3(0.0f), renderer::GVector3(1.0f)};
    curves->push_curve1(renderer::Curve1Type(ends, 0.1f, 1.0f, foundation::Color3f(1.0f)));
    return curves;
}

bool writeCurves(const char* path)
{
    return renderer::CurveObjectWriter::write(makeCurves().ref(), path);
}

// The file, read as appleseed reads it, holds the object's segments.
void expectCurves(const std::string& path)
{
    const TestUtils::ReadSegments read = TestUtils::readSegments(path);
    TestUtils::expectSameStrands(read.segments, TestUtils::storedSegments(makeCurves().ref()));
}

bool writeMesh(const char* path)
{
    foundation::auto_release_ptr<renderer::MeshObject> mesh(static_cast<renderer::MeshObject*>(
        renderer::MeshObjectFactory().create("mesh", renderer::ParamArray()).release()));
    for (int i = 0; i < 3; ++i)
        mesh->push_vertex(renderer::GVector3(float(i), float(i * i), 0.0f));
    mesh->push_triangle(renderer::Triangle(0, 1, 2));
    return renderer::MeshObjectWriter::write(mesh.ref(), "part", path);
}

struct WriterCase
{
    const char* name;
    const char* file;
    bool (*write)(const char* path);
    // Checks what was written, when not null.
    void (*expect)(const std::string& path);
};

class WriterSync : public testing::TestWithParam<WriterCase>
{
};

const WriterCase WriterCases[] = {
    {"Curves", "hair.binarycurve", writeCurves, expectCurves},
    {"Obj", "mesh.obj", writeMesh, nullptr},
    {"BinaryMesh", "mesh.binarymesh", writeMesh, nullptr},
};

} // namespace

TEST_P(WriterSync, SyncsTheWholeFileBeforeItsNameAndTheFolderAfter)
{
    const TestUtils::TestFolder folder;
    const std::string path = folder.file(GetParam().file);
    std::vector<Call> calls;
    {
        const Recording recording;
        ASSERT_TRUE(GetParam().write(path.c_str()));
        calls = recording.calls();
    }
    const std::filesystem::path place = std::filesystem::canonical(folder.path());
    ASSERT_EQ(calls.size(), 3u);

    // A new file beside the target, synced with all its bytes,
    EXPECT_EQ(calls[0].what, "fsync");
    EXPECT_EQ(std::filesystem::path(calls[0].path).parent_path(), place);
    EXPECT_NE(std::filesystem::path(calls[0].path).filename(), GetParam().file);
    EXPECT_EQ(calls[0].size, static_cast<long long>(std::filesystem::file_size(path)));
    // then given the target's name,
    EXPECT_EQ(calls[1].what, "rename");
    EXPECT_EQ(place / std::filesystem::path(calls[1].path).filename(), calls[0].path);
    EXPECT_EQ(calls[1].target, path);
    // then the folder synced.
    EXPECT_EQ(calls[2].what, "fsync");
    EXPECT_EQ(calls[2].path, place.string());
    EXPECT_EQ(folder.entries(), std::vector<std::string>{GetParam().file});
    if (GetParam().expect)
        GetParam().expect(path);
}

INSTANTIATE_TEST_SUITE_P(Cases, WriterSync, testing::ValuesIn(WriterCases), TestUtils::CaseName());

// A write refused before any file is made syncs and renames nothing.
TEST(WriterSyncTest, RefusedWritesTouchNoFile)
{
    const TestUtils::TestFolder folder;
    const Recording recording;
    EXPECT_FALSE(writeMesh(folder.file("mesh.stl").c_str()));
    EXPECT_FALSE(writeCurves(nullptr));
    EXPECT_TRUE(recording.calls().empty());
}
