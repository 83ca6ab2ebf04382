// compiles alone: appleseed's assembly header brings in the base group, the containers, the
// factory's interface and the parameters its default argument makes.
#include "renderer/modeling/scene/assembly.h"

#include <cstddef>

size_t entity_count()
{
    foundation::auto_release_ptr<renderer::Assembly> assembly =
        renderer::AssemblyFactory().create("assembly");
    return assembly->objects().size() + assembly->colors().size() + assembly->assemblies().size();
}
