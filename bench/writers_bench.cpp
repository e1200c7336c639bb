// How long the writers take for a large shop: the cart script, and a one-page
// catalogue with a long product list inserted. Run: build/bench/writers_bench
#include <benchmark/benchmark.h>

#include <sstream>
#include <streambuf>

#include "catalogue/one_page.h"
#include "catalogue/product_list.h"
#include "cgi/cart_script.h"
#include "cgi/cart_script_options.h"
#include "core/text_lines.h"

using namespace trolvane;

namespace {

Settings largeShop() {
    Settings s;
    s.orderEmail = "orders@shop.example";
    s.chargeTax = true;
    s.showDelivery = true;
    s.taxList = "Standard|20|Reduced|5|Exempt|0|Later|-1|\n";
    s.deliveryList = "Post|4.50|Courier|12|Collect|0|\n";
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

// Takes what is written and keeps none of it, so that a benchmark measures the writer and
// not the growing of a buffer that holds its output.
class Discard : public std::streambuf {
  protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

struct PageInput {
    catalogue::OnePageOptions options;
    std::string page, fragment, written;
};

PageInput pageInput(int rows) {
    const Settings s = largeShop();
    PageInput input{
        .options = catalogue::onePageOptions(s), .page = {}, .fragment = {}, .written = {}};
    std::ostringstream fragment;
    catalogue::writeProductListFragment(fragment, products(rows), catalogue::listingOptions(s),
                                        1000);
    input.fragment = fragment.str();
    input.page = catalogue::onePageTemplate(input.options);
    std::ostringstream written;
    catalogue::writeOnePageCatalogue(written, input.page, input.options, input.fragment);
    input.written = written.str();
    return input;
}

// The one-page writer with a product list of N rows inserted; its floor below writes the
// same bytes in one go. The ratio of the two stays flat as N grows when the writer is linear.
void pageWithProductList(benchmark::State& state) {
    const PageInput input = pageInput(static_cast<int>(state.range(0)));
    Discard sink;
    std::ostream out(&sink);
    for (auto _ : state)
        catalogue::writeOnePageCatalogue(out, input.page, input.options, input.fragment);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.written.size()));
}
BENCHMARK(pageWithProductList)->Arg(100)->Arg(2000)->Arg(20000);

void pageBytesWrittenPlainly(benchmark::State& state) {
    const PageInput input = pageInput(static_cast<int>(state.range(0)));
    Discard sink;
    std::ostream out(&sink);
    for (auto _ : state) {
        for (std::string_view line : fileLines(input.written)) out << line << '\n';
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.written.size()));
}
BENCHMARK(pageBytesWrittenPlainly)->Arg(100)->Arg(2000)->Arg(20000);

}  // namespace

BENCHMARK_MAIN();
