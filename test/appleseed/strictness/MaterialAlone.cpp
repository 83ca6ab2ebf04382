// compiles alone: appleseed's OSL material header brings in the material and the auto-release
// pointer its factory returns.
#include "renderer/modeling/material/oslmaterial.h"

foundation::auto_release_ptr<renderer::Material> material_of(const char* group)
{
    return renderer::OSLMaterialFactory().create(
        "material", renderer::ParamArray().insert("osl_surface", group));
}
