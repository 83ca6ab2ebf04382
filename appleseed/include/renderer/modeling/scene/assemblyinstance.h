#pragma once

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/uid.h"
#include "main/dllsymbol.h"
#include "renderer/global/globaltypes.h"
#include "renderer/modeling/entity/entity.h"
#include "renderer/utility/transformsequence.h"

namespace foundation
{
class IAbortSwitch;
}

namespace renderer
{

class Assembly;
class BaseGroup;
class OnFrameBeginRecorder;
class ParamArray;
class Project;

// A placement of an assembly, which it names (the assembly is looked up by that name, not held),
// moved by a transform sequence (empty at creation, which appleseed reads as the identity).
// Parameters appleseed reads: "visibility", a child dictionary of booleans as an object
// instance's.
class APPLESEED_DLLSYMBOL AssemblyInstance : public Entity
{
public:
    // The class id shared by every assembly instance.
    static foundation::UniqueID get_class_uid();

    void release() override;

    const char* get_assembly_name() const;

    TransformSequence& transform_sequence();
    const TransformSequence& transform_sequence() const;

private:
    friend class AssemblyInstanceFactory;

    struct Impl;
    Impl* impl;

    AssemblyInstance(const char* name, const ParamArray& params, const char* assembly_name);
    ~AssemblyInstance() override;
};

class APPLESEED_DLLSYMBOL AssemblyInstanceFactory
{
public:
    // A new assembly instance owned by the caller, with a copy of params. A null assembly name is
    // stored as the empty name.
    static foundation::auto_release_ptr<AssemblyInstance>
    create(const char* name, const ParamArray& params, const char* assembly_name);
};

} // namespace renderer
