#ifndef VORNAPPLESEED_TEST_MODEL_INPUT_CASES_H
#define VORNAPPLESEED_TEST_MODEL_INPUT_CASES_H

// The inputs of every appleseed 2.1 light, environment EDF, environment shader and environment
// model, one row each, as appleseed's own descriptions of those models give them (what its
// factories' input metadata say: the facts collected about appleseed 2.1, format revision 31).
// The bundled layer's tests check its factories' metadata against this table; the library's
// tests convert every light and environment EDF input of it. It needs nothing but the standard
// library, so that both can share it.
//
// Bounds are written "<value>" where appleseed's facts give the value only, "<value> hard" or
// "<value> soft" where they say which, and null where the input has none.

#include <ostream>
#include <string>
#include <vector>

namespace ModelInputCases
{

enum class Family
{
    Light,
    EnvironmentEDF,
    EnvironmentShader,
    Environment
};

struct ModelInput
{
    // The row's name in a table of cases: "<model>_<input>".
    std::string name;
    Family family;
    const char* model;
    const char* input;
    // "colormap", "color", "numeric", "boolean", "entity" or "text".
    const char* type;
    // The kinds of entity it may name, blank-separated in this order: "color", "texture_instance",
    // "environment_edf", "environment_shader", "shader_group"; "" for none.
    const char* entityTypes;
    // "required" or "optional".
    const char* use;
    // Null where the model has no default.
    const char* defaultValue;
    const char* min;
    const char* max;
};

inline std::ostream& operator<<(std::ostream& stream, const ModelInput& c)
{
    return stream << c.name;
}

struct Row
{
    const char* input;
    const char* type;
    const char* entityTypes;
    const char* use;
    const char* defaultValue;
    const char* min = nullptr;
    const char* max = nullptr;
};

inline void add(std::vector<ModelInput>& table, Family family, const char* model,
                const std::vector<Row>& rows)
{
    for (const Row& row : rows)
    {
        table.push_back({std::string(model) + "_" + row.input, family, model, row.input, row.type,
                         row.entityTypes, row.use, row.defaultValue, row.min, row.max});
    }
}

// Every light shares these.
inline std::vector<Row> withLightInputs(std::vector<Row> rows)
{
    rows.push_back({"cast_indirect_light", "boolean", "", "optional", "true"});
    rows.push_back(
        {"importance_multiplier", "numeric", "", "optional", "1.0", "0 hard", "10 soft"});
    rows.push_back({"cast_shadows", "boolean", "", "optional", "true"});
    return rows;
}

// Every environment EDF shares this.
inline std::vector<Row> withEnvironmentEDFInputs(std::vector<Row> rows)
{
    rows.push_back({"cast_shadows", "boolean", "", "optional", "true"});
    return rows;
}

// The physical skies' inputs; Hosek's model adds the ground albedo.
inline std::vector<Row> skyInputs(bool groundAlbedo)
{
    std::vector<Row> rows = {
        {"sun_theta", "numeric", "", "required", "45.0", "0 hard", "90 hard"},
        {"sun_phi", "numeric", "", "required", "0.0", "-360", "360"},
        {"turbidity", "colormap", "texture_instance", "required", "1.0"},
        {"turbidity_multiplier", "numeric", "", "optional", "2.0", "0 hard", "8 hard"},
    };
    if (groundAlbedo)
        rows.push_back({"ground_albedo", "numeric", "", "optional", "0.3"});
    rows.push_back({"luminance_multiplier", "numeric", "", "optional", "1.0", "0", "10"});
    rows.push_back({"luminance_gamma", "numeric", "", "optional", "1.0", "0", "3"});
    rows.push_back({"saturation_multiplier", "numeric", "", "optional", "1.0", "0", "10"});
    rows.push_back({"horizon_shift", "text", "", "optional", "0.0"});
    return withEnvironmentEDFInputs(rows);
}

// The spot lights' cone, in degrees.
inline std::vector<Row> coneInputs()
{
    return {
        {"inner_angle", "numeric", "", "required", "20.0", "-180 soft", "180 soft"},
        {"outer_angle", "numeric", "", "required", "30.0"},
        {"tilt_angle", "numeric", "", "optional", "0.0", "-360", "360"},
    };
}

inline std::vector<ModelInput> modelInputs()
{
    std::vector<ModelInput> table;
    const Family light = Family::Light;
    const Family edf = Family::EnvironmentEDF;

    add(table, light, "point_light",
        withLightInputs({
            {"intensity", "colormap", "color", "required", "1.0"},
            {"intensity_multiplier", "numeric", "", "optional", "1.0", "0 hard", "10 soft"},
            {"exposure", "numeric", "", "optional", "0.0", "-8 soft", "8 soft"},
        }));
    std::vector<Row> spot = {
        {"intensity", "colormap", "color texture_instance", "required", "1.0"},
        {"intensity_multiplier", "colormap", "texture_instance", "optional", "1.0"},
        {"exposure", "numeric", "", "optional", "0.0", "-8", "8"},
        {"exposure_multiplier", "numeric", "", "optional", "1.0"},
    };
    for (const Row& row : coneInputs())
        spot.push_back(row);
    add(table, light, "spot_light", withLightInputs(spot));
    add(table, light, "directional_light",
        withLightInputs({
            {"irradiance", "colormap", "color", "required", "1.0"},
            {"irradiance_multiplier", "numeric", "", "optional", "1.0", "0", "10"},
            {"exposure", "numeric", "", "optional", "0.0", "-8", "8"},
        }));
    add(table, light, "sun_light",
        withLightInputs({
            {"environment_edf", "entity", "environment_edf", "optional", nullptr},
            {"turbidity", "numeric", "", "required", "2.0", "0 hard", "8 hard"},
            {"radiance_multiplier", "numeric", "", "optional", "1.0", "0", "10"},
            {"size_multiplier", "numeric", "", "optional", "1.0", "0", "100 soft"},
            {"distance", "numeric", "", "optional", "149.6", "0", "500 soft"},
        }));
    const std::vector<Row> decay = {
        {"decay_start", "numeric", "", "optional", "0.0", "0", "10 soft"},
        {"decay_exponent", "numeric", "", "optional", "2.0", "0", "4 soft"},
    };
    std::vector<Row> maxOmni = {
        {"intensity", "colormap", "color", "required", "1.0"},
        {"intensity_multiplier", "numeric", "", "optional", "1.0"},
    };
    maxOmni.insert(maxOmni.end(), decay.begin(), decay.end());
    add(table, light, "max_omni_light", withLightInputs(maxOmni));
    std::vector<Row> maxSpot = {
        {"intensity", "colormap", "color texture_instance", "required", "1.0"},
        {"intensity_multiplier", "colormap", "texture_instance", "optional", "1.0"},
    };
    for (const Row& row : coneInputs())
        maxSpot.push_back(row);
    maxSpot.insert(maxSpot.end(), decay.begin(), decay.end());
    add(table, light, "max_spot_light", withLightInputs(maxSpot));

    add(table, edf, "constant_environment_edf",
        withEnvironmentEDFInputs({{"radiance", "colormap", "color", "required", "1.0"}}));
    // The facts do not give the two halves' defaults: none is claimed.
    add(table, edf, "constant_hemisphere_environment_edf",
        withEnvironmentEDFInputs({
            {"upper_hemi_radiance", "colormap", "color", "required", nullptr},
            {"lower_hemi_radiance", "colormap", "color", "required", nullptr},
        }));
    add(table, edf, "gradient_environment_edf",
        withEnvironmentEDFInputs({
            {"horizon_radiance", "color", "color", "required", "0.3"},
            {"zenith_radiance", "color", "color", "required", "0.7"},
        }));
    add(table, edf, "latlong_map_environment_edf",
        withEnvironmentEDFInputs({
            {"radiance", "colormap", "texture_instance", "required", "1.0"},
            {"radiance_multiplier", "colormap", "texture_instance", "optional", "1.0"},
            {"exposure", "colormap", "texture_instance", "optional", "0.0"},
            {"exposure_multiplier", "numeric", "", "optional", "1.0", "-64 soft", "64 soft"},
            {"horizontal_shift", "numeric", "", "optional", "0.0", "-360", "360"},
            {"vertical_shift", "numeric", "", "optional", "0.0", "-360", "360"},
        }));
    add(table, edf, "mirrorball_map_environment_edf",
        withEnvironmentEDFInputs({
            {"radiance", "colormap", "color texture_instance", "required", "1.0"},
            {"radiance_multiplier", "colormap", "texture_instance", "optional", "1.0"},
            {"exposure", "numeric", "", "optional", "0.0", "-8", "8"},
            {"exposure_multiplier", "numeric", "", "optional", "1.0"},
        }));
    add(table, edf, "hosek_environment_edf", skyInputs(true));
    add(table, edf, "preetham_environment_edf", skyInputs(false));
    add(table, edf, "osl_environment_edf",
        withEnvironmentEDFInputs(
            {{"osl_background", "entity", "shader_group", "optional", nullptr}}));

    add(table, Family::EnvironmentShader, "edf_environment_shader",
        {
            {"environment_edf", "entity", "environment_edf", "required", nullptr},
            {"alpha_value", "numeric", "", "optional", "1.0", "0", "1"},
        });
    add(table, Family::EnvironmentShader, "background_environment_shader",
        {
            {"color", "colormap", "color texture_instance", "required", "0.5"},
            {"alpha", "numeric", "", "optional", "1.0"},
        });
    add(table, Family::Environment, "generic_environment",
        {
            {"environment_edf", "entity", "environment_edf", "optional", nullptr},
            {"environment_shader", "entity", "environment_shader", "optional", nullptr},
        });
    return table;
}

// The rows of one family.
inline std::vector<ModelInput> modelInputs(Family family)
{
    std::vector<ModelInput> result;
    for (const ModelInput& row : modelInputs())
    {
        if (row.family == family)
            result.push_back(row);
    }
    return result;
}

} // namespace ModelInputCases

#endif // VORNAPPLESEED_TEST_MODEL_INPUT_CASES_H
