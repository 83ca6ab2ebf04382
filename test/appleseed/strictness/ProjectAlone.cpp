// compiles alone: appleseed's project header brings in the configuration container and the
// auto-release pointer its factory returns.
#include "renderer/modeling/project/project.h"

#include <cstddef>

size_t configuration_count()
{
    foundation::auto_release_ptr<renderer::Project> project =
        renderer::ProjectFactory::create("project");
    project->add_default_configurations();
    return project->configurations().size() + project->get_format_revision();
}
