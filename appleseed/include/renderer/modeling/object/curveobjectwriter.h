#pragma once

#include "main/dllsymbol.h"

namespace renderer
{

class CurveObject;

// Writes a curve object to a file in appleseed's .binarycurve format, version 1 (uncompressed):
// the 11 bytes "BINARYCURVE", the version as a little-endian uint16, then blocks until the end of
// the file, each a uint8 basis, a uint32 strand count, and per strand a uint32 vertex count n,
// n x 3 floats of positions, n floats of widths, n floats of opacities and n x 3 floats of
// colours, all little-endian.
//
// Every stored segment becomes a strand of its own, so that a reader rebuilds the object's
// segments exactly: first one block of basis Linear (1) holding each curve-1 segment as a strand
// of its 2 points, then one block of basis Bezier (2) holding each curve-3 segment as a strand of
// its 4 control points. The basis is that of the data as stored, not the object's: the object has
// already turned B-spline and Catmull-Rom windows into Bezier form, and a reader told "b-spline"
// would convert them a second time. A kind of segment the object does not hold gives no block (an
// empty object gives the header alone).
class APPLESEED_DLLSYMBOL CurveObjectWriter
{
public:
    // Writes `object` to `filepath`, replacing any file there. Returns false, with an error through
    // the global logger, when `filepath` is null, when the file cannot be opened or written (the
    // partly written file is then removed), or when a kind of segment has more than 2^32 - 1
    // segments (a block's count is a uint32). Messages:
    // - failed to write curve file: no file path.
    // - failed to write curve file <filepath>: <the system's reason>.
    // - failed to write curve file <filepath>: <count> segments do not fit a block.
    static bool write(const CurveObject& object, const char* filepath);
};

} // namespace renderer
