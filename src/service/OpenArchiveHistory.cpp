/*
 * Sends each history location to one of two stores: a location that IsServer recognises opens a
 * PostgresHistory on the named text, and any other opens a SqliteHistory on a file path. That path
 * is the named UTF-8 path, or history::DefaultStorePath when nothing is named. FileOf makes that
 * choice for opening, for the existence check and for the shown text, so all three agree on the
 * same file.
 */
#include "OpenArchiveHistory.h"

#include "catalogue/HistoryTexts.h"
#include "files/Utf8Path.h"
#include "history/HistoryError.h"
#include "history/PostgresHistory.h"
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
    if (IsServer(where)) {
        return std::make_unique<history::PostgresHistory>(where.Named, access, progress);
    }
    return std::make_unique<history::SqliteHistory>(FileOf(where), access, progress);
}

int PrepareServerHistory(const HistoryLocation& where, const history::StoreProgress& progress) {
    return history::PostgresHistory(where.Named, history::StoreAccess::Store, progress)
        .FoundVersion();
}

ServerCheck TryServerHistory(const HistoryLocation& where) {
    if (!IsServer(where)) {
        return {false, catalogue::ServerAddressText()};
    }
    try {
        // StoreAccess::List only reads, so the check changes nothing; the number of controllers it
        // knows goes into the ready text.
        const history::PostgresHistory company(where.Named, history::StoreAccess::List);
        return {true,
                catalogue::ServerHistoryReadyText(where.Named, int(company.Controllers().size()))};
    } catch (const history::HistoryError& error) {
        // NoStore means the database has no history tables yet, which still counts as usable
        // because they are made at the first push; any other fault is unusable and shows the
        // error's own text.
        if (error.Fault() == history::HistoryFault::NoStore) {
            return {true, catalogue::ServerHistoryEmptyText(where.Named)};
        }
        return {false, error.what()};
    }
}

bool IsServer(const HistoryLocation& where) {
    return history::IsServerLocation(where.Named);
}

bool StoreExists(const HistoryLocation& where) {
    if (IsServer(where)) {
        return true; // a server's database is not made by opening it
    }
    // The error_code overload does not throw: a path that cannot be examined reports false, as a
    // missing file does.
    std::error_code error;
    return std::filesystem::exists(FileOf(where), error);
}

std::string LocationText(const HistoryLocation& where) {
    if (IsServer(where)) {
        return where.Named;
    }
    return files::Utf8FromPath(FileOf(where));
}

} // namespace kt41::service
