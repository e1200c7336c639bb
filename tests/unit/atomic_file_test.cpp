/*
 * Runs atomic writes, pending files and whole-file reads against a real temporary directory. Each
 * test makes its own TempDir, passes a callback that fills a stream, and then checks both the
 * returned FileWrite value and what is left on disk: text, permission bits, links. Some also count
 * the directory entries, which is how a leftover temporary file shows up, so adding a file to such
 * a test changes the expected number.
 */
#include "core/atomic_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>

#include "tests/support/test_support.h"

using namespace trolvane;
using trolvane::test::readFile;
using trolvane::test::TempDir;
using trolvane::test::writeFile;
namespace fs = std::filesystem;

namespace {

// The returned callback streams the text first and reports ok afterwards. With ok false, the text
// is therefore already on the stream when the write is told to fail, as in a write broken off
// halfway.
auto writing(std::string text, bool ok = true) {
    return [text = std::move(text), ok](std::ostream& out) {
        out << text;
        return ok;
    };
}

std::size_t filesIn(const fs::path& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {}));
}

TEST(AtomicFile, ReplacesWholeOrNotAtAll) {
    TempDir dir;
    const fs::path file = dir / "page.html";
    EXPECT_EQ(writeFileAtomically(file, writing("first\n")), FileWrite::Written);
    // Mode 0640 differs from the 0644 that a new file gets under the common umask 022, so finding
    // it after the second write shows it came from the earlier file.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    EXPECT_EQ(writeFileAtomically(file, writing("half", false)), FileWrite::NotWritten);
    EXPECT_EQ(readFile(file), "first\n") << "a failed write keeps the earlier file";
    EXPECT_EQ(filesIn(dir.path()), 1u) << "and leaves no temporary file behind";

    EXPECT_EQ(writeFileAtomically(file, writing("second\n")), FileWrite::Written);
    EXPECT_EQ(readFile(file), "second\n");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // A missing parent directory and a target that is itself a directory both count as NotCreated,
    // unlike the callback's own failure above, which is NotWritten.
    EXPECT_EQ(writeFileAtomically(dir / "missing" / "x.html", writing("x")), FileWrite::NotCreated);
    EXPECT_EQ(writeFileAtomically(dir.path(), writing("x")), FileWrite::NotCreated);
}

// Each write has a temporary file of its own, created where nothing had its name: two
// threads writing the same file never mix their texts, and a new file gets the permissions
// the umask gives it.
TEST(AtomicFile, WritersAtOnceEachPlaceAWholeText) {
    TempDir dir;
    const fs::path file = dir / "shared.ini";
    const auto writer = [&](char c) {
        for (int n = 0; n < 40; ++n)
            EXPECT_EQ(writeFileAtomically(file, writing(std::string(1 << 16, c))),
                      FileWrite::Written);
    };
    std::thread a(writer, 'a'), b(writer, 'b');
    a.join();
    b.join();
    const std::string text = readFile(file);
    EXPECT_TRUE(text == std::string(1 << 16, 'a') || text == std::string(1 << 16, 'b'));
    EXPECT_EQ(filesIn(dir.path()), 1u);

    // The umask belongs to the whole process, so it changes only after both threads are joined and
    // is put back right after the write. 0666 less 022 leaves the 0644 checked below.
    const mode_t mask = ::umask(022);
    EXPECT_EQ(writeFileAtomically(dir / "new.txt", writing("x")), FileWrite::Written);
    ::umask(mask);
    EXPECT_EQ(fs::status(dir / "new.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
}

TEST(AtomicFile, ALinkKeepsPointingAtTheReplacedFile) {
    TempDir dir;
    writeFile(dir / "real.html", "old");
    fs::create_symlink(dir / "real.html", dir / "link.html");
    EXPECT_EQ(writeFileAtomically(dir / "link.html", writing("new")), FileWrite::Written);
    EXPECT_TRUE(fs::is_symlink(dir / "link.html"));
    EXPECT_EQ(readFile(dir / "real.html"), "new");
}

TEST(AtomicFile, ADeviceIsWrittenInPlaceNeverReplaced) {
    if (!fs::is_character_file("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // This device can be opened but refuses data as if the disk were full, hence NotWritten and
    // not NotCreated.
    EXPECT_EQ(writeFileAtomically("/dev/full", writing(std::string(1 << 16, 'x'))),
              FileWrite::NotWritten);
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// A pending file is placed like an atomic write's: the link followed, the permissions kept.
TEST(AtomicFile, PendingFilesArePlacedOrDiscarded) {
    TempDir dir;
    writeFile(dir / "real.html", "old");
    fs::permissions(dir / "real.html", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink(dir / "real.html", dir / "link.html");
    writeFile(pendingPath(dir / "link.html"), "new");
    EXPECT_TRUE(placePending(dir / "link.html"));
    EXPECT_TRUE(fs::is_symlink(dir / "link.html"));
    EXPECT_EQ(readFile(dir / "real.html"), "new");
    EXPECT_EQ(fs::status(dir / "real.html").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    writeFile(pendingPath(dir / "other.html"), "half");
    discardPending(dir / "other.html");
    EXPECT_FALSE(placePending(dir / "none" / "x.html"));
    // The two entries are real.html and link.html: one pending file was moved into place, the
    // other discarded.
    EXPECT_EQ(filesIn(dir.path()), 2u);
}

TEST(AtomicFile, WholeFilesAreRead) {
    TempDir dir;
    writeFile(dir / "empty.txt", "");
    // The explicit length 5 is needed because the literal holds a zero byte, at which a plain C
    // string would end after "a".
    writeFile(dir / "bytes.txt", std::string("a\0\r\n\xE9", 5));
    EXPECT_EQ(readWholeFile(dir / "empty.txt"), std::string());
    EXPECT_EQ(readWholeFile(dir / "bytes.txt"), std::string("a\0\r\n\xE9", 5));
    EXPECT_EQ(readWholeFile(dir / "none.txt"), std::nullopt);
    EXPECT_EQ(readWholeFile(dir.path()), std::nullopt);
}

}  // namespace
