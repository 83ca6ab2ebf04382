#pragma once

#include "main/dllsymbol.h"
#include "renderer/modeling/entity/entity.h"
#include "renderer/modeling/scene/containers.h"

#include <string>

namespace renderer
{

class ParamArray;

// Principles: one layer of a shader group. Its parameters are kept as given and also parsed as
// typed OSL parameter texts: the first token (tokens are separated by whitespace) is one of
// "color", "float", "int", "matrix", "normal", "point", "vector" (each also with "[]") or
// "string". "color" takes 3 values or 1 (copied to all three), "float" and "int" exactly 1,
// "matrix" 16, "normal"/"point"/"vector" 3; the array forms take any positive count, a multiple of
// 3 (or 16 for "matrix[]") where an element has several values; "string" takes the rest of the
// text with surrounding whitespace trimmed. Numbers are read with from_string() (int: decimal
// integers only). A value that does not parse is left out of shader_params() and reported through
// the global logger (error) as
//   while defining shader "<shader>" of layer "<layer>": parameter "<name>": <reason>
// where <reason> is one of: unknown type "<keyword>"; expected N values, got M (arrays: expected a
// positive multiple of N values, got M); invalid value "<token>".
class APPLESEED_DLLSYMBOL Shader : public Entity
{
public:
    // The class id shared by every shader.
    static foundation::UniqueID get_class_uid();

    // Never fails on parameter texts (see above).
    Shader(const char* type, const char* shader, const char* layer, const ParamArray& params);

    void release() override;

    // The shader type, such as "surface".
    const char* get_type() const;

    // The shader name, such as "as_disney_material".
    const char* get_shader() const;

    // The layer name (also the entity name).
    const char* get_layer() const;

    // The parameters that parsed, in key order.
    const ShaderParamContainer& shader_params() const;

private:
    ~Shader() override;

    const std::string m_type;
    const std::string m_shader;
    ShaderParamContainer m_shader_params;
};

} // namespace renderer
