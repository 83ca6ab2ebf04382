/*
 * Offers one light model behind the ILightFactory interface, so that code can describe and create
 * such lights while depending only on the Light base class.
 */
#pragma once

#include "foundation/utility/autoreleaseptr.h"
#include "main/dllsymbol.h"
#include "renderer/modeling/light/ilightfactory.h"
#include "renderer/modeling/light/light.h"

namespace foundation
{
class Dictionary;
class DictionaryArray;
} // namespace foundation

namespace renderer
{

class ParamArray;

// Makes lights of the built-in "point_light" model.
class APPLESEED_DLLSYMBOL PointLightFactory : public ILightFactory
{
public:
    void release() override;

    const char* get_model() const override;
    foundation::Dictionary get_model_metadata() const override;
    foundation::DictionaryArray get_input_metadata() const override;

    // No transform is passed in, so a new light sits at the world origin until the caller moves it
    // with set_transform().
    foundation::auto_release_ptr<Light> create(const char* name,
                                               const ParamArray& params) const override;
};

} // namespace renderer
