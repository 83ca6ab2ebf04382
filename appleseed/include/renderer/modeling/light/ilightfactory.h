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

class Light;
class ParamArray;

// Makes lights of one model, and describes the model and its inputs.
class APPLESEED_DLLSYMBOL ILightFactory : public foundation::IUnknown
{
public:
    virtual const char* get_model() const = 0;

    // The model's "name" and "label", and "default_model" = "true" for the point light.
    virtual foundation::Dictionary get_model_metadata() const = 0;

    // One dictionary per input: its "name", "label", "type", "use", "default" and, as the input
    // has them, "entity_types", "min" and "max". The inputs every light shares come last.
    virtual foundation::DictionaryArray get_input_metadata() const = 0;

    // A new light owned by the caller, with a copy of params and the identity transform.
    virtual foundation::auto_release_ptr<Light> create(const char* name,
                                                       const ParamArray& params) const = 0;

protected:
    // Appends the inputs every light shares: "cast_indirect_light" and "cast_shadows" (booleans,
    // "true") and "importance_multiplier" (numeric, "1.0").
    static void add_common_input_metadata(foundation::DictionaryArray& metadata);
};

} // namespace renderer
