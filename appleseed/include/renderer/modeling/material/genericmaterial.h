/*
 * Offers one material model behind the IMaterialFactory interface; the material made is handled as
 * a Material, its concrete class not being declared here.
 */
#pragma once

#include "foundation/utility/autoreleaseptr.h"
#include "main/dllsymbol.h"
#include "renderer/modeling/material/imaterialfactory.h"
#include "renderer/modeling/material/material.h"

namespace foundation
{
class Dictionary;
class DictionaryArray;
} // namespace foundation

namespace renderer
{

class ParamArray;

// Makes materials of the built-in "generic_material" model.
class APPLESEED_DLLSYMBOL GenericMaterialFactory : public IMaterialFactory
{
public:
    void release() override;

    const char* get_model() const override;
    foundation::Dictionary get_model_metadata() const override;
    foundation::DictionaryArray get_input_metadata() const override;

    // No assembly is passed in, so entity inputs in params such as "bsdf" are just names, which
    // getters like get_bsdf_name() hand back.
    foundation::auto_release_ptr<Material> create(const char* name,
                                                  const ParamArray& params) const override;
};

} // namespace renderer
