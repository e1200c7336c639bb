#include <iostream>

#include "cli.h"

int main(int argc, char** argv) {
    return trolvane::cli::runCli(argc, argv, std::cout, std::cerr);
}
