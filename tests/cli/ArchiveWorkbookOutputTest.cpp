/*
 * Covers the helpers that produce archive workbooks. One test finds the delivered template from
 * the program's path. Another writes a workbook from one archive record, with the serial number
 * and input types taken from a model on a fake driver, then reads it back through the openpyxl
 * reader. A third resolves the documents folder from user-dirs.dirs and chooses between the user's
 * template copy and the delivered one. The last maps output names to their partial-read names.
 * Tests that write files put them under the temporary directory with the process id in the name
 * and remove them afterwards.
 */
#include "cli/ArchiveWorkbookOutput.h"

#include "catalogue/ModelTexts.h"
#include "cli/ArchiveCommand.h"
#include "device/TKT41.h"
#include "support/FakeControllerDriver.h"
#include "support/OpenpyxlReader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <initializer_list>
#include <utility>

namespace kt41::cli {
namespace {

namespace fs = std::filesystem;

TEST(ArchiveWorkbookOutput, TheDeliveredTemplateIsFoundBesideTheProgram) {
    // kt41ctl in build/src/cli finds build/src/share/kt41-config, a link to data/.
    const fs::path found = DeliveredArchiveTemplate(fs::path(KT41CTL_PROGRAM));
    EXPECT_TRUE(fs::is_regular_file(found)) << found;
    EXPECT_EQ(found.filename(), fs::path(u8"Шаблон Orvald.xltx"));
}

TEST(ArchiveWorkbookOutput, TheWorkbookTakesTheSerialNumberAndInputTypesFromTheModel) {
    testing::FakeControllerDriver driver;
    device::TKT41 model(driver);
    model.ParamDevice.SerialNumber = 123;
    model.Input_P[0].InputType = 1; // pressure
    model.Input_P[1].InputType = 0; // position
    // The process id in the name keeps concurrent test runs from writing to the same workbook.
    const fs::path workbook =
        fs::temp_directory_path() / ("kt41ctl-archive-" + std::to_string(getpid()) + ".xlsx");
    device::TArxRecord record;
    record.Day = 5;
    record.Month = 3;
    record.Year = 22;
    record.Hour = 7;
    record.Temp = {21.5f, 20.0f, 19.5f, 55.0f, 45.0f, -3.5f, 60.0f, 50.0f};
    record.Analog = {0.45f, 57.0f, 0.0f, 100.0f};
    WriteArchiveWorkbookFile(workbook, DeliveredArchiveTemplate(fs::path(KT41CTL_PROGRAM)),
                             {record}, model.GetAnalogInputTypes(),
                             catalogue::GetSerialNumberText(model));
    const testing::ReadWorkbook book = testing::ReadWithOpenpyxl(workbook);
    // The file is removed before any assertion, so a failed check does not leave the workbook in
    // the temporary directory.
    fs::remove(workbook);
    ASSERT_EQ(book.ExitCode, 0);
    // The serial number 123 set on the model is expected as the five-character text "00123".
    EXPECT_EQ(book.At("K2").Value, "00123");
    EXPECT_EQ(book.At("E12").Value, "21.5");
    // The two neighbouring cells are expected to carry different number formats, in line with the
    // two different input types set on the model above.
    EXPECT_EQ(book.At("M12").Format, "0.00");
    EXPECT_EQ(book.At("N12").Format, "0");
    EXPECT_EQ(book.At("K16").Value, "Подпись   __________________________");
}

// The documents folder as the desktop names it in ~/.config/user-dirs.dirs,
// where the program's first start put the user's copy of the template.
TEST(ArchiveWorkbookOutput, TheUsersDocumentsFolderAndTemplateCopy) {
    const fs::path home = fs::temp_directory_path() / ("kt41ctl-home-" + std::to_string(getpid()));
    fs::create_directories(home / ".config");
    const fs::path config = home / ".config";
    struct Case {
        const char* UserDirs; // nullptr: no such file
        fs::path Documents;
    };
    // The four cases are: no file, which falls back to home/Documents; $HOME expanded inside a
    // longer path; an absolute path taken as it stands; and a bare $HOME, which yields the home
    // path with a trailing separator (home / "").
    for (const Case& c : {
             Case{nullptr, home / "Documents"},
             Case{"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                  "XDG_DOCUMENTS_DIR=\"$HOME/Документы\"\n",
                  home / u8"Документы"},
             Case{"XDG_DOCUMENTS_DIR=\"/srv/docs\"\n", fs::path("/srv/docs")},
             Case{"XDG_DOCUMENTS_DIR=\"$HOME\"\n", home / ""},
         }) {
        SCOPED_TRACE(c.UserDirs != nullptr ? c.UserDirs : "none");
        // The file is deleted first so that one case's user-dirs.dirs never carries over into the
        // next case, above all the case without a file.
        fs::remove(config / "user-dirs.dirs");
        if (c.UserDirs != nullptr) {
            std::ofstream(config / "user-dirs.dirs") << c.UserDirs;
        }
        EXPECT_EQ(UserDocumentsFolder(home.string(), ""), c.Documents);
        // An empty config argument must give the same answer as naming home/.config explicitly.
        EXPECT_EQ(UserDocumentsFolder(home.string(), config.string()), c.Documents);
    }

    // The copy is taken when it is there, else the delivered template.
    const fs::path documents = home / "Documents";
    const fs::path program(KT41CTL_PROGRAM);
    // Before any copy exists, the delivered template is the default.
    EXPECT_EQ(DefaultArchiveTemplate(program, documents), DeliveredArchiveTemplate(program));
    const fs::path copy = UserArchiveTemplate(documents);
    EXPECT_EQ(copy, documents / "Orvald" / u8"Конфигурация KT-41" / u8"Шаблоны_Архива" /
                        u8"Архив KT-41.xltx");
    fs::create_directories(copy.parent_path());
    // Only the copy's existence counts here, so any content will do.
    std::ofstream(copy) << "edited";
    EXPECT_EQ(DefaultArchiveTemplate(program, documents), copy);
    fs::remove_all(home);
}

TEST(ArchiveWorkbookOutput, APartialReadIsKeptUnderANameThatSaysSo) {
    for (const auto& [path, partial] : std::initializer_list<std::pair<std::string, std::string>>{
             {"archive.csv", "archive.partial.csv"},
             {"/data/Архив № 00123.xlsx", "/data/Архив № 00123.partial.xlsx"},
             {"out", "out.partial"},
             {"dir.v2/out", "dir.v2/out.partial"},
             {".csv", ".csv.partial"},
         }) {
        // The cases show that ".partial" goes before the last extension of the file name only. A
        // dot in a folder name ("dir.v2") is ignored, and a name that is nothing but a leading-dot
        // extension (".csv") gets the suffix appended.
        EXPECT_EQ(PartialFileName(path), partial);
    }
}

} // namespace
} // namespace kt41::cli
