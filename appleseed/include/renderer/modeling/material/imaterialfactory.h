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

class Material;
class ParamArray;

// Makes materials of one model, and describes the model and its inputs.
class APPLESEED_DLLSYMBOL IMaterialFactory : public foundation::IUnknown
{
public:
    virtual const char* get_model() const = 0;

    // The model's "name" and "label", and "default_model" = "true" for the generic material.
    virtual foundation::Dictionary get_model_metadata() const = 0;

    // One dictionary per input: its "name", "label", "type", "use", "default" and, as the input
    // has them, "entity_types", "min" and "max".
    virtual foundation::DictionaryArray get_input_metadata() const = 0;

    // A new material owned by the caller, with a copy of params.
    virtual foundation::auto_release_ptr<Material> create(const char* name,
                                                          const ParamArray& params) const = 0;
};

} // namespace renderer
