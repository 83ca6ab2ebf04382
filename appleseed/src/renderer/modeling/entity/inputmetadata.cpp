/*
 * Builds the dictionaries of text that describe a model and its inputs. The private input() writes
 * the entries that every input has, and the public function for each input type adds what is
 * particular to it, such as child dictionaries for entity kinds or bounds. model() fills a
 * dictionary of its own, since a model has no type or use. Nothing is kept between calls: each
 * result is a fresh dictionary returned by value.
 */
#include "renderer/modeling/entity/inputmetadata.h"

namespace renderer
{
namespace input_metadata
{

namespace
{

// The type text is written as given, so each caller below must pass one of the names listed in the
// header.
foundation::Dictionary input(const char* name, const char* label, const char* type, const Use use,
                             const char* default_value)
{
    foundation::Dictionary result;
    result.insert("name", name);
    result.insert("label", label);
    result.insert("type", type);
    result.insert("use", use == Required ? "required" : "optional");
    if (default_value)
        result.insert("default", default_value);
    return result;
}

// Turns a mask into a child dictionary by testing it against each row of the table. For Colors |
// TextureInstances, 1 | 2 = 3, the result holds "color" and "texture_instance"; a mask of 0 gives
// an empty dictionary.
foundation::Dictionary entity_types_of(const int entity_types)
{
    struct Kind
    {
        EntityTypes type;
        const char* key;
        const char* label;
    };
    // A new EntityTypes bit needs a row here, since a bit without one is dropped with no error.
    static const Kind kinds[] = {
        {Colors, "color", "Colors"},
        {TextureInstances, "texture_instance", "Texture Instances"},
        {EnvironmentEDFs, "environment_edf", "Environment EDFs"},
        {EnvironmentShaders, "environment_shader", "Environment Shaders"},
        {ShaderGroups, "shader_group", "Shader Groups"},
        {BSDFs, "bsdf", "BSDFs"},
        {BSSRDFs, "bssrdf", "BSSRDFs"},
        {EDFs, "edf", "EDFs"},
        {SurfaceShaders, "surface_shader", "Surface Shaders"},
        {Volumes, "volume", "Volumes"},
    };
    foundation::Dictionary result;
    for (const Kind& kind : kinds)
    {
        if (entity_types & kind.type)
            result.insert(kind.key, kind.label);
    }
    return result;
}

// The type is read only when there is a value, so the two nulls of unbounded() add no key at all.
void insert_bound(foundation::Dictionary& input, const char* key, const Bound bound)
{
    if (bound.value)
    {
        input.insert(
            key, foundation::Dictionary().insert("value", bound.value).insert("type", bound.type));
    }
}

} // namespace

foundation::Dictionary colormap(const char* name, const char* label, const int entity_types,
                                const Use use, const char* default_value)
{
    return input(name, label, "colormap", use, default_value)
        .insert("entity_types", entity_types_of(entity_types));
}

foundation::Dictionary color(const char* name, const char* label, const Use use,
                             const char* default_value)
{
    return input(name, label, "color", use, default_value)
        .insert("entity_types", entity_types_of(Colors));
}

foundation::Dictionary numeric(const char* name, const char* label, const Use use,
                               const char* default_value, const Bound min, const Bound max)
{
    foundation::Dictionary result = input(name, label, "numeric", use, default_value);
    insert_bound(result, "min", min);
    insert_bound(result, "max", max);
    return result;
}

foundation::Dictionary boolean(const char* name, const char* label, const char* default_value)
{
    return input(name, label, "boolean", Optional, default_value);
}

foundation::Dictionary entity(const char* name, const char* label, const int entity_types,
                              const Use use)
{
    return input(name, label, "entity", use, nullptr)
        .insert("entity_types", entity_types_of(entity_types));
}

foundation::Dictionary text(const char* name, const char* label, const Use use,
                            const char* default_value)
{
    return input(name, label, "text", use, default_value);
}

foundation::Dictionary model(const char* name, const char* label, const bool default_model)
{
    foundation::Dictionary result;
    result.insert("name", name);
    result.insert("label", label);
    // For other models the key is left out, not set to "false", so a reader must test whether it
    // exists.
    if (default_model)
        result.insert("default_model", "true");
    return result;
}

} // namespace input_metadata
} // namespace renderer
