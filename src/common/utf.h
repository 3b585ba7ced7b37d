// Unicode texts between UTF-8 and UTF-16, for the file formats that keep
// texts exactly (not through Windows-1251): what cannot be converted becomes
// U+FFFD, so nothing is dropped silently.
#pragma once

#include <string>
#include <string_view>

namespace ogl::utf {

// UTF-8 to UTF-16 (a malformed sequence becomes U+FFFD).
std::u16string to_utf16(std::string_view utf8);
// UTF-16 to UTF-8 (a lone half of a surrogate pair becomes U+FFFD).
std::string to_utf8(std::u16string_view utf16);

}  // namespace ogl::utf
