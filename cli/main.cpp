/*
 * Hands the arguments and the standard streams to runCli, whose result becomes the exit code.
 */
#include <iostream>

#include "cli/cli.h"

int main(int argc, char** argv) {
    return trolvane::cli::runCli(argc, argv, std::cout, std::cerr);
}
