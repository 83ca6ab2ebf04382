/*
 * Declares the built-in environment EDF models as data. For each one, a function appends its
 * inputs to a metadata array, a BuiltinModel constant ties that function to the model's name and
 * label, and a macro line makes a factory class from the constant. The two sky models share one
 * input function, with a flag for their single difference. Within each function, the inputs are
 * listed in the order of the push_back calls.
 */
#include "renderer/modeling/environmentedf/constantenvironmentedf.h"
#include "renderer/modeling/environmentedf/constanthemisphereenvironmentedf.h"
#include "renderer/modeling/environmentedf/gradientenvironmentedf.h"
#include "renderer/modeling/environmentedf/hosekenvironmentedf.h"
#include "renderer/modeling/environmentedf/latlongmapenvironmentedf.h"
#include "renderer/modeling/environmentedf/mirrorballmapenvironmentedf.h"
#include "renderer/modeling/environmentedf/oslenvironmentedf.h"
#include "renderer/modeling/environmentedf/preethamenvironmentedf.h"

#include "renderer/modeling/entity/builtinmodel.h"

// The eight built-in environment EDF models, with appleseed 2.1's inputs (names, kinds, defaults,
// bounds).

namespace renderer
{

namespace
{

using namespace input_metadata;

// The map EDFs' exposure multiplier, folded into "exposure" by later project format revisions.
foundation::Dictionary exposure_multiplier(const Bound min, const Bound max)
{
    // The bounds are parameters because the two map models differ: the latitude-longitude map
    // suggests -64 to 64, the mirror ball map gives none.
    return numeric("exposure_multiplier", "Exposure Multiplier", Optional, "1.0", min, max);
}

// The physical skies: the sun's position in degrees, the air's turbidity (which may be
// textured) and how the sky's radiance is graded. Only Hosek's model knows the ground albedo.
void add_sky_inputs(foundation::DictionaryArray& metadata, const bool ground_albedo)
{
    // Both ends are hard, so 0 to 90 is the model's limit. The ends of sun_phi are only
    // suggestions: it is an angle that wraps round, and 370 degrees points the same way as 10.
    metadata.push_back(
        numeric("sun_theta", "Sun Theta Angle", Required, "45.0", hard("0.0"), hard("90.0")));
    metadata.push_back(
        numeric("sun_phi", "Sun Phi Angle", Required, "0.0", soft("-360.0"), soft("360.0")));
    metadata.push_back(colormap("turbidity", "Turbidity", TextureInstances, Required, "1.0"));
    metadata.push_back(numeric("turbidity_multiplier", "Turbidity Multiplier", Optional, "2.0",
                               hard("0.0"), hard("8.0")));
    // Added between the turbidity and luminance inputs, so the other inputs keep the same order
    // for both skies.
    if (ground_albedo)
        metadata.push_back(numeric("ground_albedo", "Ground Albedo", Optional, "0.3"));
    // The lower end is hard and the upper one soft: 12 is beyond the suggested range but within
    // the model's limits, while -1 is outside them.
    metadata.push_back(numeric("luminance_multiplier", "Luminance Multiplier", Optional, "1.0",
                               hard("0.0"), soft("10.0")));
    metadata.push_back(
        numeric("luminance_gamma", "Luminance Gamma", Optional, "1.0", hard("0.0"), soft("3.0")));
    metadata.push_back(numeric("saturation_multiplier", "Saturation Multiplier", Optional, "1.0",
                               hard("0.0"), soft("10.0")));
    // Declared as text, so it carries no "min" or "max", although its default reads as a number.
    metadata.push_back(text("horizon_shift", "Horizon Shift", Optional, "0.0"));
}

void add_constant_inputs(foundation::DictionaryArray& metadata)
{
    // The type is "colormap" but the mask is Colors alone, so "entity_types" lists colours and no
    // texture instances.
    metadata.push_back(colormap("radiance", "Radiance", Colors, Required, "1.0"));
}

// Both inputs are required and have no "default" entry, so code that fills in a new EDF from this
// metadata must find a value for each by other means.
void add_constant_hemisphere_inputs(foundation::DictionaryArray& metadata)
{
    // No default is known for either half.
    metadata.push_back(
        colormap("upper_hemi_radiance", "Upper Hemisphere Radiance", Colors, Required, nullptr));
    metadata.push_back(
        colormap("lower_hemi_radiance", "Lower Hemisphere Radiance", Colors, Required, nullptr));
}

// color() fixes the mask to Colors, so neither end of the gradient can name a texture instance.
void add_gradient_inputs(foundation::DictionaryArray& metadata)
{
    // From the horizon to the zenith, along the environment's local +Y.
    metadata.push_back(color("horizon_radiance", "Horizon Radiance", Required, "0.3"));
    metadata.push_back(color("zenith_radiance", "Zenith Radiance", Required, "0.7"));
}

void add_hosek_inputs(foundation::DictionaryArray& metadata)
{
    add_sky_inputs(metadata, true);
}

void add_latlong_map_inputs(foundation::DictionaryArray& metadata)
{
    // Every map input takes a texture instance: the map is an image.
    metadata.push_back(colormap("radiance", "Radiance", TextureInstances, Required, "1.0"));
    metadata.push_back(
        colormap("radiance_multiplier", "Radiance Multiplier", TextureInstances, Optional, "1.0"));
    metadata.push_back(colormap("exposure", "Exposure", TextureInstances, Optional, "0.0"));
    metadata.push_back(exposure_multiplier(soft("-64.0"), soft("64.0")));
    metadata.push_back(numeric("horizontal_shift", "Horizontal Shift", Optional, "0.0",
                               soft("-360.0"), soft("360.0")));
    metadata.push_back(numeric("vertical_shift", "Vertical Shift", Optional, "0.0", soft("-360.0"),
                               soft("360.0")));
}

void add_mirrorball_map_inputs(foundation::DictionaryArray& metadata)
{
    // Unlike the latitude-longitude map, this one also takes a colour for its radiance: the mask
    // is 1 | 2 = 3, which gives two entries in "entity_types".
    metadata.push_back(
        colormap("radiance", "Radiance", Colors | TextureInstances, Required, "1.0"));
    metadata.push_back(
        colormap("radiance_multiplier", "Radiance Multiplier", TextureInstances, Optional, "1.0"));
    // A plain number here, so it cannot name a texture instance as the latitude-longitude map's
    // exposure can, and its suggested range is -8 to 8.
    metadata.push_back(numeric("exposure", "Exposure", Optional, "0.0", soft("-8.0"), soft("8.0")));
    // With both bounds unbounded, the entry has neither a "min" nor a "max" key.
    metadata.push_back(exposure_multiplier(unbounded(), unbounded()));
}

void add_osl_inputs(foundation::DictionaryArray& metadata)
{
    // Optional, and entity() passes no default, so the metadata offers no shader group to use when
    // the input is not set.
    metadata.push_back(entity("osl_background", "OSL Background", ShaderGroups, Optional));
}

void add_preetham_inputs(foundation::DictionaryArray& metadata)
{
    add_sky_inputs(metadata, false);
}

// Each constant stores a pointer to its input function. A new model therefore needs a function
// above, a constant here and a macro line below.
const BuiltinModel Constant = {"constant_environment_edf", "Uniform Environment EDF", false,
                               &add_constant_inputs};
const BuiltinModel ConstantHemisphere = {"constant_hemisphere_environment_edf",
                                         "Per-Hemisphere Uniform Environment EDF", false,
                                         &add_constant_hemisphere_inputs};
const BuiltinModel Gradient = {"gradient_environment_edf", "Gradient Environment EDF", false,
                               &add_gradient_inputs};
const BuiltinModel Hosek = {"hosek_environment_edf", "Hosek-Wilkie Environment EDF", false,
                            &add_hosek_inputs};
const BuiltinModel LatLongMap = {"latlong_map_environment_edf",
                                 "Latitude-Longitude Map Environment EDF", false,
                                 &add_latlong_map_inputs};
const BuiltinModel MirrorBallMap = {"mirrorball_map_environment_edf",
                                    "Mirror Ball Map Environment EDF", false,
                                    &add_mirrorball_map_inputs};
const BuiltinModel OSL = {"osl_environment_edf", "OSL Environment EDF", false, &add_osl_inputs};
const BuiltinModel Preetham = {"preetham_environment_edf", "Preetham Environment EDF", false,
                               &add_preetham_inputs};

} // namespace

// Every factory names add_common_input_metadata, so "cast_shadows" is described once, in the base
// factory, and must not be repeated in the lists above.
BUILTIN_MODEL_FACTORY(ConstantEnvironmentEDFFactory, EnvironmentEDF, Constant,
                      add_common_input_metadata)
BUILTIN_MODEL_FACTORY(ConstantHemisphereEnvironmentEDFFactory, EnvironmentEDF, ConstantHemisphere,
                      add_common_input_metadata)
BUILTIN_MODEL_FACTORY(GradientEnvironmentEDFFactory, EnvironmentEDF, Gradient,
                      add_common_input_metadata)
BUILTIN_MODEL_FACTORY(HosekEnvironmentEDFFactory, EnvironmentEDF, Hosek, add_common_input_metadata)
BUILTIN_MODEL_FACTORY(LatLongMapEnvironmentEDFFactory, EnvironmentEDF, LatLongMap,
                      add_common_input_metadata)
BUILTIN_MODEL_FACTORY(MirrorBallMapEnvironmentEDFFactory, EnvironmentEDF, MirrorBallMap,
                      add_common_input_metadata)
BUILTIN_MODEL_FACTORY(OSLEnvironmentEDFFactory, EnvironmentEDF, OSL, add_common_input_metadata)
BUILTIN_MODEL_FACTORY(PreethamEnvironmentEDFFactory, EnvironmentEDF, Preetham,
                      add_common_input_metadata)

} // namespace renderer
