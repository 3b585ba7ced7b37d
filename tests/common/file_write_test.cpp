// Replacing a file: permissions kept, nothing lost when the write cannot
// complete, two writers never in each other's way.
#include "common/lines.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <thread>

#include "temp_folder.h"

namespace ogl {
namespace {

namespace fs = std::filesystem;

// Reads the file's metadata so the tests can compare mode, owner, group and inode.
struct stat stat_of(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st;
}

// Files of the folder, by name.
std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> out;
    // Sorting makes the result independent of directory order, so a leftover temporary or backup
    // file shows up as an extra name in an exact comparison.
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// A group other than the process's own, where the process may give files
// to it; nothing otherwise.
std::optional<gid_t> other_group(const fs::path& probe) {
    // Tries a few group ids in turn, skipping the effective group. The first chown that succeeds
    // both picks the group and leaves the probe file in it; uid -1 keeps the owner.
    for (gid_t gid : {gid_t{100}, gid_t{65534}, gid_t{1}}) {
        if (gid == ::getegid()) continue;
        if (::chown(probe.c_str(), static_cast<uid_t>(-1), gid) == 0) return gid;
    }
    return std::nullopt;
}

TEST(FileWrite, AReplacedFileKeepsItsModeAndGroupAndSoDoesItsPreviousCopy) {
    // Each mode, the read-only 0444 included, runs in a fresh folder.
    for (const mode_t mode : {mode_t{0640}, mode_t{0444}, mode_t{0664}, mode_t{0600}}) {
        test::TempFolder folder;
        const fs::path file = folder.path() / "content.xls";
        write_file_atomic(file, "old");
        // This moves the file into the other group, so the replaced file and its .bak must both
        // carry that group. Where no group could be set, only mode and owner are checked.
        const std::optional<gid_t> group = other_group(file);
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        write_file_atomic(file, "new", Sync::No, KeepPrevious{file.string() + ".bak", {}});
        for (const fs::path& p : {file, fs::path(file.string() + ".bak")}) {
            // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops
            // the file type bits.
            EXPECT_EQ(stat_of(p).st_mode & 07777, mode) << p << " mode " << std::oct << mode;
            if (group) {
                EXPECT_EQ(stat_of(p).st_gid, *group) << p;
            }
            EXPECT_EQ(stat_of(p).st_uid, ::geteuid()) << p;
        }
        EXPECT_EQ(read_file(file), "new");
        EXPECT_EQ(read_file(file.string() + ".bak"), "old");
        // Exactly two names are present, so no temporary file is left.
        EXPECT_EQ(names_in(folder.path()), (std::vector<std::string>{"content.xls", "content.xls.bak"}));
    }
}

TEST(FileWrite, ANewFileTakesTheUmask) {
    test::TempFolder folder;
    // umask is process wide, so it is restored right after the write to keep later tests
    // unaffected.
    const mode_t before = ::umask(027);
    write_file_atomic(folder.path() / "page.htm", "x");
    ::umask(before);
    EXPECT_EQ(stat_of(folder.path() / "page.htm").st_mode & 07777, 0640u);
}

// A page or bookmarks file that a build makes again with the same bytes stays
// the file it was; any other bytes, of any length, replace it; a synced save
// always writes.
TEST(FileWrite, AFileHoldingTheBytesAlreadyIsLeftAsItIs) {
    test::TempFolder folder;
    const fs::path file = folder.path() / "1995_06.htm";
    // The single differing byte sits 150000 bytes in, so only a comparison of the whole content
    // can notice it.
    const std::string page(200000, 'p');
    std::string other = page;
    other[150000] = 'q';
    struct Case {
        const char* what;
        std::string bytes;
        Sync sync;
        bool replaced;
    };
    const Case cases[] = {
        {"the same bytes", page, Sync::No, false},
        {"one byte other, far in", other, Sync::No, true},
        {"one byte shorter", page.substr(1), Sync::No, true},
        {"one byte longer", page + "p", Sync::No, true},
        {"nothing, for a file of bytes", std::string(), Sync::No, true},
        {"the same bytes, synced", page, Sync::Yes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from the same page, so the inode read next belongs to that page.
        write_file_atomic(file, page);
        const ino_t before = stat_of(file).st_ino;
        write_file_atomic(file, c.bytes, c.sync);
        EXPECT_EQ(read_file(file), c.bytes);
        // A changed inode means the file was replaced by a new one; the same inode means it was
        // left in place.
        EXPECT_EQ(stat_of(file).st_ino != before, c.replaced);
        EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"1995_06.htm"});
    }
}

TEST(FileWrite, TwoWritersOfOneFileNeverShareATemporaryFile) {
    test::TempFolder folder;
    const fs::path file = folder.path() / "content.xls";
    std::atomic<int> failures{0};
    // Each thread writes 200 times with its own fill byte. If they shared a temporary file, this
    // would show as a thrown error, mixed content or a leftover name.
    auto writer = [&](char fill) {
        for (int i = 0; i < 200; ++i) {
            try {
                write_file_atomic(file, std::string(1000, fill));
            } catch (const FileWriteError&) {
                ++failures;
            }
        }
    };
    std::thread a(writer, 'a'), b(writer, 'b');
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0);
    const std::string bytes = read_file(file);
    // The final content must be wholly one writer's, never a mix of the two.
    EXPECT_TRUE(bytes == std::string(1000, 'a') || bytes == std::string(1000, 'b'));
    EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"content.xls"});
}

// Runs `work` in a child process whose files may grow to `limit` bytes at
// most, as on a full disk; returns whether it threw FileWriteError.
bool fails_on_full_disk(rlim_t limit, const std::function<void()>& work) {
    // Forking confines the file size limit and the ignored signal to the child, so the test
    // process keeps writing normally.
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit lim{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        try {
            work();
        } catch (const FileWriteError&) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Exit code 3 comes only from a caught FileWriteError. A normal return exits 0, and any other
    // exception ends the child without a normal exit, so both of those count as false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 3;
}

TEST(FileWrite, ASaveThatCannotCompleteLeavesTheFileAndItsPreviousCopy) {
    test::TempFolder folder;
    const fs::path file = folder.path() / "content.xls";
    const fs::path bak = file.string() + ".bak";
    write_file_atomic(file, std::string(100, 'o'));
    write_file_atomic(bak, std::string(100, 'b'));
    const std::vector<std::string> before = names_in(folder.path());

    struct Case {
        const char* what;
        rlim_t limit;          // the disk's room for one file
        std::string bytes;     // the new version
        bool refused_at_last;  // before_replace throws
    };
    // Limit 500 refuses the 1000-byte new version. Limit 50 lets the 40 new bytes through but
    // refuses the copy of the 100-byte old file. The last case has no limit but a hook that
    // throws.
    const Case cases[] = {
        {"the new version does not fit", 500, std::string(1000, 'n'), false},
        {"the copy of the old one does not fit", 50, std::string(40, 'n'), false},
        {"refused at the last moment", RLIM_INFINITY, std::string(40, 'n'), true},
    };
    for (const Case& c : cases) {
        // The hook is set only for the last case; the other cases pass an empty function.
        const KeepPrevious keep{bak, c.refused_at_last ? std::function<void()>([] { throw FileWriteError("no"); })
                                                       : std::function<void()>()};
        EXPECT_TRUE(fails_on_full_disk(c.limit, [&] { write_file_atomic(file, c.bytes, Sync::Yes, keep); })) << c.what;
        EXPECT_EQ(read_file(file), std::string(100, 'o')) << c.what;
        EXPECT_EQ(read_file(bak), std::string(100, 'b')) << c.what;
        // Same names as before: no temporary file and no partial backup remains.
        EXPECT_EQ(names_in(folder.path()), before) << c.what;
    }
}

// Sets or clears the immutable attribute; false where the file system or the
// program's rights do not allow it.
bool set_immutable(const fs::path& file, bool on) {
    const int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        // Only the immutable bit changes; every other flag is written back as read.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

TEST(FileWrite, AnImmutableFileKeepsItsPreviousCopyToo) {
    test::TempFolder folder;
    const fs::path file = folder.path() / "content.xls";
    const fs::path bak = file.string() + ".bak";
    write_file_atomic(file, "current");
    write_file_atomic(bak, "older");
    // Setting the bit usually needs privileges, so the test skips where it fails.
    if (!set_immutable(file, true)) GTEST_SKIP() << "the file system here has no immutable files for this user";
    // The replacement must throw without having moved the current file to .bak.
    EXPECT_THROW(write_file_atomic(file, "new", Sync::No, KeepPrevious{bak, {}}), FileWriteError);
    // The bit is cleared before the checks so the folder can be removed afterwards.
    set_immutable(file, false);
    EXPECT_EQ(read_file(file), "current");
    EXPECT_EQ(read_file(bak), "older");
    EXPECT_EQ(names_in(folder.path()), (std::vector<std::string>{"content.xls", "content.xls.bak"}));
}

}  // namespace
}  // namespace ogl
