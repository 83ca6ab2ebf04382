// needs renderer/api/frame.h: the tile callback interface only forward-declares the frame.
#include "renderer/api/rendering.h"

void name_of(const renderer::Frame* frame, const char*& name)
{
    name = frame->get_name();
}
