// A product of the shop's table for the forms that write one product's page or buttons: found
// by the catalogue number typed in the form.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/products.h"
#include "core/settings.h"

namespace trolvane {

struct TableProduct {
    std::optional<Product> product;
    std::string problem;  // what the owner is told when there is none
};
TableProduct tableProduct(const Settings& s, std::string_view catalogNumber);

}  // namespace trolvane
