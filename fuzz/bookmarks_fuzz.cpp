// Fuzzes the reading of bookmarks pages (an issue's bookmarks file,
// all_bookmarks.htm) into an outline and the djvused script made of it: any
// bytes give a tree no deeper than the limit and a script that djvused ends
// where it should.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "publish/outline.h"

namespace {

int depth(const ogl::publish::Outline& outline) {
    int deepest = 0;
    for (const auto& item : outline) {
        const int d = 1 + depth(item.children);
        if (d > deepest) deepest = d;
    }
    return deepest;
}

bool ends_with(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view html(reinterpret_cast<const char*>(data), size);
    const ogl::publish::Outline outline = ogl::publish::parse_bookmarks(html);
    if (depth(outline) > ogl::publish::kMaxDepth + 1) std::abort();
    const std::string script = ogl::publish::outline_script(outline);
    if (outline.empty() ? script != "remove-outline\n" : !ends_with(script, "\n.\n")) std::abort();
    // The script's strings carry no raw byte djvused would misread.
    for (const char c : script)
        if (static_cast<unsigned char>(c) >= 0x80 || (static_cast<unsigned char>(c) < 0x20 && c != '\n')) std::abort();
    return 0;
}
