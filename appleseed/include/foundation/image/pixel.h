/*
 * The channel formats that canvases and tiles record; enumerators count up from 0.
 */
#pragma once

namespace foundation
{

enum PixelFormat
{
    PixelFormatUInt8,
    PixelFormatUInt16,
    PixelFormatUInt32,
    PixelFormatHalf,
    PixelFormatFloat,
    PixelFormatDouble
};

} // namespace foundation
