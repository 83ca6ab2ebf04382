#ifndef VORNAPPLESEED_EXAMPLES_OUTPUTFOLDER_H
#define VORNAPPLESEED_EXAMPLES_OUTPUTFOLDER_H

// The folder that the example writes converted geometry to (--write DIR), with appleseed's own
// writers: each mesh object as Wavefront OBJ or as appleseed's .binarymesh (--format), the hair as
// a .binarycurve file.
//
// File names. A mesh's name comes from the model file, so it may hold anything; its file name is
// made from it so that it always names a file directly inside the folder, never the same file as
// another mesh's, and always the same for the same model:
// - every byte but ASCII letters, digits, '-', '_' and '.' is written as '%' and two upper-case
//   hexadecimal digits ("a/b" gives "a%2Fb", "Zähne" "Z%C3%A4hne"), and so is a leading '.' (no
//   hidden files: ".." gives "%2E."); an empty name gives "unnamed";
// - a name longer than 200 bytes so written is cut to the 200 (never inside a "%XX");
// - the second, third, ... mesh whose name so far equals an earlier one's, letters compared
//   without regard to case (so that files stay apart where the file system ignores it), gets "~2",
//   "~3", ... appended ('~' appears nowhere else, being written "%7E");
// - then the format's extension, ".obj" or ".binarymesh".
// The file names its object after the mesh, each line break (CR or LF) replaced by a space; an
// empty name gives the file's name without its extension. The hair's file is "hair.binarycurve".
//
// Errors: Vorn::Exception, one line each.
// - "Cannot write to \"<folder>\": it is not a folder." (something else has that path)
// - "Cannot create folder \"<folder>\": <the system's reason>"
// - "Cannot write to folder \"<folder>\": <the system's reason>" (no file can be created there)
// - the writer's own message, for a file that cannot be written ("failed to write mesh file
//   <path>: <reason>.", "failed to write curve file <path>: <reason>.")

#include <cstdint>
#include <string>
#include <vector>

namespace renderer
{
class CurveObject;
class MeshObject;
class Project;
} // namespace renderer

namespace OutputFolder
{

// Creates `folder`, with any parents missing, when it does not exist, and checks that a file can
// be created in it (a temporary one, removed at once): an existing folder may still refuse files,
// even to root. Throws as listed above.
void prepare(const std::string& folder);

// The file name of each mesh named `meshNames`, in order, by the rules above, with `extension`
// (".obj" or ".binarymesh") at the end.
std::vector<std::string> meshFileNames(const std::vector<std::string>& meshNames,
                                       const std::string& extension);

// The name the file gives the object of mesh `meshName` written to `fileName`.
std::string objectName(const std::string& meshName, const std::string& fileName);

// Write `mesh` (as `objectName`, in the format of the path's extension) or `curves` to `path`,
// replacing any file there, and return the size of the file written. A write that fails leaves
// what was under `path` as it was (nothing, for a new file) and throws the writer's message.
std::uintmax_t writeMesh(const renderer::MeshObject& mesh, const std::string& objectName,
                         const std::string& path);
std::uintmax_t writeCurves(const renderer::CurveObject& curves, const std::string& path);

// The same for a project, through appleseed's project file writer, which also writes the geometry
// files of its objects that name none: the project file's size. Throws the writer's message
// ("failed to write project file <path>: <reason>.").
std::uintmax_t writeProject(const renderer::Project& project, const std::string& path);

} // namespace OutputFolder

#endif // VORNAPPLESEED_EXAMPLES_OUTPUTFOLDER_H
