// Temporary files that killed saves leave behind do not pile up: the next save
// of the same file removes them before it writes, and leaves alone the
// temporary file of a save still under way and those of other files.
#include "config_file/ChildProcess.h"
#include "files/DurableSteps.h"
#include "files/ReplaceFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using kt41::files::DurableStep;
using kt41::files::ReplaceFile;
using kt41::testing::ChildEnd;
using kt41::testing::RunInChild;

class StaleTemporaries : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kt41_stale_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    std::set<std::string> Temporaries() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (name.front() == '.' && entry.path().extension() == ".tmp") {
                names.insert(name);
            }
        }
        return names;
    }
    static std::string ReadText(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // A temporary file as a save killed an hour ago left it.
    fs::path LeftAnHourAgo(const std::string& name) const {
        const fs::path path = dir / name;
        std::ofstream(path) << "half a file";
        const timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 3600, 0}};
        utimensat(AT_FDCWD, path.c_str(), times, 0);
        return path;
    }

    fs::path dir;
};

// Saves killed at every system call they make, one after the other: after
// the first save that runs to its end, none of their temporaries is left.
TEST_F(StaleTemporaries, KilledSavesLeaveNoneAfterTheNextSave) {
    const fs::path target = dir / "R50_№ 00042.c50";
    const std::string content(20000, 'c');
    std::size_t mostLeft = 0;
    int killed = 0;
    for (int killAt = 1;; ++killAt) {
        const ChildEnd end = RunInChild(
            [&](std::string&) { return ReplaceFile(target, content, nullptr) ? 0 : 1; }, killAt);
        if (!end.Traced) {
            GTEST_SKIP() << "this system does not let a test trace its child";
        }
        if (end.Exited) {
            ASSERT_EQ(end.ExitStatus, 0);
            break;
        }
        ++killed;
        mostLeft = std::max(mostLeft, Temporaries().size());
    }
    ASSERT_GT(mostLeft, 0u) << "no killed save left a temporary file: the test shows nothing";
    EXPECT_TRUE(Temporaries().empty()) << "after " << killed << " killed saves";
    EXPECT_EQ(ReadText(target), content);
}

TEST_F(StaleTemporaries, ASaveUnderWayAndOtherFilesKeepTheirs) {
    const fs::path target = dir / "R50_№ 00042.c50";
    const fs::path ownStale = LeftAnHourAgo(".R50_№ 00042.c50.0123456789abcdef.tmp");
    const fs::path othersStale = LeftAnHourAgo(".R50_№ 00043.c50.0123456789abcdef.tmp");
    const fs::path notATemporary = LeftAnHourAgo(".R50_№ 00042.c50.backup.tmp");
    // A save of the same file, held with its content on the disk under its
    // temporary name until the pipe says go on.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    const fs::path underWayMark = dir / "under-way";
    std::thread child([&] {
        const ChildEnd end = RunInChild([&](std::string&) {
            kt41::files::WatchDurableSteps([&](DurableStep step, const fs::path&) {
                if (step == DurableStep::ContentSynced) {
                    std::ofstream(underWayMark) << "";
                    char c;
                    (void)!read(go[0], &c, 1);
                }
            });
            return ReplaceFile(target, "the save under way", nullptr) ? 0 : 1;
        });
        EXPECT_TRUE(end.Exited);
        EXPECT_EQ(end.ExitStatus, 0) << "the save under way lost its temporary file";
    });
    for (int wait = 0; wait < 1000 && !fs::exists(underWayMark); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(fs::exists(underWayMark));
    const std::set<std::string> before = Temporaries();

    ASSERT_TRUE(ReplaceFile(target, "this save", nullptr));
    const std::set<std::string> after = Temporaries();
    EXPECT_FALSE(fs::exists(ownStale)) << "a killed save's temporary stayed";
    EXPECT_TRUE(fs::exists(othersStale)) << "another file's temporary was removed";
    EXPECT_TRUE(fs::exists(notATemporary)) << "a file that only looks like one was removed";
    // The save under way still has its temporary file, and ends well.
    std::set<std::string> held = before;
    held.erase(ownStale.filename().string());
    EXPECT_EQ(after, held);
    (void)!write(go[1], "g", 1);
    child.join();
    EXPECT_EQ(ReadText(target), "the save under way");
    close(go[0]);
    close(go[1]);
}

} // namespace
