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

class EnvironmentEDF;
class ParamArray;

// Makes environment EDFs of one model, and describes the model and its inputs.
class APPLESEED_DLLSYMBOL IEnvironmentEDFFactory : public foundation::IUnknown
{
public:
    virtual const char* get_model() const = 0;

    // The model's "name" and "label".
    virtual foundation::Dictionary get_model_metadata() const = 0;

    // One dictionary per input: its "name", "label", "type", "use", "default" and, as the input
    // has them, "entity_types", "min" and "max". The inputs every environment EDF shares come
    // last.
    virtual foundation::DictionaryArray get_input_metadata() const = 0;

    // A new environment EDF owned by the caller, with a copy of params.
    virtual foundation::auto_release_ptr<EnvironmentEDF> create(const char* name,
                                                                const ParamArray& params) const = 0;

protected:
    // Appends the inputs every environment EDF shares: "cast_shadows" (boolean, "true").
    static void add_common_input_metadata(foundation::DictionaryArray& metadata);
};

} // namespace renderer
