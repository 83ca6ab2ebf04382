#pragma once

#include "main/dllsymbol.h"
#include "renderer/modeling/entity/entity.h"

#include <cstddef>
#include <string>

namespace renderer
{

// A connection from an output parameter of one layer to an input parameter of another; its
// entity name is "src_layer.src_param->dst_layer.dst_param".
class APPLESEED_DLLSYMBOL ShaderConnection : public Entity
{
public:
    // The class id shared by every shader connection.
    static foundation::UniqueID get_class_uid();

    ShaderConnection(const char* src_layer, const char* src_param, const char* dst_layer,
                     const char* dst_param);

    void release() override;

    const char* get_src_layer() const;
    const char* get_src_param() const;
    const char* get_dst_layer() const;
    const char* get_dst_param() const;

private:
    ~ShaderConnection() override;

    // The source layer, source parameter, destination layer and destination parameter, each
    // followed by a NUL: one buffer rather than four strings.
    std::string m_names;
    size_t m_src_param; // where each name but the first starts in m_names
    size_t m_dst_layer;
    size_t m_dst_param;
};

} // namespace renderer
