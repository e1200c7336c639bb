// What every C++ test shares: whole files, a temporary folder named after the running test,
// the source tree, and golden files (set TROLVANE_UPDATE_GOLDEN=1 to rewrite them for review).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace trolvane::test {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path);
void writeFile(const fs::path& path, const std::string& bytes);
bool contains(const std::string& text, const std::string& part);

// The source tree: TROLVANE_SOURCE_DIR, which CTest sets for every test.
fs::path sourceDir();

// A fresh folder named after the running test (and the process), removed afterwards.
class TempDir {
  public:
    // `suffix` tells apart several folders of one test.
    explicit TempDir(const std::string& suffix = "");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& path() const { return m_path; }
    operator const fs::path&() const { return m_path; }
    fs::path operator/(const fs::path& name) const { return m_path / name; }

  private:
    fs::path m_path;
};

// Compares `actual` with the golden file `file` (a relative path is taken from the source
// tree), or rewrites it when asked to.
void expectGolden(const fs::path& file, const std::string& actual);

}  // namespace trolvane::test
