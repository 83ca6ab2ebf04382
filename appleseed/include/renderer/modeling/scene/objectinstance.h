#pragma once

#include "foundation/math/transform.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/containers/dictionary.h"
#include "foundation/utility/uid.h"
#include "main/dllsymbol.h"
#include "renderer/global/globaltypes.h"
#include "renderer/modeling/entity/entity.h"
#include "renderer/modeling/scene/containers.h"

namespace foundation
{
class IAbortSwitch;
}

namespace renderer
{

class Assembly;
class BaseGroup;
class Object;
class OnFrameBeginRecorder;
class ParamArray;
class Project;

// A placement of an object, which it names (the object is looked up by that name, not held),
// with one static object-to-assembly transform and the materials of its sides: mappings from
// the object's material slot names to material names, one set for the front faces and one for
// the back. An instance of an object without slots uses its first mapping for every primitive.
// Parameters appleseed reads: "visibility" (a child dictionary of booleans, all "true" by
// default: camera, light, shadow, transparency, probe, diffuse, glossy, specular, subsurface),
// "medium_priority" (0 to 255, "0"), "ray_bias_method" ("none", "normal", "incoming_direction"
// or "outgoing_direction") and "ray_bias_distance" ("0.0"), "sss_set_id" and "flip_normals".
class APPLESEED_DLLSYMBOL ObjectInstance : public Entity
{
public:
    enum Side
    {
        FrontSide = 1UL << 0,
        BackSide = 1UL << 1,
        BothSides = FrontSide | BackSide
    };

    // The class id shared by every object instance.
    static foundation::UniqueID get_class_uid();

    void release() override;

    const char* get_object_name() const;
    const foundation::Transformd& get_transform() const;

    // Maps slot to the material `name` on the sides given, replacing what they mapped it to.
    void assign_material(const char* slot, const Side side, const char* name);

    // Removes the mapping of slot on the sides given, if any.
    void unassign_material(const char* slot, const Side side);

    void clear_front_materials();
    void clear_back_materials();

    foundation::StringDictionary& get_front_material_mappings();
    foundation::StringDictionary& get_back_material_mappings();
    const foundation::StringDictionary& get_front_material_mappings() const;
    const foundation::StringDictionary& get_back_material_mappings() const;

private:
    friend class ObjectInstanceFactory;

    struct Impl;
    Impl* impl;

    ObjectInstance(const char* name, const ParamArray& params, const char* object_name,
                   const foundation::Transformd& transform,
                   const foundation::StringDictionary& front_material_mappings,
                   const foundation::StringDictionary& back_material_mappings);
    ~ObjectInstance() override;
};

class APPLESEED_DLLSYMBOL ObjectInstanceFactory
{
public:
    // A new object instance owned by the caller, with copies of params and of the mappings (slot
    // name to material name). A null object name is stored as the empty name.
    static foundation::auto_release_ptr<ObjectInstance>
    create(const char* name, const ParamArray& params, const char* object_name,
           const foundation::Transformd& transform,
           const foundation::StringDictionary& front_material_mappings,
           const foundation::StringDictionary& back_material_mappings =
               foundation::StringDictionary());
};

} // namespace renderer
