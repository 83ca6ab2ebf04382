/*
 * Stores a shader as a name, a type and a map of parameter values. Copies are deep and equality
 * goes by content, while the non-const accessor exposes the live map, so edits made through it act
 * directly on the shader.
 */
#include "VornScene/Shader.h"

#include "DataEquality.h"

#include <algorithm>

namespace VornScene
{

Shader::Shader(const std::string& name, const std::string& type, const Parameters& parameters)
    : m_name(name), m_type(type), m_parameters(parameters)
{
}

// The parameters are left out of the initializer list because copying the map would share its
// values. Null values stay null, and the end hint fits because entries arrive in map order.
Shader::Shader(const Shader& other)
    : Vorn::Object(other), m_name(other.m_name), m_type(other.m_type)
{
    for (const auto& [parameterName, value] : other.m_parameters)
    {
        m_parameters.emplace_hint(m_parameters.end(), parameterName,
                                  value ? value->copy() : Vorn::DataPtr());
    }
}

Shader::~Shader() = default;

const std::string& Shader::getName() const
{
    return m_name;
}

void Shader::setName(const std::string& name)
{
    m_name = name;
}

const std::string& Shader::getType() const
{
    return m_type;
}

void Shader::setType(const std::string& type)
{
    m_type = type;
}

Shader::Parameters& Shader::parameters()
{
    return m_parameters;
}

const Shader::Parameters& Shader::parameters() const
{
    return m_parameters;
}

bool Shader::isEqualTo(const Vorn::Object* other) const
{
    const Shader* shader = static_cast<const Shader*>(other);
    // The pointer is not read until the base comparison has passed. Passing both end iterators
    // makes maps of different length unequal.
    return Vorn::Object::isEqualTo(other) && m_name == shader->m_name && m_type == shader->m_type &&
           std::equal(m_parameters.begin(), m_parameters.end(), shader->m_parameters.begin(),
                      shader->m_parameters.end(),
                      [](const auto& a, const auto& b) {
                          return a.first == b.first &&
                                 Detail::equalData(a.second.get(), b.second.get());
                      });
}

Vorn::ObjectPtr Shader::doCopy() const
{
    return new Shader(*this);
}

} // namespace VornScene
