#pragma once
// The MIME type of a scheme response, chosen from the body's leading bytes and the path.
#include <optional>
#include <string>
#include <string_view>

namespace quillory::schemes {

// How many leading bytes of a body the sniffer looks at; callers that stream a file read this
// much of it for typing.
inline constexpr std::size_t kSniffBytes = 64 * 1024;

// The type of a binary format recognised by its signature bytes (images, audio, video,
// archives, fonts, documents, executables), or nullopt for text, empty or unrecognised bytes.
// Any thread.
std::optional<std::string> sniff_binary_type(std::string_view leading_bytes);

// The suffix table: the text after the last "." of `path` (the whole path when it has none),
// "text/html" for any suffix the table does not name.
std::string_view mime_type_for_suffix(std::string_view path);

// A path ending in ".svg" is always "image/svg+xml"; otherwise a recognised binary format
// wins; otherwise the suffix table decides. Any thread.
std::string mime_type_for(std::string_view leading_bytes, std::string_view path);

}  // namespace quillory::schemes
