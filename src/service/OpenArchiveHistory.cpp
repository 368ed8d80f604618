#include "OpenArchiveHistory.h"

#include "files/Utf8Path.h"
#include "history/SqliteHistory.h"
#include "history/StorePath.h"

namespace kt41::service {

namespace {

std::filesystem::path FileOf(const HistoryLocation& where) {
    return where.IsNamed() ? files::PathFromUtf8(where.Named) : history::DefaultStorePath();
}

} // namespace

std::unique_ptr<history::ArchiveHistory>
OpenArchiveHistory(const HistoryLocation& where, history::StoreAccess access,
                   const history::StoreProgress& progress) {
    return std::make_unique<history::SqliteHistory>(FileOf(where), access, progress);
}

bool StoreExists(const HistoryLocation& where) {
    std::error_code error;
    return std::filesystem::exists(FileOf(where), error);
}

std::string LocationText(const HistoryLocation& where) {
    return files::Utf8FromPath(FileOf(where));
}

} // namespace kt41::service
