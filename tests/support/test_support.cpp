/*
 * File helpers, the temporary folder and the golden file check that the tests build on. Relative
 * golden paths are resolved against sourceDir, and the environment decides whether expectGolden
 * compares or rewrites.
 */
#include "tests/support/test_support.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace trolvane::test {

// A file that cannot be opened reads as empty text; where the difference matters, check that it
// exists first, as expectGolden does.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

fs::path sourceDir() {
    const char* dir = std::getenv("TROLVANE_SOURCE_DIR");
    return dir && *dir ? fs::path(dir) : fs::path(TROLVANE_SOURCE_DIR_DEFAULT);
}

TempDir::TempDir(const std::string& suffix) {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "trolvane-";
    name += info ? std::string(info->test_suite_name()) + "-" + info->name() : "test";
    name += suffix + "-" + std::to_string(::getpid());
    // Parameterized tests have a "/" in their names, which would otherwise make nested folders.
    for (char& c : name)
        if (c == '/')
            c = '_';
    m_path = fs::temp_directory_path() / name;
    fs::remove_all(m_path);
    fs::create_directories(m_path);
}

// A failed test's folder stays for its files to be looked at; the next run starts it afresh.
TempDir::~TempDir() {
    if (testing::Test::HasFailure())
        return;
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(m_path, ec);
}

// In update mode nothing is compared, so a rewritten file passes. A missing file ends only this
// function, and the calling test carries on.
void expectGolden(const fs::path& file, const std::string& actual) {
    const fs::path golden = file.is_relative() ? sourceDir() / file : file;
    if (const char* update = std::getenv("TROLVANE_UPDATE_GOLDEN"); update && *update == '1') {
        fs::create_directories(golden.parent_path());
        writeFile(golden, actual);
        return;
    }
    ASSERT_TRUE(fs::exists(golden))
        << "missing golden file " << golden << "; run with TROLVANE_UPDATE_GOLDEN=1 and review it";
    EXPECT_EQ(actual, readFile(golden))
        << "differs from " << golden << "; run with TROLVANE_UPDATE_GOLDEN=1 and review it";
}

}  // namespace trolvane::test
