#pragma once

// Private to the layer: the metadata that entity factories give of their model and of its inputs
// (get_model_metadata(), get_input_metadata()), built the one way every factory shares. Each
// input is a dictionary of texts:
// - "name", "label", "type" ("colormap", "color", "numeric", "boolean", "entity" or "text") and
//   "use" ("required" or "optional");
// - "default", the text the model uses when the input is not set (absent when the model has
//   none);
// - "entity_types", for inputs that may name entities: a child dictionary from each kind of
//   entity the input takes ("color", "texture_instance", "environment_edf", "environment_shader",
//   "shader_group", "bsdf", "bssrdf", "edf", "surface_shader", "volume") to its label;
// - "min" and "max", for numeric inputs with bounds: child dictionaries of "value" and "type"
//   ("hard": the model's limit, "soft": a user interface's suggestion).
// A model's metadata holds its "name" and "label", and "default_model" = "true" for the model a
// family uses when none is named.

#include "foundation/utility/containers/dictionary.h"

namespace renderer
{
namespace input_metadata
{

// The kinds of entity an input may name, besides taking a literal value.
enum EntityTypes
{
    Colors = 1 << 0,
    TextureInstances = 1 << 1,
    EnvironmentEDFs = 1 << 2,
    EnvironmentShaders = 1 << 3,
    ShaderGroups = 1 << 4,
    BSDFs = 1 << 5,
    BSSRDFs = 1 << 6,
    EDFs = 1 << 7,
    SurfaceShaders = 1 << 8,
    Volumes = 1 << 9
};

enum Use
{
    Required,
    Optional
};

// A bound of a numeric input; a null value is no bound.
struct Bound
{
    const char* value;
    const char* type;
};

inline Bound hard(const char* value)
{
    return {value, "hard"};
}

inline Bound soft(const char* value)
{
    return {value, "soft"};
}

inline Bound unbounded()
{
    return {nullptr, nullptr};
}

// An input taking a number, or the name of an entity of `entity_types` (an EntityTypes mask):
// "colormap" inputs may be textured, "color" ones not. A null default_value leaves "default" out.
foundation::Dictionary colormap(const char* name, const char* label, const int entity_types,
                                const Use use, const char* default_value);
foundation::Dictionary color(const char* name, const char* label, const Use use,
                             const char* default_value);

foundation::Dictionary numeric(const char* name, const char* label, const Use use,
                               const char* default_value, const Bound min = unbounded(),
                               const Bound max = unbounded());

foundation::Dictionary boolean(const char* name, const char* label, const char* default_value);

// An input naming an entity of `entity_types`, without a default.
foundation::Dictionary entity(const char* name, const char* label, const int entity_types,
                              const Use use);

foundation::Dictionary text(const char* name, const char* label, const Use use,
                            const char* default_value);

foundation::Dictionary model(const char* name, const char* label, const bool default_model = false);

} // namespace input_metadata
} // namespace renderer
