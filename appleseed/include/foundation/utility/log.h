/*
 * Turns each logging macro into a direct Logger::write() call at the place of use, the
 * per-severity forms fixing only the category.
 */
#pragma once

#include "foundation/utility/log/ilogtarget.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/log/logmessage.h"

// Write a printf-style message to a Logger with the caller's source location.
#define LOG(logger, category, ...) (logger).write((category), __FILE__, __LINE__, __VA_ARGS__)
// Arguments are evaluated even when the verbosity level drops the message, since the filtering
// happens inside write().
#define LOG_DEBUG(logger, ...) LOG(logger, foundation::LogMessage::Debug, __VA_ARGS__)
#define LOG_INFO(logger, ...) LOG(logger, foundation::LogMessage::Info, __VA_ARGS__)
#define LOG_WARNING(logger, ...) LOG(logger, foundation::LogMessage::Warning, __VA_ARGS__)
#define LOG_ERROR(logger, ...) LOG(logger, foundation::LogMessage::Error, __VA_ARGS__)
#define LOG_FATAL(logger, ...) LOG(logger, foundation::LogMessage::Fatal, __VA_ARGS__)
