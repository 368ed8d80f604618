#pragma once

#include "OpenArchiveHistory.h"
#include "history/ArchiveHistory.h"
#include "history/HistoryError.h"

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace kt41::service {

// The archive history a program run stores into and lists from: its
// location, and the store opened there for storing at its first use (through
// OpenArchiveHistory, the one way to open a store). The composition root
// makes one and hands it to the session and the pages; kt41ctl makes one per
// command. Opening waits for the first use, so that a run that never stores
// (storing switched off, no archive read) makes no file.
class HistoryStore {
public:
    // The user's own history, or the one the location names; `progress`
    // hears of an upgrade of an older store or a check of an unfinished one.
    explicit HistoryStore(HistoryLocation where = {}, history::StoreProgress progress = {});
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    // The store, opened at the first call that succeeds; null when it cannot
    // be used, with the reason in Fault() (the next call tries again: a file
    // another program held may be free by then). Never throws.
    history::ArchiveHistory* Open();
    // The store for a listing: the one opened for storing when it is, else
    // the store opened read-only (StoreAccess::List), which makes and changes
    // nothing, so that browsing with storing off leaves no file behind. Null
    // when it cannot be used (a store not made yet included), with the reason
    // in Fault(). Never throws.
    history::ArchiveHistory* OpenToList();
    // Why the last Open, OpenToList, Run or List failed, in Russian.
    const std::string& Fault() const { return fault_; }
    // Where the store is, for the settings dialog and the log.
    std::string Location() const;
    const HistoryLocation& Where() const { return where_; }

    // Runs a query of the store (opened first): its answer; nothing when the
    // store cannot be opened or the query fails, with the reason in Fault().
    template <class Query>
    auto Run(Query&& query)
        -> std::optional<std::invoke_result_t<Query, history::ArchiveHistory&>> {
        return Answer(Open(), std::forward<Query>(query));
    }

    // Runs a query of the store opened for a listing (OpenToList).
    template <class Query>
    auto List(Query&& query)
        -> std::optional<std::invoke_result_t<Query, history::ArchiveHistory&>> {
        return Answer(OpenToList(), std::forward<Query>(query));
    }

private:
    // The query's answer on `store`; nothing when there is no store or the
    // query fails, with the reason in Fault().
    template <class Query>
    auto Answer(history::ArchiveHistory* store, Query&& query)
        -> std::optional<std::invoke_result_t<Query, history::ArchiveHistory&>> {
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

    HistoryLocation where_;
    history::StoreProgress progress_;
    std::unique_ptr<history::ArchiveHistory> store_;
    std::unique_ptr<history::ArchiveHistory> listing_; // read-only, until store_ opens
    std::string fault_;
};

} // namespace kt41::service
