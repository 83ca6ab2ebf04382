#pragma once

#include "foundation/utility/autoreleaseptr.h"
#include "main/dllsymbol.h"
#include "renderer/modeling/entity/connectableentity.h"

namespace foundation
{
class DictionaryArray;
class IAbortSwitch;
} // namespace foundation

namespace renderer
{

class BaseGroup;
class EnvironmentEDF;
class EnvironmentShader;
class OnFrameBeginRecorder;
class ParamArray;
class Project;

// The scene's environment: it names the environment EDF that lights the scene from afar
// ("environment_edf") and the environment shader that rays leaving the scene see
// ("environment_shader"), both optional. Its model is always "generic_environment".
class APPLESEED_DLLSYMBOL Environment : public ConnectableEntity
{
public:
    // The class id shared by every environment.
    static foundation::UniqueID get_class_uid();

    void release() override;

    // "generic_environment".
    const char* get_model() const;

    // The entities the inputs name, looked up by name in the environment EDFs and environment
    // shaders of the scene that holds the environment (its parent). Null when the input is not
    // set, when the scene holds no entity of that name, or when the environment is in no scene.
    EnvironmentEDF* get_uncached_environment_edf() const;
    EnvironmentShader* get_uncached_environment_shader() const;

private:
    friend class EnvironmentFactory;

    Environment(const char* name, const ParamArray& params);
    ~Environment() override;
};

class APPLESEED_DLLSYMBOL EnvironmentFactory
{
public:
    // "generic_environment".
    static const char* get_model();

    // "environment_edf" and "environment_shader": optional entity names.
    static foundation::DictionaryArray get_input_metadata();

    // A new environment owned by the caller, with a copy of params.
    static foundation::auto_release_ptr<Environment> create(const char* name,
                                                            const ParamArray& params);
};

} // namespace renderer
