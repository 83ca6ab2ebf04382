#pragma once

#include "main/dllsymbol.h"
#include "renderer/modeling/entity/connectableentity.h"
#include "renderer/utility/transformsequence.h"

namespace renderer
{

class ParamArray;

// Base of the cameras: a model name, a private copy of the parameters and a transform sequence
// (empty at creation).
class APPLESEED_DLLSYMBOL Camera : public ConnectableEntity
{
public:
    // The class id shared by every camera.
    static foundation::UniqueID get_class_uid();

    Camera(const char* name, const ParamArray& params);

    // The model name, such as "pinhole_camera".
    virtual const char* get_model() const = 0;

    TransformSequence& transform_sequence();
    const TransformSequence& transform_sequence() const;

protected:
    ~Camera() override;

private:
    TransformSequence m_transform_sequence;
};

} // namespace renderer
