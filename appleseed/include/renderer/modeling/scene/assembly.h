#pragma once

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/uid.h"
#include "main/dllsymbol.h"
#include "renderer/global/globaltypes.h"
#include "renderer/modeling/entity/entity.h"
#include "renderer/modeling/scene/basegroup.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/iassemblyfactory.h"

namespace foundation
{
class Dictionary;
class DictionaryArray;
class IAbortSwitch;
} // namespace foundation

namespace renderer
{

class OnFrameBeginRecorder;
class Project;

// A group of the scene: beyond the containers of a BaseGroup (colours, textures, texture
// instances, shader groups, and the assemblies and assembly instances nested in it), its
// materials, lights, objects and object instances. Every entity inserted gets the assembly as its
// parent. Made by AssemblyFactory.
class APPLESEED_DLLSYMBOL Assembly : public Entity, public BaseGroup
{
public:
    // The class id shared by every assembly.
    static foundation::UniqueID get_class_uid();

    void release() override;

    // The model name: "generic_assembly" for the generic assemblies of AssemblyFactory.
    virtual const char* get_model() const;

    MaterialContainer& materials() const;
    LightContainer& lights() const;
    ObjectContainer& objects() const;
    ObjectInstanceContainer& object_instances() const;

    // Releases every entity of the containers.
    void clear();

protected:
    Assembly(const char* name, const ParamArray& params);
    ~Assembly() override;

private:
    friend class AssemblyFactory;

    struct Impl;
    Impl* impl;
};

// Makes generic assemblies (model "generic_assembly"), the ones a project file's <assembly> element
// without a model attribute stands for.
class APPLESEED_DLLSYMBOL AssemblyFactory : public IAssemblyFactory
{
public:
    void release() override;

    const char* get_model() const override;

    foundation::auto_release_ptr<Assembly>
    create(const char* name, const ParamArray& params = ParamArray()) const override;
};

} // namespace renderer
