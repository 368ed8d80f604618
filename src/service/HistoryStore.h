#pragma once

#include "history/ArchiveHistory.h"
#include "history/HistoryError.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

namespace kt41::service {

// The user's own archive history, where a store is kept when none is named.
std::filesystem::path DefaultHistoryFile();

// The archive history a program run stores into and lists from: its
// location, and the store opened there at its first use (through
// OpenArchiveHistory, the one way to open a store). The composition root
// makes one and hands it to the session and the pages; nothing else opens a
// store. Opening waits for the first use, so that a run that never stores
// (storing switched off, no archive read) makes no file.
class HistoryStore {
public:
    // The user's own history; or the store at `location`.
    explicit HistoryStore(std::optional<std::filesystem::path> location = std::nullopt);
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    // The store, opened at the first call that succeeds; null when it cannot
    // be used, with the reason in Fault() (the next call tries again: a file
    // another program held may be free by then). Never throws.
    history::ArchiveHistory* Open();
    // Why the last Open or Query failed, in Russian.
    const std::string& Fault() const { return fault_; }

    // Runs a query of the store (opened first): its answer; nothing when the
    // store cannot be opened or the query fails, with the reason in Fault().
    template <class Query>
    auto Run(Query&& query)
        -> std::optional<std::invoke_result_t<Query, history::ArchiveHistory&>> {
        history::ArchiveHistory* store = Open();
        if (store == nullptr) {
            return std::nullopt;
        }
        try {
            return query(*store);
        } catch (const history::HistoryError& error) {
            fault_ = error.what();
            return std::nullopt;
        }
    }
    // Where the store is, for the settings dialog and the log.
    std::string Location() const;

private:
    std::optional<std::filesystem::path> location_;
    std::unique_ptr<history::ArchiveHistory> store_;
    std::string fault_;
};

} // namespace kt41::service
