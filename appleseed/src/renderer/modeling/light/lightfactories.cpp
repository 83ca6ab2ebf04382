/*
 * Describes the inputs of the built-in lights as metadata and ties them to factories. For each
 * model one function appends its entries, in order, to an array the caller passes in, drawing on
 * small helpers for entries that several lights have in common. A constant then joins that
 * function to the model's identifier and label, and the macro lines at the end make a factory from
 * each constant. The functions keep no state, so they can be called repeatedly with different
 * arrays.
 */
#include "renderer/modeling/light/directionallight.h"
#include "renderer/modeling/light/maxomnilight.h"
#include "renderer/modeling/light/maxspotlight.h"
#include "renderer/modeling/light/pointlight.h"
#include "renderer/modeling/light/spotlight.h"
#include "renderer/modeling/light/sunlight.h"

#include "renderer/modeling/entity/builtinmodel.h"

// The six built-in light models, with appleseed 2.1's inputs (names, kinds, defaults, bounds).

namespace renderer
{

namespace
{

using namespace input_metadata;

// Exposure in f-stops, shared by the lights that have it.
foundation::Dictionary exposure()
{
    // One stop doubles the light, so the default of 0.0 is a factor of 1 and the soft range runs
    // from 1/256 to 256.
    return numeric("exposure", "Exposure", Optional, "0.0", soft("-8.0"), soft("8.0"));
}

// The caller chooses the key and label, so intensity, irradiance and radiance multipliers get the
// same default and bounds.
foundation::Dictionary multiplier(const char* name, const char* label)
{
    // The floor is hard, as a negative factor has no place here, while the ceiling of 10 is soft.
    return numeric(name, label, Optional, "1.0", hard("0.0"), soft("10.0"));
}

// The cone of the spot lights, in degrees, and the tilt of a textured gobo.
void add_cone_inputs(foundation::DictionaryArray& metadata)
{
    // Required and default go together: the input must have a value, and 20 degrees is the one
    // proposed.
    metadata.push_back(
        numeric("inner_angle", "Inner Angle", Required, "20.0", soft("-180.0"), soft("180.0")));
    // Declared without bounds, unlike the inner angle. The default is 10 degrees wider than the
    // inner one.
    metadata.push_back(numeric("outer_angle", "Outer Angle", Required, "30.0"));
    metadata.push_back(
        numeric("tilt_angle", "Tilt Angle", Optional, "0.0", soft("-360.0"), soft("360.0")));
}

// The distance decay of the 3ds Max lights.
void add_decay_inputs(foundation::DictionaryArray& metadata)
{
    // With the defaults the decay begins at distance 0 and follows the inverse square, exponent 2.
    metadata.push_back(
        numeric("decay_start", "Decay Start", Optional, "0.0", hard("0.0"), soft("10.0")));
    metadata.push_back(
        numeric("decay_exponent", "Decay Exponent", Optional, "2.0", hard("0.0"), soft("4.0")));
}

// A gobo may texture a spot light's intensity and its multiplier.
void add_gobo_intensity_inputs(foundation::DictionaryArray& metadata)
{
    // The two flags are combined, so either a color or a texture instance is accepted.
    metadata.push_back(
        colormap("intensity", "Intensity", Colors | TextureInstances, Required, "1.0"));
    // Takes a texture instance but no color entity. This is why multiplier(), which declares a
    // plain number, isn't used for the spot lights.
    metadata.push_back(colormap("intensity_multiplier", "Intensity Multiplier", TextureInstances,
                                Optional, "1.0"));
}

// The intensity takes colors alone, since a gobo belongs to the spot lights.
void add_point_light_inputs(foundation::DictionaryArray& metadata)
{
    metadata.push_back(colormap("intensity", "Intensity", Colors, Required, "1.0"));
    metadata.push_back(multiplier("intensity_multiplier", "Intensity Multiplier"));
    metadata.push_back(exposure());
}

void add_spot_light_inputs(foundation::DictionaryArray& metadata)
{
    add_gobo_intensity_inputs(metadata);
    metadata.push_back(exposure());
    // Folded into "exposure" by later project format revisions.
    metadata.push_back(numeric("exposure_multiplier", "Exposure Multiplier", Optional, "1.0"));
    // The cone comes last here, but before the decay in the 3ds Max spot light. Entries keep the
    // order of these calls.
    add_cone_inputs(metadata);
}

void add_directional_light_inputs(foundation::DictionaryArray& metadata)
{
    // This light is given by irradiance rather than intensity, so both keys differ from those of
    // the point light.
    metadata.push_back(colormap("irradiance", "Irradiance", Colors, Required, "1.0"));
    metadata.push_back(multiplier("irradiance_multiplier", "Irradiance Multiplier"));
    metadata.push_back(exposure());
}

void add_sun_light_inputs(foundation::DictionaryArray& metadata)
{
    // Bound to a sky, the sun takes its direction and turbidity from it.
    metadata.push_back(entity("environment_edf", "Bind To", EnvironmentEDFs, Optional));
    // Both ends are hard here, unlike the size and distance below, whose upper ends are soft.
    metadata.push_back(
        numeric("turbidity", "Turbidity", Required, "2.0", hard("0.0"), hard("8.0")));
    metadata.push_back(multiplier("radiance_multiplier", "Radiance Multiplier"));
    metadata.push_back(
        numeric("size_multiplier", "Size Multiplier", Optional, "1.0", hard("0.0"), soft("100.0")));
    // In millions of kilometres.
    metadata.push_back(
        numeric("distance", "Distance", Optional, "149.6", hard("0.0"), soft("500.0")));
}

void add_max_omni_light_inputs(foundation::DictionaryArray& metadata)
{
    metadata.push_back(colormap("intensity", "Intensity", Colors, Required, "1.0"));
    // Built with numeric() directly, so it has no bounds, whereas multiplier() would add a hard
    // floor of 0.
    metadata.push_back(numeric("intensity_multiplier", "Intensity Multiplier", Optional, "1.0"));
    add_decay_inputs(metadata);
}

// Made wholly of shared helpers: a change to any of them also reaches the spot light or the omni
// light.
void add_max_spot_light_inputs(foundation::DictionaryArray& metadata)
{
    add_gobo_intensity_inputs(metadata);
    add_cone_inputs(metadata);
    add_decay_inputs(metadata);
}

// The flag is true for this model and false for the other five. The last member is a function
// address, so the metadata is built when that function is called, not at start-up.
const BuiltinModel PointLight = {"point_light", "Point Light", true, &add_point_light_inputs};
const BuiltinModel SpotLight = {"spot_light", "Spot Light", false, &add_spot_light_inputs};
const BuiltinModel DirectionalLight = {"directional_light", "Directional Light", false,
                                       &add_directional_light_inputs};
const BuiltinModel SunLight = {"sun_light", "Sun Light", false, &add_sun_light_inputs};
const BuiltinModel MaxOmniLight = {"max_omni_light", "3ds Max Omni Light", false,
                                   &add_max_omni_light_inputs};
const BuiltinModel MaxSpotLight = {"max_spot_light", "3ds Max Spot Light", false,
                                   &add_max_spot_light_inputs};

} // namespace

// The factories lie outside the unnamed namespace, while the constants they name stay private to
// it. The last argument is the same for each light: the function for inputs common to them.
BUILTIN_MODEL_FACTORY(PointLightFactory, Light, PointLight, add_common_input_metadata)
BUILTIN_MODEL_FACTORY(SpotLightFactory, Light, SpotLight, add_common_input_metadata)
BUILTIN_MODEL_FACTORY(DirectionalLightFactory, Light, DirectionalLight, add_common_input_metadata)
BUILTIN_MODEL_FACTORY(SunLightFactory, Light, SunLight, add_common_input_metadata)
BUILTIN_MODEL_FACTORY(MaxOmniLightFactory, Light, MaxOmniLight, add_common_input_metadata)
BUILTIN_MODEL_FACTORY(MaxSpotLightFactory, Light, MaxSpotLight, add_common_input_metadata)

} // namespace renderer
