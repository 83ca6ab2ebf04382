/*
 * Declares the inputs of the two material models and implements the base class that reads entity
 * names back out of the parameters. The getters share one lookup and cache nothing, so each call
 * reflects the parameters as they are at that moment. The keys are plain strings written once in
 * the metadata and again in the getters, and the two must stay the same. Factories are made from
 * one constant per model.
 */
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/material/genericmaterial.h"
#include "renderer/modeling/material/imaterialfactory.h"
#include "renderer/modeling/material/oslmaterial.h"

#include "renderer/modeling/entity/builtinmodel.h"
#include "renderer/utility/paramarray.h"

// The two built-in material models, with appleseed 2.1's inputs (names, kinds, defaults, bounds).

namespace renderer
{

namespace
{

using namespace input_metadata;

// The value of an entity input, or null when it is absent or empty.
const char* entity_name(const ParamArray& params, const char* key)
{
    // Tested first, so that get() is reached only for a key that is present.
    if (!params.strings().exist(key))
        return nullptr;
    const char* name = params.strings().get(key);
    // An empty name counts as no name, which leaves callers a single null test. The characters are
    // not copied: the pointer is the one get() gave, so it should not be kept across a change of
    // the parameters.
    return *name != '\0' ? name : nullptr;
}

// What every material takes: the surface shader (the scene's default one when none is named) and
// the alpha map that cuts it out.
void add_common_inputs(foundation::DictionaryArray& metadata)
{
    metadata.push_back(entity("surface_shader", "Surface Shader", SurfaceShaders, Optional));
    // The null stands where other inputs pass a default text: no default is declared for the alpha
    // map.
    metadata.push_back(
        colormap("alpha_map", "Alpha Map", Colors | TextureInstances, Optional, nullptr));
}

void add_generic_material_inputs(foundation::DictionaryArray& metadata)
{
    metadata.push_back(entity("bsdf", "BSDF", BSDFs, Optional));
    metadata.push_back(entity("bssrdf", "BSSRDF", BSSRDFs, Optional));
    metadata.push_back(entity("edf", "EDF", EDFs, Optional));
    metadata.push_back(entity("volume", "Volume", Volumes, Optional));
    // Called in the middle so that the shared entries come after the scattering, emission and
    // volume models and before the displacement ones.
    add_common_inputs(metadata);
    metadata.push_back(entity("displacement_map", "Displacement Map", TextureInstances, Optional));
    // Required, with "bump" as the default. The two bump inputs that follow are optional.
    metadata.push_back(text("displacement_method", "Displacement Method", Required, "bump"));
    metadata.push_back(
        numeric("bump_amplitude", "Bump Amplitude", Optional, "1.0", soft("-1.0"), soft("1.0")));
    metadata.push_back(
        numeric("bump_offset", "Bump Offset", Optional, "0.5", soft("0.01"), soft("10.0")));
    metadata.push_back(text("normal_map_up", "Normal Map Up Vector", Optional, "z"));
}

// Declares no BSDF, BSSRDF, EDF or volume, so for such a material those getters return null unless
// the parameters hold these keys anyway.
void add_osl_material_inputs(foundation::DictionaryArray& metadata)
{
    // A shader group whose closures make the material, its emission included.
    metadata.push_back(entity("osl_surface", "OSL Surface", ShaderGroups, Optional));
    add_common_inputs(metadata);
}

// The flag is true here and false for the OSL material.
const BuiltinModel GenericMaterial = {"generic_material", "Generic Material", true,
                                      &add_generic_material_inputs};
const BuiltinModel OSLMaterial = {"osl_material", "OSL Material", false, &add_osl_material_inputs};

} // namespace

foundation::UniqueID Material::get_class_uid()
{
    // Made on the first call and kept for the life of the program, so every material gets the same
    // identifier. Initialization of a local static runs once even when threads race to it.
    static const foundation::UniqueID class_uid = foundation::new_guid();
    return class_uid;
}

Material::Material(const char* name, const ParamArray& params)
    : ConnectableEntity(get_class_uid(), params)
{
    // The base constructor receives the class identifier and parameters but not the name, so the
    // name is set here.
    set_name(name);
}

Material::~Material() = default;

// Null means that the parameters name no shader. Like the getters below, it checks neither that
// the entity exists nor its type.
const char* Material::get_surface_shader_name() const
{
    return entity_name(m_params, "surface_shader");
}

const char* Material::get_bsdf_name() const
{
    return entity_name(m_params, "bsdf");
}

const char* Material::get_bssrdf_name() const
{
    return entity_name(m_params, "bssrdf");
}

const char* Material::get_edf_name() const
{
    return entity_name(m_params, "edf");
}

const char* Material::get_volume_name() const
{
    return entity_name(m_params, "volume");
}

// Passes the function for no common inputs because add_common_inputs() is already called from each
// model's own list.
BUILTIN_MODEL_FACTORY(GenericMaterialFactory, Material, GenericMaterial,
                      add_no_common_input_metadata)
BUILTIN_MODEL_FACTORY(OSLMaterialFactory, Material, OSLMaterial, add_no_common_input_metadata)

} // namespace renderer
