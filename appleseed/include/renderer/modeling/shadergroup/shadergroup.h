#pragma once

#include "foundation/utility/autoreleaseptr.h"
#include "main/dllsymbol.h"
#include "renderer/modeling/entity/connectableentity.h"
#include "renderer/modeling/scene/containers.h"

namespace renderer
{

class ParamArray;

// An OSL shader network: layers and the connections between them, both kept in insertion order.
// Nothing is compiled and nothing checks that connected layers or parameters exist.
class APPLESEED_DLLSYMBOL ShaderGroup : public ConnectableEntity
{
public:
    // The class id shared by every shader group.
    static foundation::UniqueID get_class_uid();

    void release() override;

    // Appends a layer; never fails (parameter texts that do not parse are reported by Shader).
    void add_shader(const char* type, const char* name, const char* layer,
                    const ParamArray& params);

    // Appends a connection.
    void add_connection(const char* src_layer, const char* src_param, const char* dst_layer,
                        const char* dst_param);

    const ShaderContainer& shaders() const;
    const ShaderConnectionContainer& shader_connections() const;

private:
    friend class ShaderGroupFactory;

    explicit ShaderGroup(const char* name);
    ~ShaderGroup() override;

    ShaderContainer m_shaders;
    ShaderConnectionContainer m_connections;
};

class APPLESEED_DLLSYMBOL ShaderGroupFactory
{
public:
    // "shadergroup".
    static const char* get_model();

    // A new, empty group owned by the caller.
    static foundation::auto_release_ptr<ShaderGroup> create(const char* name);
};

} // namespace renderer
