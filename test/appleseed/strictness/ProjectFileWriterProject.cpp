// needs renderer/modeling/project/project.h: the writer's header only declares the project.
#include "renderer/modeling/project/projectfilewriter.h"

bool write_current_revision(const renderer::Project& project, const char* path)
{
    return project.get_format_revision() == 31 && renderer::ProjectFileWriter::write(project, path);
}
