// oglavlenie-cli: the command-line front end.
#include <unistd.h>

#include <iostream>

#include "app/cli/commands.h"

int main(int argc, char** argv) {
    return ogl::cli::run(argc, argv, std::cout, std::cerr, ::isatty(2) != 0, /*exit_when_done=*/true);
}
