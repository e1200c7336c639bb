// The shop's two mail addresses, for orders and for enquiries, as both front ends keep them.
#pragma once

#include "core/settings.h"

namespace trolvane {

// Each address stands in for the other when it is empty. False, changing nothing, when both are
// empty: a shop needs one.
bool shareMailAddresses(Settings& s);

}  // namespace trolvane
