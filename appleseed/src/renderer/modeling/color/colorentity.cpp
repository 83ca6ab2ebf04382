/*
 * Implements a named color that stores its own values and alpha next to the entity parameters.
 * ColorEntityFactory::create() builds it on the heap and hands it over in an auto_release_ptr,
 * whose release() call ends in the entity deleting itself.
 */
#include "renderer/modeling/color/colorentity.h"

#include "renderer/utility/paramarray.h"

namespace renderer
{

foundation::UniqueID ColorEntity::get_class_uid()
{
    static const foundation::UniqueID class_uid = foundation::new_guid();
    return class_uid;
}

ColorEntity::ColorEntity(const char* name, const ParamArray& params, const ColorValueArray& values)
    : Entity(get_class_uid(), params), m_values(values)
{
    set_name(name);
    // Alpha starts as the single value 1, however many color values there are.
    m_alpha.push_back(1.0f);
}

ColorEntity::~ColorEntity() = default;

void ColorEntity::release()
{
    delete this;
}

const ColorValueArray& ColorEntity::get_values() const
{
    return m_values;
}

const ColorValueArray& ColorEntity::get_alpha() const
{
    return m_alpha;
}

foundation::auto_release_ptr<ColorEntity> ColorEntityFactory::create(const char* name,
                                                                     const ParamArray& params,
                                                                     const ColorValueArray& values)
{
    return foundation::auto_release_ptr<ColorEntity>(new ColorEntity(name, params, values));
}

} // namespace renderer
