// Templates that are damaged or made to harm: each is refused with a reason the
// user reads, before much is read or unpacked, and the workbook it would have
// replaced stays as it was. Run under the sanitizers too (scripts/test).
#include "spreadsheet/ArchiveWorkbook.h"
#include "spreadsheet/WorkbookError.h"
#include "spreadsheet/ZipPackage.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace kt41::spreadsheet {
namespace {

namespace fs = std::filesystem;

// The template every case starts from; KT41_SOURCE_DATA_DIR is supplied by the build.
const fs::path kTemplate = fs::path(KT41_SOURCE_DATA_DIR) / "Шаблоны_Архива" / "Шаблон Orvald.xltx";
constexpr const char* kSheet = "xl/worksheets/sheet1.xml";
// Written to the target before each case, so the test can tell whether the target was touched.
constexpr const char* kPrevious = "the previous export";

// Reads the whole file as raw bytes. A missing or unreadable file yields an empty string, because
// the stream gives no characters.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Binary mode keeps the bytes unchanged. The temporary stream is flushed and closed at the end of
// the statement.
void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Replaces only the first occurrence. If `from` is absent, it records a nonfatal failure naming it
// and returns the text unchanged, so a template whose markup no longer matches shows up as a
// failure rather than passing unnoticed.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// A header row and one record, the cells an export does not fill "---".
ArchiveSheet OneRecord() {
    // Every cell starts as "---" in a table of 2 rows by kTableColumns. Only the two header texts
    // and the record's first two cells are set.
    Cell blank;
    blank.Text = "---";
    ArchiveSheet sheet;
    sheet.Table.assign(2, std::vector<Cell>(kTableColumns, blank));
    sheet.Table[0][0].Text = "№";
    sheet.Table[0][1].Text = "Дата";
    sheet.Table[1][0].What = Cell::Kind::Number;
    sheet.Table[1][0].Number = 1;
    sheet.Table[1][1].What = Cell::Kind::Date;
    sheet.Table[1][1].Day = std::chrono::year(2022) / 3 / 5;
    sheet.SerialNumber = "00123";
    sheet.DateText = "11.12.2026";
    return sheet;
}

class HostileTemplate : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps concurrent test programs out of each other's folder. remove_all
        // first clears anything left by an earlier run that did not reach TearDown.
        folder_ = fs::temp_directory_path() / ("kt41-hostile-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Writes the bytes into the test's folder and returns the path; a second call with the same
    // name overwrites the file.
    fs::path File(const std::string& name, const std::string& bytes) {
        WriteBytes(folder_ / name, bytes);
        return folder_ / name;
    }
    // The delivered template with one change made to its package.
    fs::path Changed(const std::function<void(ZipPackage&)>& change) {
        // Each call rereads the delivered template, so changes never pile up. Every result shares
        // the name changed.xltx, so the latest call's package replaces the earlier one.
        ZipPackage package(ReadBytes(kTemplate));
        change(package);
        return File("changed.xltx", package.Save());
    }
    // The delivered template with its first sheet's text changed.
    fs::path SheetChanged(const std::function<std::string(std::string)>& change) {
        return Changed([&](ZipPackage& p) { p.Write(kSheet, change(p.Read(kSheet))); });
    }
    fs::path RowsAdded(const std::string& rows) {
        return SheetChanged([&](std::string sheet) {
            // The rows go just before the closing tag, so they follow the template's own rows.
            return Replaced(sheet, "</sheetData>", rows + "</sheetData>");
        });
    }

    fs::path folder_;
};

// Each case builds its template only when its turn comes, after the earlier cases have run. The
// target is then reset to kPrevious and the export must throw a WorkbookError whose message
// contains Reason. Whether it throws or not, the target must still hold kPrevious.
TEST_F(HostileTemplate, IsRefusedWithItsReasonAndTheOldWorkbookStays) {
    struct Case {
        const char* What;
        std::function<fs::path()> Make;
        const char* Reason; // a part of the reason the user reads
    };
    // Nine nested entities, each naming the previous one ten times: a is 10 characters, b is 100,
    // and so on up to i at 10^9 characters, about a gigabyte if &i; were expanded.
    const std::string billionLaughs =
        "<?xml version=\"1.0\"?><!DOCTYPE workbook [<!ENTITY a \"aaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c "
        "\"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
        "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e "
        "\"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
        "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\"><!ENTITY g "
        "\"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">"
        "<!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\"><!ENTITY i "
        "\"&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;\">]>";
    const Case cases[] = {
        {"not a zip", [&] { return File("text.xltx", "just some text"); }, "не архив zip"},
        {"empty", [&] { return File("empty.xltx", ""); }, "файл шаблона пуст"},
        {"truncated",
         [&] {
             const std::string bytes = ReadBytes(kTemplate);
             // Cutting the file in half drops the end of the archive, where a zip keeps its
             // central directory. It is expected to be refused with the same reason as plain text.
             return File("half.xltx", bytes.substr(0, bytes.size() / 2));
         },
         "не архив zip"},
        {"a zip bomb: a sheet of 40 MB",
         [&] {
             // 40 << 20 is 41,943,040 spaces. They pack small, so only the unpacked size can
             // trigger the refusal, and the message is expected to name 40 MB.
             return Changed([](ZipPackage& p) { p.Write(kSheet, std::string(40 << 20, ' ')); });
         },
         "слишком велика (40 МБ"},
        {"a part packed a thousandfold",
         [&] {
             // 4 << 20 is 4,194,304 zero bytes, well under the 40 MB case. This size alone is not
             // what the refusal is expected to rest on; the expected reason is the packing ratio
             // that the case name gives as about a thousand.
             return Changed(
                 [](ZipPackage& p) { p.Write("xl/media/image1.bin", std::string(4 << 20, '\0')); });
         },
         "архив-бомба"},
        {"an external entity",
         [&] {
             return SheetChanged([](std::string sheet) {
                 // The entity is placed in cell B11, so resolving it would put the named file's
                 // text into the sheet. The expected refusal comes from the DTD itself.
                 return "<!DOCTYPE worksheet [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" +
                        Replaced(sheet, "<c r=\"B11\" s=\"7\" t=\"n\"></c>",
                                 "<c r=\"B11\" t=\"inlineStr\"><is><t>&x;</t></is></c>");
             });
         },
         "первый лист шаблона объявляет тип документа (DTD)"},
        {"billion laughs",
         [&] {
             return Changed([&](ZipPackage& p) {
                 // &i; is put right after <sheets>, so reading the sheet list would reach the
                 // expansion.
                 std::string book = p.Read("xl/workbook.xml");
                 p.Write("xl/workbook.xml",
                         billionLaughs + Replaced(book, "<sheets>", "<sheets>&i;"));
             });
         },
         "часть xl/workbook.xml шаблона объявляет тип документа"},
        {"a row past the last", [&] { return RowsAdded("<row r=\"2147483647\"/>"); },
         "строка «2147483647» вне листа"},
        {"a row after the last", [&] { return RowsAdded("<row r=\"1048576\"/><row/>"); },
         "строка после 1048576 вне листа"},
        {"a row numbered below 1", [&] { return RowsAdded("<row r=\"-5\"/>"); },
         "строка «-5» вне листа"},
        {"a column of sixteen letters",
         [&] { return RowsAdded("<row r=\"20\"><c r=\"AAAAAAAAAAAAAAAA20\"/></row>"); },
         "ячейка «AAAAAAAAAAAAAAAA20» вне листа"},
        {"a column after XFD",
         [&] { return RowsAdded("<row r=\"20\"><c r=\"XFD20\"/><c/></row>"); },
         "ячейка после XFD20 вне листа"},
        {"a number format id at the end of the range",
         [&] {
             // The template's format id 165 becomes 2147483647, the largest 32-bit signed int, and
             // the refusal must name it.
             return Changed([](ZipPackage& p) {
                 p.Write("xl/styles.xml", Replaced(p.Read("xl/styles.xml"), "numFmtId=\"165\"",
                                                   "numFmtId=\"2147483647\""));
             });
         },
         "номер числового формата 2147483647"},
        {"an entry that leaves the package",
         [&] { return Changed([](ZipPackage& p) { p.Write("../../evil.sh", "echo owned"); }); },
         "недопустимым именем «../../evil.sh»"},
        // Each name below is the only thing wrong with its template: nothing
        // but the check of the names can refuse it.
        {"an entry that climbs out of its folder",
         [&] { return Changed([](ZipPackage& p) { p.Write("xl/../../x", "x"); }); },
         "недопустимым именем «xl/../../x»"},
        {"an entry that climbs out with a backslash",
         [&] { return Changed([](ZipPackage& p) { p.Write("xl\\..\\..\\x", "x"); }); },
         "недопустимым именем «xl\\..\\..\\x»"},
        {"an entry with an absolute name",
         [&] { return Changed([](ZipPackage& p) { p.Write("/etc/evil", "x"); }); },
         "недопустимым именем «/etc/evil»"},
        {"/dev/zero", [] { return fs::path("/dev/zero"); }, "это не обычный файл"},
        {"a FIFO",
         [&] {
             // Opening a FIFO for reading waits for a writer, so this case only finishes if the
             // file's type is checked before anything is read. mkfifo returns 0 on success.
             const fs::path fifo = folder_ / "fifo.xltx";
             EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
             return fifo;
         },
         "это не обычный файл"},
        {"a folder",
         [&] {
             // The folder gets a template's name, so only its type can refuse it.
             fs::create_directory(folder_ / "folder.xltx");
             return folder_ / "folder.xltx";
         },
         "это папка, а не файл"},
        {"missing", [&] { return folder_ / "missing.xltx"; }, "нет такого файла"},
    };
    const fs::path target = folder_ / "book.xlsx";
    for (const Case& c : cases) {
        // Labels every failure below with the case's description.
        SCOPED_TRACE(c.What);
        const fs::path templ = c.Make();
        WriteBytes(target, kPrevious);
        try {
            WriteArchiveWorkbook(templ, target, OneRecord());
            // Reached only when the export returned without throwing.
            ADD_FAILURE() << "accepted";
        } catch (const WorkbookError& error) {
            // A substring match, so the reason may carry more text around the expected part.
            EXPECT_NE(std::string(error.what()).find(c.Reason), std::string::npos) << error.what();
        }
        // Byte for byte: the refused export must not have replaced, truncated or removed the old
        // workbook.
        EXPECT_EQ(ReadBytes(target), kPrevious);
        // Clears this case's changed template. fs::remove returns false without throwing when no
        // such file was made.
        fs::remove(folder_ / "changed.xltx");
    }
}

// The same bounds leave a real template alone: a sheet of thousands of
// formatted rows and a large picture are far inside them.
TEST_F(HostileTemplate, ALargeRealTemplateIsFilled) {
    std::string rows;
    // Rows 20 to 5019, 5000 rows in all, each with a B and a C cell in styles 7 and 8, like the
    // template's own empty cells.
    for (int r = 20; r < 5020; ++r) {
        const std::string n = std::to_string(r);
        rows += "<row r=\"" + n + "\"><c r=\"B" + n + "\" s=\"7\" t=\"n\"></c><c r=\"C" + n +
                "\" s=\"8\" t=\"n\"></c></row>";
    }
    const fs::path templ = Changed([&](ZipPackage& p) {
        p.Write(kSheet, Replaced(p.Read(kSheet), "</sheetData>", rows + "</sheetData>"));
        // 3 << 20 is 3,145,728 bytes.
        std::string picture(3 << 20, '\0');
        // An xorshift32 step with shifts 13, 17 and 5. The seed must be nonzero, since zero stays
        // zero. The resulting bytes barely compress, so unlike the zero-filled case the packing
        // ratio stays near one.
        std::uint32_t noise = 2463534242u; // xorshift: bytes that hardly pack
        for (char& byte : picture) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            // Keeps the low byte of each state.
            byte = char(noise);
        }
        p.Write("xl/media/image1.png", picture);
    });
    const fs::path target = folder_ / "book.xlsx";
    // Must not throw: any refusal fails the test.
    WriteArchiveWorkbook(templ, target, OneRecord());
    // The picture hardly compresses, so an output over 3 MB shows it was carried into the
    // workbook.
    EXPECT_GT(fs::file_size(target), std::uintmax_t(3) << 20);
}

} // namespace
} // namespace kt41::spreadsheet
