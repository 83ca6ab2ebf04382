#pragma once

#include "foundation/utility/uid.h"
#include "main/dllsymbol.h"
#include "renderer/global/globaltypes.h"
#include "renderer/modeling/entity/connectableentity.h"
#include "renderer/utility/transformsequence.h"

namespace foundation
{
class IAbortSwitch;
}

namespace renderer
{

class BaseGroup;
class OnFrameBeginRecorder;
class ParamArray;
class Project;

// Base of the environment EDFs, the light arriving from infinitely far away in every direction:
// a model name, a private copy of the parameters and a transform sequence that orients the
// environment (empty at creation, which appleseed reads as the identity).
class APPLESEED_DLLSYMBOL EnvironmentEDF : public ConnectableEntity
{
public:
    enum Flags
    {
        CastShadows = 1UL << 0
    };

    // The class id shared by every environment EDF.
    static foundation::UniqueID get_class_uid();

    EnvironmentEDF(const char* name, const ParamArray& params);

    // The model name, such as "hosek_environment_edf".
    virtual const char* get_model() const = 0;

    // CastShadows unless the "cast_shadows" parameter is "false" (or another text that reads
    // as false).
    int get_flags() const;

    TransformSequence& transform_sequence();
    const TransformSequence& transform_sequence() const;

protected:
    ~EnvironmentEDF() override;

private:
    TransformSequence m_transform_sequence;
};

} // namespace renderer
