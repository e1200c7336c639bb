// How long the writers take for a large shop: the cart script, and a one-page
// catalogue with a long product list inserted. Run: build/bench/writers_bench
#include <benchmark/benchmark.h>

#include <sstream>

#include "catalogue/one_page.h"
#include "catalogue/product_list.h"
#include "cgi/cart_script.h"
#include "cgi/cart_script_options.h"

using namespace trolvane;

namespace {

Settings largeShop() {
    Settings s;
    s.OrderEmail = "orders@shop.example";
    s.calcTax = true;
    s.showDelivery = true;
    s.saveTaxMethodsAndCharges = "Standard|20|Reduced|5|Exempt|0|Later|-1|\n";
    s.saveDeliveryMethodsAndCharges = "Post|4.50|Courier|12|Collect|0|\n";
    splitAllLists(s);
    return s;
}

std::vector<catalogue::ProductRow> products(int count) {
    std::vector<catalogue::ProductRow> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({"C-" + std::to_string(i), std::to_string(i % 90 + 1) + ".99",
                        "Product number " + std::to_string(i)});
    return rows;
}

// One run per language: 0 English, 1 German, 2 Spanish.
void cartScript(benchmark::State& state) {
    CartScriptOptions options = cartScriptOptions(largeShop());
    options.language = kLanguages.at(static_cast<std::size_t>(state.range(0))).language;
    state.SetLabel(std::string(languageName(options.language)));
    for (auto _ : state) {
        std::ostringstream out;
        writeCartScript(out, options);
        benchmark::DoNotOptimize(out.str());
    }
}
BENCHMARK(cartScript)->DenseRange(0, 2);

void pageWithProductList(benchmark::State& state) {
    const Settings s = largeShop();
    const catalogue::OnePageOptions options = catalogue::onePageOptions(s);
    const auto rows = products(static_cast<int>(state.range(0)));
    std::ostringstream fragment;
    catalogue::WriteProductList(fragment, rows, catalogue::listingOptions(s), 1000);
    const std::string page = catalogue::onePageTemplate(options);
    for (auto _ : state) {
        std::ostringstream out;
        catalogue::WriteOutCatalogue(out, page, options, fragment.str());
        benchmark::DoNotOptimize(out.str());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(pageWithProductList)->Arg(100)->Arg(2000);

}  // namespace

BENCHMARK_MAIN();
