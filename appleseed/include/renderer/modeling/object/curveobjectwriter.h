#pragma once

#include "main/dllsymbol.h"

namespace renderer
{

class CurveObject;

// Writes a curve object to a file in appleseed's .binarycurve format, version 2, which appleseed's
// reader turns back into the same segments: the 11 bytes "BINARYCURVE" and the version as a
// little-endian uint16, then the content in LZ4 blocks of 256 KiB of content each (the last holds
// what is left), each block a uint64 content size, a uint64 compressed size and the compressed
// bytes, all little-endian. The content is one block of strands (appleseed's reader keeps only the
// last block of a file, and has no object at all without one): a uint8 basis, a uint32 strand
// count, and per strand a uint32 point count n, n x 3 floats of positions, n floats of widths, n
// floats of opacities and n x 3 floats of colours.
//
// The block's basis is that of the segments as the object stores them: Linear (1) for an object of
// linear segments, whose strands appleseed cuts into a segment per two consecutive points; Bezier
// (2) for one of cubic segments, whose strands it cuts into windows of four points at a step of
// three. The object has already turned B-spline and Catmull-Rom windows into Bezier form, and a
// reader told "b-spline" would convert them a second time. Consecutive segments are one strand
// where they join exactly (the end point of one equal to the start of the next in position, width,
// opacity and colour, bit for bit), which the cut gives back as they were; elsewhere, and when a
// strand would pass 2^32 - 1 points, a new strand starts. An empty object is one block of no
// strands (of basis Linear for a linear object, Bezier otherwise).
//
// The file is written under a temporary name beside `filepath`, flushed to the disk and renamed to
// `filepath` once complete, the folder flushed after it: a failed write leaves no file under that
// name and an existing file there unchanged, a write reported done survives a crash right after,
// and a successful write replaces an existing file (a symbolic link by the file itself). Writes to
// different files may run on any threads at once.
class APPLESEED_DLLSYMBOL CurveObjectWriter
{
public:
    // Writes `object` to `filepath`. Returns false after an error message to the global logger
    // (writing nothing but in the last case, see there), for:
    // - "failed to write curve file: no file path." (a null filepath)
    // - "failed to write curve file <filepath>: <n1> linear and <n3> cubic segments, which no
    //   single file can hold." (an object holding both kinds)
    // - "failed to write curve file <filepath>: <count> strands do not fit a block." (more than
    //   2^32 - 1 strands)
    // - "failed to write curve file <filepath>: <the system's error text>." (a file that cannot be
    //   created, written, flushed, closed or renamed; an existing file that is not writable; a
    //   folder that cannot be flushed after the rename, which leaves the new file in place
    //   without the promise that it lasts a crash)
    static bool write(const CurveObject& object, const char* filepath);
};

} // namespace renderer
