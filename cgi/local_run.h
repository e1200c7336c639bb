// Where a script written for the local shop preview sends its mail and keeps its files,
// instead of the places the shop's server has. Empty for a script for the server: the
// writers then write exactly what they always write.
#pragma once

#include <string>

namespace trolvane {

struct LocalRun {
    std::string mailProgram;  // every mail of every variant, with the recipient as argument
    std::string filesDir;     // the cart script's temporary files and collected orders

    bool active() const { return !mailProgram.empty(); }
};

}  // namespace trolvane
