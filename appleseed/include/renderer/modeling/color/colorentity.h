#pragma once

#include "foundation/utility/api/specializedapiarrays.h"
#include "foundation/utility/autoreleaseptr.h"
#include "main/dllsymbol.h"
#include "renderer/modeling/entity/entity.h"

namespace renderer
{

class ParamArray;

typedef foundation::FloatArray ColorValueArray;

// A named colour: its values (one per channel, as given) and alpha values.
class APPLESEED_DLLSYMBOL ColorEntity : public Entity
{
public:
    // The class id shared by every colour entity.
    static foundation::UniqueID get_class_uid();

    void release() override;

    const ColorValueArray& get_values() const;
    const ColorValueArray& get_alpha() const;

private:
    friend class ColorEntityFactory;

    ColorEntity(const char* name, const ParamArray& params, const ColorValueArray& values);
    ~ColorEntity() override;

    const ColorValueArray m_values;
    ColorValueArray m_alpha;
};

class APPLESEED_DLLSYMBOL ColorEntityFactory
{
public:
    // A new colour entity owned by the caller, with a copy of params and values and the single
    // alpha value 1.0.
    static foundation::auto_release_ptr<ColorEntity>
    create(const char* name, const ParamArray& params, const ColorValueArray& values);
};

} // namespace renderer
