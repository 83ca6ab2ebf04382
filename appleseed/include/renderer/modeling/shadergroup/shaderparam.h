#pragma once

#include "main/dllsymbol.h"
#include "renderer/modeling/entity/entity.h"

#include <string>

namespace renderer
{

// One parsed OSL shader parameter; its entity name is the parameter name. Made by Shader.
class APPLESEED_DLLSYMBOL ShaderParam : public Entity
{
public:
    void release() override;

    // The type keyword, one space, then the values separated by single spaces; array values are
    // each followed by a space ("float[] 0 1 "). Numbers are written by to_string() of their parsed
    // value (float 1.0 gives "float 1"); a string is written trimmed.
    std::string get_value_as_string() const;

private:
    friend class Shader;

    ShaderParam(const char* name, const std::string& value_as_string);
    ~ShaderParam() override;

    const std::string m_value_as_string;
};

} // namespace renderer
