// Importing a large spreadsheet into the product table and writing the table back, against
// reading and writing the same bytes with libcsv alone: time and peak memory, each run in a
// child process of its own so that its peak is its own; and the import taken into a table that
// already holds half of its products, as the Import of the Products window and the command
// line do. Run: build/bench/products_table_bench [ROWS]; it prints each at ROWS, at half of
// them and at 300,000 rows, to show how time and memory grow.
#include <csv.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/products.h"

using namespace trolvane;

namespace {

// A shop export: quoted names with commas, descriptions over two lines, a picture list.
std::string spreadsheet(int rows) {
    std::string text = "ID,Type,SKU,Name,Published,Regular price,Description,Images\n";
    for (int i = 0; i < rows; ++i) {
        const std::string n = std::to_string(i);
        text += n + ",simple,SKU-" + n + ",\"Mug " + n + ", blue\",1," +
                std::to_string(i % 90 + 1) + ".99,\"A \"\"large\"\" mug.\nDishwasher safe.\"," +
                "\"https://shop.example/img/" + n + ".jpg, https://shop.example/img/" + n +
                "b.jpg\"\n";
    }
    return text;
}

// libcsv alone: every field kept, then every record written back, quoted by the library.
std::size_t libraryAlone(const std::string& text) {
    struct Records {
        std::vector<std::vector<std::string>> all;
        std::vector<std::string> record;
    } records;
    csv_parser parser;
    csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI);
    const auto field = [](void* s, std::size_t length, void* data) {
        static_cast<Records*>(data)->record.emplace_back(static_cast<const char*>(s), length);
    };
    const auto record = [](int, void* data) {
        auto* r = static_cast<Records*>(data);
        r->all.push_back(std::move(r->record));
        r->record.clear();
    };
    csv_parse(&parser, text.data(), text.size(), field, record, &records);
    csv_fini(&parser, field, record, &records);
    csv_free(&parser);
    std::string out;
    for (const auto& r : records.all) {
        for (std::size_t i = 0; i < r.size(); ++i) {
            if (i)
                out += ',';
            const std::size_t at = out.size();
            out.resize(at + r[i].size() * 2 + 2);
            out.resize(at + csv_write(out.data() + at, out.size() - at, r[i].data(), r[i].size()));
        }
        out += "\r\n";
    }
    return out.size();
}

// The table: the import with its mapping and checks, then products.csv's text.
std::size_t table(const std::string& text) {
    const ImportResult imported = importProducts(text);
    if (imported.products.empty())
        std::abort();
    return productsText(imported.products).size();
}

// The import merged into a table holding every other of its products, then products.csv's
// text: half the rows replace a row of their catalogue number, half are added.
std::size_t intoTable(const std::string& text) {
    ImportResult imported = importProducts(text);
    std::vector<Product> earlier;
    for (std::size_t i = 0; i < imported.products.size(); i += 2)
        earlier.push_back(imported.products[i]);
    const std::vector<Product> merged =
        mergeProducts(std::move(earlier), std::move(imported.products));
    return productsText(merged).size();
}

struct Measure {
    double seconds;
    long peakKilobytes;
};

// Runs `work` on a fresh spreadsheet of `rows` in a child; the time of the work alone and the
// child's peak resident memory less that of the spreadsheet's text.
Measure measure(int rows, const std::function<std::size_t(const std::string&)>& work) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        std::abort();
    const pid_t child = fork();
    if (child == 0) {
        const std::string text = spreadsheet(rows);
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        const auto start = std::chrono::steady_clock::now();
        if (work(text) == 0)
            std::abort();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const long base = before.ru_maxrss;
        if (write(pipeEnds[1], &seconds, sizeof seconds) != sizeof seconds ||
            write(pipeEnds[1], &base, sizeof base) != sizeof base)
            _exit(1);
        _exit(0);
    }
    Measure m{};
    long base = 0;
    if (read(pipeEnds[0], &m.seconds, sizeof m.seconds) != sizeof m.seconds ||
        read(pipeEnds[0], &base, sizeof base) != sizeof base)
        std::abort();
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    m.peakKilobytes = usage.ru_maxrss - base;
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    constexpr int kLargeImport = 300000;
    const int rows = argc > 1 ? std::atoi(argv[1]) : 50000;
    std::printf("%8s  %-14s %10s %12s\n", "rows", "run", "seconds", "peak KiB");
    for (const int n : {rows / 2, rows, kLargeImport}) {
        if (n == kLargeImport && rows >= kLargeImport)
            break;
        const Measure library = measure(n, libraryAlone);
        const Measure products = measure(n, table);
        const Measure merged = measure(n, intoTable);
        std::printf("%8d  %-14s %10.3f %12ld\n", n, "libcsv alone", library.seconds,
                    library.peakKilobytes);
        std::printf("%8d  %-14s %10.3f %12ld\n", n, "product table", products.seconds,
                    products.peakKilobytes);
        std::printf("%8d  %-14s %10.2f %12.2f\n", n, "ratio", products.seconds / library.seconds,
                    static_cast<double>(products.peakKilobytes) /
                        static_cast<double>(library.peakKilobytes));
        std::printf("%8d  %-14s %10.3f %12ld\n", n, "into the table", merged.seconds,
                    merged.peakKilobytes);
    }
    return 0;
}
