/*
 * Holds the base of the environment shaders and two built-in models: one that names an environment
 * EDF and one that takes a background colour. Each model is an input function and a constant, from
 * which a macro makes the factory class. The two have no input in common, so their macro lines
 * name add_no_common_input_metadata.
 */
#include "renderer/modeling/environmentshader/environmentshader.h"
#include "renderer/modeling/environmentshader/backgroundenvironmentshader.h"
#include "renderer/modeling/environmentshader/edfenvironmentshader.h"
#include "renderer/modeling/environmentshader/ienvironmentshaderfactory.h"

#include "renderer/modeling/entity/builtinmodel.h"

namespace renderer
{

namespace
{

using namespace input_metadata;

void add_edf_inputs(foundation::DictionaryArray& metadata)
{
    // The EDF is named, not held: a frame without an EDF of that name in the scene fails.
    metadata.push_back(entity("environment_edf", "Environment EDF", EnvironmentEDFs, Required));
    // The hard ends keep this value within 0 to 1. The background shader's counterpart has another
    // key, "alpha", and no bounds, so parameters cannot be moved from one model to the other
    // unchanged.
    metadata.push_back(
        numeric("alpha_value", "Alpha Value", Optional, "1.0", hard("0.0"), hard("1.0")));
}

void add_background_inputs(foundation::DictionaryArray& metadata)
{
    // The colour is looked up in screen space, whatever the ray's direction.
    metadata.push_back(
        colormap("color", "Background Color", Colors | TextureInstances, Required, "0.5"));
    metadata.push_back(numeric("alpha", "Alpha", Optional, "1.0"));
}

const BuiltinModel EDFShader = {"edf_environment_shader",
                                "Environment EDF-Based Environment Shader", true, &add_edf_inputs};
const BuiltinModel BackgroundShader = {"background_environment_shader",
                                       "Background Environment Shader", false,
                                       &add_background_inputs};

} // namespace

foundation::UniqueID EnvironmentShader::get_class_uid()
{
    // Set once, on the first call, so the id given to the constructor equals the one that later
    // class checks compare with.
    static const foundation::UniqueID class_uid = foundation::new_guid();
    return class_uid;
}

EnvironmentShader::EnvironmentShader(const char* name, const ParamArray& params)
    : ConnectableEntity(get_class_uid(), params)
{
    set_name(name);
}

EnvironmentShader::~EnvironmentShader() = default;

BUILTIN_MODEL_FACTORY(EDFEnvironmentShaderFactory, EnvironmentShader, EDFShader,
                      add_no_common_input_metadata)
BUILTIN_MODEL_FACTORY(BackgroundEnvironmentShaderFactory, EnvironmentShader, BackgroundShader,
                      add_no_common_input_metadata)

} // namespace renderer
