#pragma once

#include "foundation/utility/log.h"
#include "main/dllsymbol.h"

namespace renderer
{

// The renderer's logger, created on first use (thread-safe) and alive until the process exits.
APPLESEED_DLLSYMBOL foundation::Logger& global_logger();

} // namespace renderer

// Write a printf-style message to the global logger with the caller's source location.
#define RENDERER_LOG(category, ...) LOG(renderer::global_logger(), category, __VA_ARGS__)
#define RENDERER_LOG_DEBUG(...) LOG_DEBUG(renderer::global_logger(), __VA_ARGS__)
#define RENDERER_LOG_INFO(...) LOG_INFO(renderer::global_logger(), __VA_ARGS__)
#define RENDERER_LOG_WARNING(...) LOG_WARNING(renderer::global_logger(), __VA_ARGS__)
#define RENDERER_LOG_ERROR(...) LOG_ERROR(renderer::global_logger(), __VA_ARGS__)
#define RENDERER_LOG_FATAL(...) LOG_FATAL(renderer::global_logger(), __VA_ARGS__)
