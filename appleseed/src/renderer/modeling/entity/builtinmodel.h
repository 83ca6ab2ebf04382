#pragma once

// Private to the layer: the built-in models of the entity families whose factories only describe
// them (lights, environment EDFs, environment shaders, materials). Nothing is rendered, so a model
// is its name, its label and its inputs, and every factory of a family is the same code around
// another description: BUILTIN_MODEL_FACTORY defines a factory's members from one.

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/containers/dictionary.h"
#include "renderer/modeling/entity/inputmetadata.h"
#include "renderer/utility/paramarray.h"

namespace renderer
{

struct BuiltinModel
{
    const char* name;
    const char* label;
    // The model its family uses when none is named.
    bool default_model;
    // Appends the inputs of the model itself, without those its whole family shares.
    void (*add_inputs)(foundation::DictionaryArray& metadata);
};

// An entity of a built-in model: what its family's base class holds, and the model's name.
template <typename Base>
class BuiltinEntity : public Base
{
public:
    // model: a string that outlives the entity.
    BuiltinEntity(const char* model, const char* name, const ParamArray& params)
        : Base(name, params), m_model(model)
    {
    }

    void release() override { delete this; }

    const char* get_model() const override { return m_model; }

private:
    const char* const m_model;
};

// For families without inputs of their own.
inline void add_no_common_input_metadata(foundation::DictionaryArray&) {}

} // namespace renderer

// Defines the members of Factory, whose create() returns an auto_release_ptr<Entity>, from the
// BuiltinModel `description`; add_common appends the inputs that the whole family shares.
#define BUILTIN_MODEL_FACTORY(Factory, Entity, description, add_common)                            \
    void Factory::release()                                                                        \
    {                                                                                              \
        delete this;                                                                               \
    }                                                                                              \
    const char* Factory::get_model() const                                                         \
    {                                                                                              \
        return description.name;                                                                   \
    }                                                                                              \
    foundation::Dictionary Factory::get_model_metadata() const                                     \
    {                                                                                              \
        return input_metadata::model(description.name, description.label,                          \
                                     description.default_model);                                   \
    }                                                                                              \
    foundation::DictionaryArray Factory::get_input_metadata() const                                \
    {                                                                                              \
        foundation::DictionaryArray metadata;                                                      \
        description.add_inputs(metadata);                                                          \
        add_common(metadata);                                                                      \
        return metadata;                                                                           \
    }                                                                                              \
    foundation::auto_release_ptr<Entity> Factory::create(const char* name,                         \
                                                         const ParamArray& params) const           \
    {                                                                                              \
        return foundation::auto_release_ptr<Entity>(                                               \
            new BuiltinEntity<Entity>(description.name, name, params));                            \
    }
