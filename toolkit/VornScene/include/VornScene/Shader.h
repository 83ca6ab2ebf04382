#ifndef VORNSCENE_SHADER_H
#define VORNSCENE_SHADER_H

#include "Vorn/Data.h"
#include "Vorn/InternedString.h"
#include "Vorn/Object.h"

#include <map>
#include <string>

namespace VornScene
{

// One shader of a network: the name of the shader program (an OSL shader name such as
// "Surface/Constant"), its type ("surface", or with a renderer prefix such as "osl:shader") and the
// values of its parameters. Parameter values are held by pointer and shared with whoever set them;
// copy() makes the copy's values independent. Not thread-safe for writing.
class Shader : public Vorn::Object
{
public:
    VORN_DECLARE_OBJECT(Shader, Vorn::Object, Vorn::ShaderTypeId);

    // Parameter values by parameter name, in alphabetical order of the names.
    typedef std::map<Vorn::InternedString, Vorn::DataPtr> Parameters;

    explicit Shader(const std::string& name = "", const std::string& type = "surface",
                    const Parameters& parameters = Parameters());
    // Deep: the copy's parameter values are copies (cheap, their storage is copy-on-write).
    Shader(const Shader& other);
    Shader& operator=(const Shader&) = delete;

    const std::string& getName() const;
    void setName(const std::string& name);

    const std::string& getType() const;
    void setType(const std::string& type);

    Parameters& parameters();
    const Parameters& parameters() const;

    // True for another Shader with the same name, type and parameter names whose values are equal
    // (two null values count as equal).
    bool isEqualTo(const Vorn::Object* other) const override;

protected:
    ~Shader() override;

    Vorn::ObjectPtr doCopy() const override;

private:
    std::string m_name;
    std::string m_type;
    Parameters m_parameters;
};

VORN_DECLARE_PTR(Shader)

} // namespace VornScene

#endif // VORNSCENE_SHADER_H
