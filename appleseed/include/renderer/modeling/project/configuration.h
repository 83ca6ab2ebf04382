#pragma once

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/uid.h"
#include "main/dllsymbol.h"
#include "renderer/modeling/entity/entity.h"

namespace renderer
{

class ParamArray;

// A set of rendering settings, in its parameters, over those of an optional base configuration
// (not owned: a configuration of the same project, which outlives it).
class APPLESEED_DLLSYMBOL Configuration : public Entity
{
public:
    // The class id shared by every configuration.
    static foundation::UniqueID get_class_uid();

    void release() override;

    // A null base leaves the configuration without one.
    void set_base(const Configuration* base);
    const Configuration* get_base() const;

    // The base's inherited parameters (recursively) with this configuration's own merged over
    // them: a key set in both takes this configuration's value.
    ParamArray get_inherited_parameters() const;

private:
    friend class ConfigurationFactory;

    const Configuration* m_base;

    Configuration(const char* name, const ParamArray& params);
    ~Configuration() override;
};

class APPLESEED_DLLSYMBOL ConfigurationFactory
{
public:
    // A new configuration owned by the caller, without a base, and without parameters or with a
    // copy of params.
    static foundation::auto_release_ptr<Configuration> create(const char* name);
    static foundation::auto_release_ptr<Configuration> create(const char* name,
                                                              const ParamArray& params);
};

// The configurations that every project holds from its construction, and that the others are
// based on:
// - "base_final": spectrum_mode "rgb", sampling_mode "qmc", passes "1", frame_renderer
//   "generic", tile_renderer "generic", pixel_renderer "uniform", uniform_pixel_renderer.samples
//   "64", sample_renderer "generic", lighting_engine "pt";
// - "base_interactive": spectrum_mode "rgb", sampling_mode "qmc", frame_renderer "progressive",
//   sample_generator "generic", sample_renderer "generic", lighting_engine "pt".
class APPLESEED_DLLSYMBOL BaseConfigurationFactory
{
public:
    static foundation::auto_release_ptr<Configuration> create_base_final();
    static foundation::auto_release_ptr<Configuration> create_base_interactive();

    // Whether name is "base_final" or "base_interactive" (either, or that one). A null name is
    // neither.
    static bool is_base_configuration(const char* name);
    static bool is_base_final_configuration(const char* name);
    static bool is_base_interactive_configuration(const char* name);
};

} // namespace renderer
