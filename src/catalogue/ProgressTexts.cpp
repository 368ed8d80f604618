/*
 * Maps progress codes and their lParam to a ProgressReaction and builds the result and
 * partial-write log lines. DescribeProgress picks one of four kinds for each code, Make turns the
 * kind into consistent flags, and the outcome is then read from lParam's low word. Codes below 20
 * mostly log a line with a result, while codes 31 to 49 mostly set the status alone.
 */
#include "ProgressTexts.h"

#include "device/ProgressCodes.h"

namespace kt41::catalogue {

namespace {

using device::ConfigBlock;

// Status only sets the panel; Log appends a line without a result; LogResult appends a line that
// ends in Ok or Ошибка; LogAndStatus does both, without a result.
enum class Kind { Status, Log, LogResult, LogAndStatus };

// For example, Kind::LogAndStatus gives SetsStatus and Logs true and WithResult false. Failed
// stays false here; DescribeProgress sets it afterwards.
ProgressReaction Make(Kind kind, std::string text) {
    ProgressReaction r;
    r.SetsStatus = kind == Kind::Status || kind == Kind::LogAndStatus;
    r.Logs = kind != Kind::Status;
    r.WithResult = kind == Kind::LogResult;
    r.Text = std::move(text);
    return r;
}

// The switch has no default, so the final return covers a value outside the enumerators.
const char* BlockName(ConfigBlock block) {
    switch (block) {
    case ConfigBlock::Inputs:
        return "входы";
    case ConfigBlock::Contour1:
        return "контур 1";
    case ConfigBlock::Contour2:
        return "контур 2";
    case ConfigBlock::Contour3:
        return "контур 3";
    case ConfigBlock::Contour4:
        return "контур 4";
    case ConfigBlock::DeviceParams:
        return "параметры прибора";
    case ConfigBlock::Calibration:
        return "калибровка";
    }
    return "";
}

// The contour number sits in lParam's high word: 0x00020000 gives "Запись Управления контуром 2
// ...". The low word still carries the outcome.
std::string ContourText(std::uint32_t lParam) {
    return "Запись Управления контуром " + std::to_string(lParam >> 16) + " ...";
}

} // namespace

ProgressReaction DescribeProgress(int code, std::uint32_t lParam) {
    ProgressReaction r;
    // A default reaction has no flags set, so for an unlisted code Ignored() is true.
    switch (code) {
    case 1:
        r = Make(Kind::Status, std::string(kIdleText));
        break;
    case 2:
        r = Make(Kind::Status, "Идет калибровка ...");
        break;
    case 3:
        r = Make(Kind::Status, "Проверка соединения ...");
        break;
    case 4:
        r = Make(Kind::LogResult, "Чтение настройки ...");
        break;
    case 5:
        r = Make(Kind::LogResult, "Запись настройки ...");
        break;
    case 6:
        r = Make(Kind::Status, "Сохранение настроек ...");
        break;
    case 9:
        r = Make(Kind::LogResult, "Запись даты и времени ...");
        break;
    case 10:
        r = Make(Kind::LogResult, "Чтение текущих показаний ...");
        break;
    case 11:
        r = Make(Kind::LogResult, "Чтение архива ...");
        break;
    case 12:
        r = Make(Kind::LogResult, "Чтение ручных настроек ...");
        break;
    case 13:
        r = Make(Kind::LogResult, "Запись режима работы контуров ...");
        break;
    case 14:
        r = Make(Kind::LogResult, ContourText(lParam));
        break;
    case 15:
        r = Make(Kind::LogResult, "Запись значений тока на аналоговых выходах 1 и 2 ...");
        break;
    case 16:
        r = Make(Kind::LogResult, "Запись ручного режима насосов ...");
        break;
    case 17:
        // Here lParam zero chooses the success text. The kind is Log, so no Ok or Ошибка is
        // appended, though Failed is still set from the low word.
        r = Make(Kind::Log, lParam == 0 ? "Архивные данных успешно переданы в MS Excel ..."
                                        : "Ошибка передачи Архивные данных в MS Excel ...");
        break;
    case 18:
        r = Make(Kind::LogResult, "Чтение кодов АЦП ...");
        break;
    case 19:
        r = Make(Kind::LogResult, "Запись калибровки ...");
        break;
    case 31:
        r = Make(Kind::Status, std::string(kIdleText));
        break;
    case 34:
        r = Make(Kind::Status, "Чтение настройки ...");
        break;
    case 35:
        r = Make(Kind::Status, "Запись настройки ...");
        break;
    case 39:
        r = Make(Kind::Status, "Запись даты и времени ...");
        break;
    case 40:
        r = Make(Kind::Status, "Чтение текущих показаний ...");
        break;
    case 41:
        r = Make(Kind::Status, "Чтение архива ...");
        break;
    case 42:
        r = Make(Kind::Status, "Чтение ручных настроек ...");
        break;
    case 43:
        r = Make(Kind::Status, "Запись режима работы контуров ...");
        break;
    case 44:
        r = Make(Kind::Status, ContourText(lParam));
        break;
    case 45:
        r = Make(Kind::Status, "Запись тока на аналоговых выходах ...");
        break;
    case 46:
        r = Make(Kind::Status, "Запись ручного режима насосов ...");
        break;
    case 47:
        r = Make(Kind::LogAndStatus, "Калибровка температуры ...");
        break;
    case 48:
        r = Make(Kind::LogAndStatus, "Калибровка давления ...");
        break;
    case 49:
        r = Make(Kind::Status, "Запись калибровки ...");
        break;
    default:
        return r; // every other code is ignored
    }
    // Only the low 16 bits count, so the contour number in the high word is not a failure:
    // 0x00030000 gives false, 0x00030001 true.
    r.Failed = (lParam & 0xFFFF) != 0;
    return r;
}

std::string ResultText(const std::string& text, bool failed) {
    // For example "Чтение архива ..." with failed true gives "Чтение архива ... Ошибка.".
    return text + (failed ? " Ошибка." : " Ok.");
}

std::string PartialWriteText(const device::ConfigWriteProgress& progress) {
    // Completed blocks are named in their stored order, and the partial block comes last.
    // Completed {Inputs, Contour1} with Partial Contour2 gives "Записаны только: входы, контур 1,
    // контур 2 (частично). ...".
    if (!progress.Mixed()) {
        return {};
    }
    std::string names;
    // The comma goes only before the second and later names.
    const auto add = [&names](const std::string& name) {
        names += (names.empty() ? "" : ", ") + name;
    };
    for (const ConfigBlock block : progress.Completed) {
        add(BlockName(block));
    }
    if (progress.Partial) {
        add(std::string(BlockName(*progress.Partial)) + " (частично)");
    }
    return "Записаны только: " + names + ". Прибор содержит смесь прежней и новой настройки.";
}

} // namespace kt41::catalogue
