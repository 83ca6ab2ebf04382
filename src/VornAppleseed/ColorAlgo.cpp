#include "VornAppleseed/ColorAlgo.h"

#include "VornAppleseed/EntityAlgo.h"

#include "NulCharacters.h"

#include "foundation/utility/autoreleaseptr.h"
#include "renderer/api/utility.h"

#include <Imath/ImathColor.h>

#include <boost/lexical_cast.hpp>

std::pair<std::string, renderer::ColorEntity*> VornAppleseed::ColorAlgo::createColorEntity(
    renderer::TypedEntityVector<renderer::ColorEntity>& colours, const Imath::Color3<float>& colour,
    const std::string& name)
{
    // Refused whether or not an entity is made, so that a caller's bad name never depends on the
    // colour it happens to go with.
    NulCharacters::refuse("Colour name", name);

    // Exact comparison on purpose: a near-grey is a colour, and a NaN compares unequal, so it
    // always gets an entity rather than a number text appleseed could not read.
    if (colour.x == colour.y && colour.x == colour.z)
    {
        // lexical_cast writes nine significant digits, enough to give back the very float.
        return {boost::lexical_cast<std::string>(colour.x), nullptr};
    }

    const float rgb[3] = {colour.x, colour.y, colour.z};
    const renderer::ColorValueArray values(3, rgb);
    renderer::ParamArray params;
    params.insert("color_space", "linear_rgb");

    foundation::auto_release_ptr<renderer::ColorEntity> entity =
        renderer::ColorEntityFactory::create(name.c_str(), params, values);
    renderer::ColorEntity* const created = entity.get();
    std::string uniqueName = EntityAlgo::insertEntityWithUniqueName(colours, entity, name);
    return {std::move(uniqueName), created};
}
