// needs renderer/modeling/object/meshobject.h: the curve object header holds the object base only.
#include "renderer/modeling/object/curveobject.h"

const char* mesh_model()
{
    const renderer::MeshObjectFactory factory;
    return factory.get_model();
}
