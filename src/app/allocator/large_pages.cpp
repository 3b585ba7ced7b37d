// Built into each program that allocates through mimalloc.
//
// The stages touch tens of megabytes of fresh memory in a fraction of a
// second: as 4 KiB pages that is some ten thousand page faults a run, and on
// a virtual machine each fault costs more than the work done in its page.
// Asked for large (2 MiB) pages, mimalloc backs its segments with them where
// the system allows (transparent huge pages on request, Debian's default),
// and the faults drop to a few hundred; where it does not, nothing changes.
//
// mimalloc settles how it takes memory from the system when it starts, at
// the first allocation of any library, before the program's constructors
// run. The program's pre-initialisers run earlier still: one of them sets
// the option there, unless the environment sets MIMALLOC_LARGE_OS_PAGES
// itself ("0" turns it off).
#include <cstring>

#include <mimalloc.h>

namespace {

void ask_for_large_pages(int, char**, char** envp) {
    for (char** e = envp; e && *e; ++e)
        if (std::strncmp(*e, "MIMALLOC_LARGE_OS_PAGES=", 24) == 0) return;
    mi_option_enable(mi_option_large_os_pages);
}

[[gnu::used, gnu::section(".preinit_array")]] void (*const ask_for_large_pages_first)(int, char**,
                                                                                      char**) = ask_for_large_pages;

}  // namespace
