/*
 * Turns errno values and system error codes into I/O errors carrying the system's text and number,
 * and wraps one error under a context message.
 */
#include "services/paths/io_error.hpp"

#include <cstring>

namespace quillory {

std::string os_error_text(int errnum) {
  // std::error_code::message is strerror's text, and thread-safe, unlike strerror.
  return std::generic_category().message(errnum) + " (os error " + std::to_string(errnum) + ")";
}

Error io_error(int errnum) { return Error::io(os_error_text(errnum)); }

Error io_error(const std::error_code& code) {
  // Only generic and system codes go to the "(os error N)" form; other categories keep their own
  // message.
  if (code.category() == std::generic_category() || code.category() == std::system_category()) {
    return io_error(code.value());
  }
  return Error::io(code.message());
}

Error with_context(std::string context, const Error& cause) {
  return Error::other(std::move(context)).caused_by(cause.value());
}

}  // namespace quillory
