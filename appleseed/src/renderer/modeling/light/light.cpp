/*
 * Holds what lights have in common: a class id, a name, a transform and an importance multiplier.
 * The base factory describes the inputs that light models share.
 */
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/light/ilightfactory.h"

#include "foundation/utility/containers/dictionary.h"
#include "renderer/modeling/entity/inputmetadata.h"
#include "renderer/utility/paramarray.h"

namespace renderer
{

foundation::UniqueID Light::get_class_uid()
{
    static const foundation::UniqueID class_uid = foundation::new_guid();
    return class_uid;
}

// The transform starts as the identity, so get_transform() has a defined result before
// set_transform() is called.
Light::Light(const char* name, const ParamArray& params)
    : ConnectableEntity(get_class_uid(), params), m_transform(foundation::Transformd::identity())
{
    set_name(name);
}

Light::~Light() = default;

// Read from the parameters on each call. The fallback of 1.0 matches the default in
// add_common_input_metadata(), so the two must change together.
float Light::get_uncached_importance_multiplier() const
{
    return m_params.get_optional<float>("importance_multiplier", 1.0f);
}

void Light::set_transform(const foundation::Transformd& transform)
{
    m_transform = transform;
}

const foundation::Transformd& Light::get_transform() const
{
    return m_transform;
}

void ILightFactory::add_common_input_metadata(foundation::DictionaryArray& metadata)
{
    using namespace input_metadata;
    metadata.push_back(boolean("cast_indirect_light", "Cast Indirect Light", "true"));
    // Zero is the hard lower limit, while values above 10 only pass the suggested range.
    metadata.push_back(numeric("importance_multiplier", "Importance Multiplier", Optional, "1.0",
                               hard("0.0"), soft("10.0")));
    metadata.push_back(boolean("cast_shadows", "Cast Shadows", "true"));
}

} // namespace renderer
