#pragma once
// The system's description of a failed call, as the page sees it:
// "No such file or directory (os error 2)".
#include <string>
#include <system_error>

#include "base/error.hpp"

namespace quillory {

std::string os_error_text(int errnum);
// An input/output error (no prefix) from an errno value or a system error code.
Error io_error(int errnum);
Error io_error(const std::error_code& code);
// An error whose text is `context` and whose cause is `cause` with all of its own causes.
Error with_context(std::string context, const Error& cause);

}  // namespace quillory
