#pragma once

#include "foundation/utility/uid.h"
#include "main/dllsymbol.h"
#include "renderer/global/globaltypes.h"
#include "renderer/modeling/entity/connectableentity.h"

#include <cstddef>

// Declared, as in appleseed, for the parts of the object interface that rendering adds.
namespace foundation
{
class IAbortSwitch;
} // namespace foundation

namespace renderer
{

class BaseGroup;
class ObjectRasterizer;
class OnFrameBeginRecorder;
class ParamArray;
class Project;
class Source;

// Base of the geometric objects.
class APPLESEED_DLLSYMBOL Object : public ConnectableEntity
{
public:
    // The class id shared by every object.
    static foundation::UniqueID get_class_uid();

    Object(const char* name, const ParamArray& params);

    // The model name, such as "mesh_object".
    virtual const char* get_model() const = 0;

    // The object's bounding box in its own space; the invalid box for an empty object.
    virtual GAABB3 compute_local_bbox() const = 0;

    virtual size_t get_material_slot_count() const = 0;

    // Precondition: index < get_material_slot_count().
    virtual const char* get_material_slot(const size_t index) const = 0;

protected:
    ~Object() override;
};

} // namespace renderer
