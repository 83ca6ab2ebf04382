#pragma once

#include "main/dllsymbol.h"
#include "renderer/modeling/scene/containers.h"

namespace renderer
{

class Entity;

// The containers that a scene shares with its assemblies: colours, textures, texture instances,
// shader groups, and the assemblies and assembly instances nested in it. Each container owns its
// entities, which get the group's parent entity as theirs. Not copyable.
class APPLESEED_DLLSYMBOL BaseGroup
{
public:
    // `parent` (which may be null) is the parent of every entity inserted into the containers.
    explicit BaseGroup(Entity* parent = nullptr);

    // Releases every entity of the containers.
    ~BaseGroup();

    BaseGroup(const BaseGroup&) = delete;
    BaseGroup& operator=(const BaseGroup&) = delete;

    ColorContainer& colors() const;
    TextureContainer& textures() const;
    TextureInstanceContainer& texture_instances() const;
    ShaderGroupContainer& shader_groups() const;
    AssemblyContainer& assemblies() const;
    AssemblyInstanceContainer& assembly_instances() const;

    // Releases every entity of the containers.
    void clear();

private:
    struct Impl;
    Impl* impl;
};

} // namespace renderer
