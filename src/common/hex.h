// The value of one hexadecimal digit, for the decoders of escaped texts
// ("%D0" in a link, "_x00E9_" in a package part).
#pragma once

namespace ogl {

// 0..15 for 0-9, a-f, A-F; -1 for any other character.
inline int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace ogl
