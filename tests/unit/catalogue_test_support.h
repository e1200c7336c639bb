// Helpers shared by the catalogue tests: temporary directories, whole files and golden
// files. Set TROLVANE_UPDATE_GOLDEN=1 to rewrite the golden files for review.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace catalogue_test {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A fresh directory named after the running test, removed afterwards.
class TempDir {
  public:
    // `suffix` tells apart several folders of one test.
    explicit TempDir(const std::string& suffix = "") {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("trolvane-") + info->test_suite_name() + "-" +
                           info->name() + suffix;
        for (char& c : name)
            if (c == '/')
                c = '_';
        m_path = fs::temp_directory_path() / name;
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    ~TempDir() { fs::remove_all(m_path); }
    const fs::path& path() const { return m_path; }
    fs::path operator/(const std::string& name) const { return m_path / name; }

  private:
    fs::path m_path;
};

inline fs::path goldenDir() {
    if (const char* source = std::getenv("TROLVANE_SOURCE_DIR"); source && *source)
        return fs::path(source) / "tests" / "unit" / "golden";
    return fs::path(__FILE__).parent_path() / "golden";
}

// Compares `actual` with the golden file `name`, or rewrites it when asked to.
inline void expectGolden(const std::string& name, const std::string& actual) {
    const fs::path file = goldenDir() / name;
    if (const char* update = std::getenv("TROLVANE_UPDATE_GOLDEN"); update && *update == '1') {
        fs::create_directories(file.parent_path());
        writeFile(file, actual);
        return;
    }
    ASSERT_TRUE(fs::exists(file)) << "missing golden file " << file
                                  << "; run with TROLVANE_UPDATE_GOLDEN=1 and review it";
    EXPECT_EQ(actual, readFile(file)) << "differs from " << file;
}

}  // namespace catalogue_test
