#ifndef VORNAPPLESEED_ENTITY_ALGO_H
#define VORNAPPLESEED_ENTITY_ALGO_H

#include "VornAppleseed/Export.h"

#include "Vorn/Exception.h"

#include "foundation/utility/autoreleaseptr.h"
#include "renderer/api/entity.h"

#include <cstddef>
#include <limits>
#include <string>

// Unique entity names within an appleseed container.
//
// Principles: entity names must be unique within an appleseed container, and the library's
// creators cannot know what the caller's containers already hold, so every entity they insert
// goes through insertEntityWithUniqueName, and the name it returns is the one to refer to the
// entity by. Only the container passed in is searched: equal names in other containers do not
// collide. Ownership of the entity passes to the container; if an exception leaves the function,
// the entity has not been inserted, it is released, and the container is unchanged. No state,
// no locks: two insertions into one container must not run at once. No messages.
//
// Thrown (Vorn::Exception), before anything is looked up or inserted:
// - "Entity is null."
// - "Entity name \"<name>\" contains a NUL character." (the NUL shown as \0)

namespace VornAppleseed
{

namespace EntityAlgo
{

namespace Detail
{

// appleseed takes names as C strings, which end at the first NUL: "a\0b" would be looked up and
// stored as "a". Throws Vorn::Exception "Entity name \"<name>\" contains a NUL character.", the
// NUL written as \0, when `name` holds one. Compiled into the library, so that the template
// below keeps only its own steps in the caller's build.
VORNAPPLESEED_API void refuseNulInName(const std::string& name);

} // namespace Detail

// Names the entity after the first free candidate in the container and inserts it there, returning
// that name:
// - the candidates are the base name itself, then the base name followed by "_" and a counter
//   from 2 up (wood, wood_2, wood_3, ...), each tested with one lookup, without bound and without
//   skipping;
// - names that merely look generated are ordinary names: a container holding wood_2 but not wood
//   gives wood;
// - the base name is taken literally, whatever characters it holds ("50%" gives 50%, then 50%_2);
// - whatever name the entity was created with is overwritten, before insertion.
// Throws for a null entity or a name holding a NUL (above), and what the container throws (and
// std::bad_alloc).
template <typename ContainerType, typename EntityType>
std::string insertEntityWithUniqueName(ContainerType& container,
                                       foundation::auto_release_ptr<EntityType> entity,
                                       const std::string& name)
{
    if (!entity)
    {
        throw Vorn::Exception("Entity is null.");
    }
    Detail::refuseNulInName(name);

    std::string uniqueName(name);
    if (container.get_by_name(uniqueName.c_str()))
    {
        // Candidates are composed rather than formatted, so that no character of the base name
        // can act as a directive. The prefix is built once; each probe only rewrites the counter.
        // Room for "_" and any counter.
        const std::size_t suffixSize = 1 + std::numeric_limits<int>::digits10 + 1;
        uniqueName.reserve(name.size() + suffixSize);
        uniqueName.push_back('_');
        const std::size_t prefixSize = uniqueName.size();
        int counter = 2;
        do
        {
            uniqueName.resize(prefixSize);
            uniqueName += std::to_string(counter++);
        } while (container.get_by_name(uniqueName.c_str()));
    }

    // Named before insertion: the container indexes an entity by the name it has when inserted.
    entity->set_name(uniqueName.c_str());
    container.insert(entity);
    return uniqueName;
}

} // namespace EntityAlgo

} // namespace VornAppleseed

#endif // VORNAPPLESEED_ENTITY_ALGO_H
