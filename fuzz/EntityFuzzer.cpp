// Colour entities, textures and texture instances inserted under hostile base names into shared
// containers. Only Vorn::Exception escapes; each call adds exactly its entities; every returned
// name is the name of an entity in its container, the base name or the base name and a counter;
// names within a container stay unique.

#include "FuzzInput.h"

#include "VornAppleseed/ColorAlgo.h"
#include "VornAppleseed/TextureAlgo.h"

#include "renderer/api/color.h"
#include "renderer/api/entity.h"
#include "renderer/api/scene.h"
#include "renderer/api/texture.h"
#include "renderer/api/utility.h"

#include <Imath/ImathColor.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

namespace
{

// Walks the container by index, not by name, so two entities with the same name are both seen: the
// second insert into the set returns false and stops the run. An empty container passes.
template <typename Container>
void checkUnique(const Container& container)
{
    std::set<std::string> names;
    for (size_t i = 0; i < container.size(); ++i)
    {
        const char* name = container.get_by_index(i)->get_name();
        FuzzInput::check(names.insert(name).second, "two entities share a name", name);
    }
}

// `name` is an entity of `container` and was made from `base`.
template <typename Container>
void checkName(const Container& container, const std::string& name, const std::string& base)
{
    // The null test comes first, since get_name() may not be called on a failed lookup. Comparing
    // the whole std::string with the entity's C string also fails a returned name that holds a
    // NUL, because the C string ends there.
    const auto* entity = container.get_by_name(name.c_str());
    FuzzInput::check(entity != nullptr && name == entity->get_name(),
                     "the returned name is not the entity's", name);
    // The size test demands at least one character after the underscore and keeps
    // name[base.size()] in range. For the base "wood", "wood_2" counts; "wood_" has 5 characters,
    // not more than 5, and fails; "wood_2a" fails because the search from index 5 finds the "a".
    const bool counted = name.size() > base.size() + 1 && name.compare(0, base.size(), base) == 0 &&
                         name[base.size()] == '_' &&
                         name.find_first_not_of("0123456789", base.size() + 1) == std::string::npos;
    FuzzInput::check(name == base || counted, "the returned name is not made from the base", name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput::Source in(data, size);
    // The containers live for the whole run, so later insertions meet the names left by earlier
    // ones. Being local, they start empty for the next input.
    renderer::TypedEntityVector<renderer::ColorEntity> colours;
    renderer::TypedEntityVector<renderer::Texture> textures;
    renderer::TypedEntityVector<renderer::TextureInstance> instances;
    const foundation::SearchPaths searchPaths;

    // The count is drawn once, and the loop also ends when the bytes run out. From then on each
    // draw would give its lowest value, so further passes would just repeat the empty base name.
    for (int n = in.in(0, 24); n > 0 && !in.empty(); --n)
    {
        // Names come from a few fragments, so bases repeat. "wood" followed by "_2" also gives the
        // base "wood_2", which can collide with a counted name made from "wood".
        const std::string base = in.name();
        // Taken before the call, so that both a success and a refusal can be measured against
        // them.
        const size_t coloursBefore = colours.size(), texturesBefore = textures.size(),
                     instancesBefore = instances.size();
        if (in.boolean())
        {
            const float grey = in.anyFloat();
            const Imath::Color3f colour = in.boolean()
                                              ? Imath::Color3f(grey)
                                              : Imath::Color3f(grey, in.anyFloat(), in.anyFloat());
            // The entity pointer selects the outcome: non-null means an entity was inserted under
            // the returned name, null means the colour was given as text and nothing was inserted.
            std::pair<std::string, renderer::ColorEntity*> made;
            if (!FuzzInput::onlyVornExceptions(
                    [&]
                    { made = VornAppleseed::ColorAlgo::createColorEntity(colours, colour, base); }))
            {
                // A refusal (a NUL in the name) comes before anything is inserted.
                FuzzInput::check(colours.size() == coloursBefore, "a refused colour was inserted");
                continue;
            }
            FuzzInput::check(colours.size() == coloursBefore + (made.second ? 1 : 0),
                             "a colour call added the wrong number of entities");
            if (made.second)
            {
                checkName(colours, made.first, base);
                // Compares addresses, which is stricter than checkName(): another entity carrying
                // the same name would pass there but not here.
                FuzzInput::check(colours.get_by_name(made.first.c_str()) == made.second,
                                 "the returned colour is not the one named");
            }
            else
            {
                // The text itself is not compared with the grey value; it just has to be there.
                FuzzInput::check(!made.first.empty(), "a grey gave no text");
            }
        }
        else
        {
            // Up to 12 arbitrary bytes, so the file name need not exist and may hold a NUL.
            const std::string file = in.text(12);
            std::string made;
            const bool alpha = in.boolean();
            if (!FuzzInput::onlyVornExceptions(
                    [&]
                    {
                        made = alpha ? VornAppleseed::TextureAlgo::createAlphaMapTextureEntity(
                                           textures, instances, searchPaths, base, file)
                                     : VornAppleseed::TextureAlgo::createTextureEntity(
                                           textures, instances, searchPaths, base, file);
                    }))
            {
                // One call fills two containers, so both are compared: a refusal after the first
                // insertion would leave a texture without its instance.
                FuzzInput::check(textures.size() == texturesBefore &&
                                     instances.size() == instancesBefore,
                                 "a refused texture was inserted");
                continue;
            }
            FuzzInput::check(textures.size() == texturesBefore + 1 &&
                                 instances.size() == instancesBefore + 1,
                             "a texture call added the wrong number of entities");
            // The old entries occupy indices 0 to texturesBefore - 1, so an appended texture sits
            // at texturesBefore. The count check above has to come first, as it guarantees that
            // this index exists.
            const renderer::Texture* texture = textures.get_by_index(texturesBefore);
            checkName(textures, texture->get_name(), base);
            // The returned name is the instance's, and its base is the texture's final name, not
            // the drawn one. A texture that ended up as "wood_2" needs the instance
            // "wood_2_instance", or that with a counter, such as "wood_2_instance_3".
            checkName(instances, made, std::string(texture->get_name()) + "_instance");
        }
    }
    checkUnique(colours);
    checkUnique(textures);
    checkUnique(instances);
    return 0;
}
