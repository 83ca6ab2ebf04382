#ifndef VORNAPPLESEED_COLOR_ALGO_H
#define VORNAPPLESEED_COLOR_ALGO_H

#include "VornAppleseed/Export.h"

#include "renderer/api/color.h"
#include "renderer/api/entity.h"

#include <Imath/ImathForward.h>

#include <string>
#include <utility>

// Toolkit colours as appleseed colour parameters.
//
// Principles: appleseed takes a colour-valued parameter either as a number (a grey) or as the name
// of a colour entity, and the caller writes whichever text comes back where the colour goes.
// Entities created here belong to the caller's container; the pointer returned with them does
// not own. Names are made unique within that container (EntityAlgo), so refer to an entity by
// the returned name only. No messages, no state, no locks: two calls into one container must not
// run at once.

namespace VornAppleseed
{

namespace ColorAlgo
{

// A grey (red == green == blue, exactly; a NaN channel is never grey) returns the text of its red
// channel with nine significant digits (0.5 gives "0.5", 1 gives "1", 0.18 gives "0.180000007",
// infinities "inf" and "-inf") and a null pointer, leaving the container untouched. Any other
// colour becomes a colour entity with the one parameter "color_space" = "linear_rgb" and the
// values red, green, blue (as given, bit for bit), inserted under the name made unique from
// `name`; the result is that name and the entity. A name holding a NUL character is refused
// before anything is made, grey or not. Throws what appleseed throws, the container then
// unchanged, and Vorn::Exception:
// - "Colour name \"<name>\" contains a NUL character." (the NUL shown as \0)
VORNAPPLESEED_API std::pair<std::string, renderer::ColorEntity*>
createColorEntity(renderer::TypedEntityVector<renderer::ColorEntity>& colours,
                  const Imath::Color3<float>& colour, const std::string& name);

} // namespace ColorAlgo

} // namespace VornAppleseed

#endif // VORNAPPLESEED_COLOR_ALGO_H
