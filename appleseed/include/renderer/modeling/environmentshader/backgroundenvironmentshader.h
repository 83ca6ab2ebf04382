/*
 * Lets callers describe and create one environment shader model without seeing its concrete class,
 * which is not declared here; they work with the result as an EnvironmentShader.
 */
#pragma once

#include "foundation/utility/autoreleaseptr.h"
#include "main/dllsymbol.h"
#include "renderer/modeling/environmentshader/environmentshader.h"
#include "renderer/modeling/environmentshader/ienvironmentshaderfactory.h"

namespace foundation
{
class Dictionary;
class DictionaryArray;
} // namespace foundation

namespace renderer
{

class ParamArray;

// Makes environment shaders of the built-in "background_environment_shader" model.
class APPLESEED_DLLSYMBOL BackgroundEnvironmentShaderFactory : public IEnvironmentShaderFactory
{
public:
    void release() override;

    const char* get_model() const override;
    foundation::Dictionary get_model_metadata() const override;
    foundation::DictionaryArray get_input_metadata() const override;

    // EnvironmentShader's destructor is protected, so the caller cannot delete the result
    // directly: the auto_release_ptr ends its life through release().
    foundation::auto_release_ptr<EnvironmentShader> create(const char* name,
                                                           const ParamArray& params) const override;
};

} // namespace renderer
