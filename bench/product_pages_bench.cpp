// The multiple product pages for a large shop: how long a run takes against writing the same
// bytes with plain file writes, and how the peak memory of `trolvane-cli pages` grows with the
// number of products. Run: build/bench/product_pages_bench
//
// The details files and pages are written under $TMPDIR/trolvane-pages-bench, removed at the
// end.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string_view>
#include <vector>

#include "catalogue/product_pages_job.h"
#include "core/atomic_file.h"
#include "core/settings.h"

using namespace trolvane;
namespace fs = std::filesystem;

namespace {

const fs::path& benchDir() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / "trolvane-pages-bench";
        fs::remove_all(d);
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

Settings largeShop() {
    Settings s;
    s.orderEmail = "orders@shop.example";
    s.cartScriptAddress = "/cgi-bin/shop.cgi";
    s.taxList = "Standard|20|Reduced|5|\n";
    s.deliveryList = "Post|4.50|Courier|12|\n";
    s.bottomLinkBar = {R"(<A HREF="/">Home</A> | <A HREF="/shop.html">Shop</A>)"};
    s.noMoreWarning = true;
    return s;
}

// A details file of `count` products, each with every key and a few lines of description.
const fs::path& detailsFile(int count) {
    static std::map<int, fs::path> files;
    fs::path& file = files[count];
    if (file.empty()) {
        file = benchDir() / ("shop-" + std::to_string(count) + ".inp");
        std::ofstream out(file);
        out << ">MAINTTL:Our shop\n>MAINIMG:shop.gif\n>MAINTXT:Everything\n"
               ">TTLIMG:title.gif\n>TTLSTR:The shop\n";
        for (int i = 0; i < count; ++i) {
            const std::string n = std::to_string(i);
            out << ">PRICE:" << i % 90 + 1 << ".99\n>NAME:Product number " << n << "\n>CATNO:C-"
                << n << "\n>SMLIMG:small" << n << ".gif\n>PRDIMG:big" << n
                << ".gif\n>PRDTTL:Product " << n
                << "\n>PRDSTL:A fine product\n>PRDTXT:The first line of its description.\n"
                << "A second line, and a third\nthat ends here.\n"
                << (i % 3 ? "" : ">TAX:5\n") << "}\n";
        }
    }
    return file;
}

catalogue::PagesResult runInto(const fs::path& folder, int count) {
    fs::create_directories(folder);
    Settings s = largeShop();
    catalogue::PagesRequest request;
    request.details.file = detailsFile(count);
    request.folder = folder;
    request.baseName = "products";
    return catalogue::runProductPages(s, request, {});
}

void pagesRun(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        if (runInto(benchDir() / "run", count).error != catalogue::PagesError::None)
            state.SkipWithError("the run failed");
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(pagesRun)->Arg(10000)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same pages' bytes, each written with one plain stream, then one sync of the folder's file
// system: what writing them durably must cost.
void plainWrites(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const fs::path made = benchDir() / "made";
    if (runInto(made, count).error != catalogue::PagesError::None) {
        state.SkipWithError("the run failed");
        return;
    }
    std::vector<std::pair<std::string, std::string>> pages;
    for (const auto& entry : fs::directory_iterator(made))
        if (entry.path().extension() == ".html")
            pages.emplace_back(entry.path().filename().string(), *readWholeFile(entry.path()));
    const fs::path plain = benchDir() / "plain";
    fs::create_directories(plain);
    for (auto _ : state) {
        for (const auto& [name, bytes] : pages) {
            std::ofstream out(plain / name);
            out << bytes;
        }
        if (!syncPending(plain))
            state.SkipWithError("the folder could not be synced");
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(plainWrites)->Arg(10000)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

// The peak resident set of `trolvane-cli pages` for a shop of range(0) products. A forked
// process starts with the resident set of the one it was forked from, so the command is
// started by a fresh helper (this program, run again with --peak-rss), whose own resident set
// is small, and which reports the command's peak.
void cliPeakMemory(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string details = detailsFile(count).string();
    const fs::path folder = benchDir() / ("cli-" + std::to_string(count));
    fs::create_directories(folder);
    const std::string settings = (benchDir() / "trolvane.ini").string();
    std::ofstream(settings) << "";
    const std::string command = fs::read_symlink("/proc/self/exe").string() + " --peak-rss " +
                                TROLVANE_CLI + " --settings " + settings + " pages --details " +
                                details + " -b products -d " + folder.string() + " --force";
    long peakKb = 0;
    for (auto _ : state) {
        FILE* helper = popen(command.c_str(), "r");
        if (!helper || std::fscanf(helper, "%ld", &peakKb) != 1 || pclose(helper) != 0)
            state.SkipWithError("trolvane-cli pages failed");
    }
    state.counters["peak_rss_kb"] = static_cast<double>(peakKb);
}
BENCHMARK(cliPeakMemory)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The helper: runs argv[0] with its arguments, its output discarded, and prints its peak
// resident set in kilobytes.
int reportPeakRss(char** argv) {
    const pid_t child = fork();
    if (child == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        execv(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    std::printf("%ld\n", usage.ru_maxrss);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::string_view(argv[1]) == "--peak-rss")
        return reportPeakRss(argv + 2);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(benchDir(), ec);
    return 0;
}
