/*
 * Builds configurations, named parameter sets that can inherit from a base, and supplies two
 * ready-made ones from constant tables. A configuration holds its own parameters and a pointer to
 * its base; get_inherited_parameters combines them anew at each call. The factories create the
 * objects on the heap, as release() requires.
 */
#include "renderer/modeling/project/configuration.h"

#include "renderer/utility/paramarray.h"

#include <cstring>

namespace renderer
{

namespace
{

// These names serve both to create the base configurations and to recognise them, so a change here
// affects both.
const char* const BaseFinalName = "base_final";
const char* const BaseInteractiveName = "base_interactive";

// A setting of a base configuration: a parameter path ("a.b" for key b of child a) and its value.
struct Setting
{
    const char* m_path;
    const char* m_value;
};

const Setting BaseFinalSettings[] = {
    {"spectrum_mode", "rgb"},
    {"sampling_mode", "qmc"},
    {"passes", "1"},
    {"frame_renderer", "generic"},
    {"tile_renderer", "generic"},
    {"pixel_renderer", "uniform"},
    {"uniform_pixel_renderer.samples", "64"},
    {"sample_renderer", "generic"},
    {"lighting_engine", "pt"},
};

const Setting BaseInteractiveSettings[] = {
    {"spectrum_mode", "rgb"},          {"sampling_mode", "qmc"},
    {"frame_renderer", "progressive"}, {"sample_generator", "generic"},
    {"sample_renderer", "generic"},    {"lighting_engine", "pt"},
};

// N follows the table's length, so a row can be added without a count to update. The result has no
// base of its own.
template <size_t N>
foundation::auto_release_ptr<Configuration> make_base(const char* name,
                                                      const Setting (&settings)[N])
{
    ParamArray params;
    for (const Setting& setting : settings)
        params.insert_path(setting.m_path, setting.m_value);
    return ConfigurationFactory::create(name, params);
}

} // namespace

foundation::UniqueID Configuration::get_class_uid()
{
    static const foundation::UniqueID class_uid = foundation::new_guid();
    return class_uid;
}

Configuration::Configuration(const char* name, const ParamArray& params)
    : Entity(get_class_uid(), params), m_base(nullptr)
{
    set_name(name);
}

Configuration::~Configuration() = default;

void Configuration::release()
{
    delete this;
}

// Keeps the pointer and copies nothing, so the base must outlive its use here; null removes it. A
// chain must not lead back to itself, or get_inherited_parameters() would never end.
void Configuration::set_base(const Configuration* base)
{
    m_base = base;
}

const Configuration* Configuration::get_base() const
{
    return m_base;
}

ParamArray Configuration::get_inherited_parameters() const
{
    if (m_base == nullptr)
        return m_params;
    // Works from the root of the chain: with A based on B and B on C, it starts from a copy of C's
    // parameters, then merges B's and finally A's. The configurations themselves stay as they are.
    ParamArray params = m_base->get_inherited_parameters();
    params.merge(m_params);
    return params;
}

foundation::auto_release_ptr<Configuration> ConfigurationFactory::create(const char* name)
{
    return create(name, ParamArray());
}

foundation::auto_release_ptr<Configuration> ConfigurationFactory::create(const char* name,
                                                                         const ParamArray& params)
{
    return foundation::auto_release_ptr<Configuration>(new Configuration(name, params));
}

foundation::auto_release_ptr<Configuration> BaseConfigurationFactory::create_base_final()
{
    return make_base(BaseFinalName, BaseFinalSettings);
}

foundation::auto_release_ptr<Configuration> BaseConfigurationFactory::create_base_interactive()
{
    return make_base(BaseInteractiveName, BaseInteractiveSettings);
}

bool BaseConfigurationFactory::is_base_configuration(const char* name)
{
    return is_base_final_configuration(name) || is_base_interactive_configuration(name);
}

// The match is by exact name alone: "Base_Final" does not count, and null gives false.
bool BaseConfigurationFactory::is_base_final_configuration(const char* name)
{
    return name != nullptr && std::strcmp(name, BaseFinalName) == 0;
}

bool BaseConfigurationFactory::is_base_interactive_configuration(const char* name)
{
    return name != nullptr && std::strcmp(name, BaseInteractiveName) == 0;
}

} // namespace renderer
