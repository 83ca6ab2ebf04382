#pragma once

#include "foundation/core/concepts/iunknown.h"
#include "foundation/utility/autoreleaseptr.h"
#include "main/dllsymbol.h"

namespace foundation
{
class Dictionary;
class DictionaryArray;
} // namespace foundation

namespace renderer
{

class EnvironmentShader;
class ParamArray;

// Makes environment shaders of one model, and describes the model and its inputs.
class APPLESEED_DLLSYMBOL IEnvironmentShaderFactory : public foundation::IUnknown
{
public:
    virtual const char* get_model() const = 0;

    // The model's "name" and "label", and "default_model" = "true" for the EDF shader.
    virtual foundation::Dictionary get_model_metadata() const = 0;

    // One dictionary per input: its "name", "label", "type", "use", "default" and, as the input
    // has them, "entity_types", "min" and "max".
    virtual foundation::DictionaryArray get_input_metadata() const = 0;

    // A new environment shader owned by the caller, with a copy of params.
    virtual foundation::auto_release_ptr<EnvironmentShader>
    create(const char* name, const ParamArray& params) const = 0;
};

} // namespace renderer
