// Fuzzes the rewriting of a converted page's annotation script (the output of
// `djvused -e output-ant`): links into the archive folder made relative, link
// pieces joined. A script with no link into the folder comes back unchanged,
// and joining twice changes nothing more than joining once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "publish/links.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view script(reinterpret_cast<const char*>(data), size);
    int changed = 0;
    const std::string relative = ogl::publish::relative_links(script, "/srv/pub архив", &changed);
    if (changed == 0 && relative != script) std::abort();
    int joined = 0;
    const std::string once = ogl::publish::join_link_pieces(relative, &joined);
    if (joined == 0 && once != relative) std::abort();
    int again = 0;
    const std::string twice = ogl::publish::join_link_pieces(once, &again);
    if (again != 0 || twice != once) std::abort();
    return 0;
}
