// Texts for .xlsx fixtures written in the tests' own Windows-1251.
#pragma once

#include <string>

#include "common/cp1251.h"

namespace ogl::test {

// Windows-1251 text as UTF-8, with "{check}" standing for a character the
// code page lacks (U+2713).
inline std::string utf8_with_check(const std::string& text) {
    std::string out = cp1251::to_utf8(text);
    const std::string marker = "{check}";
    for (auto at = out.find(marker); at != std::string::npos; at = out.find(marker, at))
        out.replace(at, marker.size(), "\xE2\x9C\x93");
    return out;
}

}  // namespace ogl::test
