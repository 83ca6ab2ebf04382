#pragma once

#include "foundation/utility/uid.h"
#include "main/dllsymbol.h"
#include "renderer/global/globaltypes.h"
#include "renderer/modeling/entity/connectableentity.h"

namespace foundation
{
class IAbortSwitch;
}

namespace renderer
{

class Assembly;
class BSDF;
class BSSRDF;
class EDF;
class OnFrameBeginRecorder;
class ParamArray;
class Project;
class SurfaceShader;
class Volume;

// Base of the materials, which object instances assign to their objects' material slots: a model
// name and a private copy of the parameters, whose entity inputs name the surface shader, BSDF,
// BSSRDF, EDF and volume (or, for an OSL material, the shader group) that the material is made of.
class APPLESEED_DLLSYMBOL Material : public ConnectableEntity
{
public:
    // The class id shared by every material.
    static foundation::UniqueID get_class_uid();

    Material(const char* name, const ParamArray& params);

    // The model name, such as "osl_material".
    virtual const char* get_model() const = 0;

    // The value of the parameter "surface_shader", "bsdf", "bssrdf", "edf" or "volume": the name
    // of the entity it names, or null when it is absent or empty.
    const char* get_surface_shader_name() const;
    const char* get_bsdf_name() const;
    const char* get_bssrdf_name() const;
    const char* get_edf_name() const;
    const char* get_volume_name() const;

protected:
    ~Material() override;
};

} // namespace renderer
