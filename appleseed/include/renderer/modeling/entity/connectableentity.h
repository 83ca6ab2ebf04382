#pragma once

#include "foundation/utility/uid.h"
#include "main/dllsymbol.h"
#include "renderer/modeling/entity/entity.h"

namespace renderer
{

// Base of the entities whose inputs can be connected (objects, cameras, shader groups).
class APPLESEED_DLLSYMBOL ConnectableEntity : public Entity
{
public:
    explicit ConnectableEntity(const foundation::UniqueID class_uid);
    ConnectableEntity(const foundation::UniqueID class_uid, const ParamArray& params);

protected:
    ~ConnectableEntity() override;
};

} // namespace renderer
