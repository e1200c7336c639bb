// The settings file as read at start-up, then written and read again: the second reading
// must give the same file.
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "core/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trolvane;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    Settings first;
    readSettings(in, first);
    const std::string written = settingsText(first);
    std::istringstream again(written);
    Settings second;
    readSettings(again, second);
    if (settingsText(second) != written)
        std::abort();
    return 0;
}
