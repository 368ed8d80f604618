// A configuration file, a workbook or a CSV file saved just before a power
// loss is whole afterwards: what reaches the disk is watched step by step, and
// the file takes its name only after its whole content is on the disk, and
// the name itself is on the disk once the folder has been flushed.
#include "cli/ArchiveCommand.h"
#include "config_file/ConfigFile.h"
#include "device/TKT41.h"
#include "files/DurableSteps.h"
#include "support/FakeControllerDriver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kt41::files::DurableStep;

struct Seen {
    DurableStep Step;
    fs::path Path;
    std::string Content; // of the file, when the step concerns one
};

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class DurableSaves : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kt41_durable_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        kt41::files::WatchDurableSteps([this](DurableStep step, const fs::path& path) {
            seen.push_back({step, path, fs::is_regular_file(path) ? ReadText(path) : ""});
        });
    }
    void TearDown() override {
        kt41::files::WatchDurableSteps({});
        fs::remove_all(dir);
    }

    fs::path dir;
    std::vector<Seen> seen;
};

TEST_F(DurableSaves, EachFileTakesItsNameOnlyWhenItIsWholeOnTheDisk) {
    kt41::testing::FakeControllerDriver unused;
    kt41::device::TKT41 model(unused);
    model.Contour1.Tnorm = 57;
    const std::string workbookTemplate =
        std::string(KT41_SOURCE_DATA_DIR) + "/Шаблоны_Архива/Шаблон Orvald.xltx";
    struct Case {
        const char* Name;
        std::string File;
        std::function<bool(const std::string&)> Save;
    };
    for (const Case& c : {
             Case{"configuration", "R50_№ 00042.c50",
                  [&](const std::string& path) {
                      return kt41::config_file::SaveToFile(model, path);
                  }},
             Case{"CSV", "archive.csv",
                  [&](const std::string& path) {
                      std::string why;
                      return kt41::cli::SaveArchiveRecords(path, "", {}, why);
                  }},
             Case{"workbook", "archive.xlsx",
                  [&](const std::string& path) {
                      std::string why;
                      return kt41::cli::SaveArchiveRecords(path, workbookTemplate, {}, why);
                  }},
         }) {
        SCOPED_TRACE(c.Name);
        const fs::path target = dir / c.File;
        for (const bool over : {false, true}) {
            SCOPED_TRACE(over ? "over the previous file" : "a new file");
            seen.clear();
            ASSERT_TRUE(c.Save(target.string()));
            // A power loss at any moment finds the previous file or the new
            // one, whole: the content is flushed under the temporary name in
            // the same folder, then renamed, then the folder is flushed.
            ASSERT_EQ(seen.size(), 3u);
            EXPECT_EQ(seen[0].Step, DurableStep::ContentSynced);
            EXPECT_EQ(seen[0].Path.parent_path(), dir);
            EXPECT_NE(seen[0].Path, target);
            EXPECT_EQ(seen[0].Content, ReadText(target)) << "flushed before it was whole";
            EXPECT_EQ(seen[1].Step, DurableStep::Renamed);
            EXPECT_EQ(seen[1].Path, target);
            EXPECT_EQ(seen[2].Step, DurableStep::FolderSynced);
            EXPECT_EQ(seen[2].Path, dir);
        }
    }
}

} // namespace
