#pragma once

#include <cstdint>
#include <functional>

namespace kt41::history {

// What a store is opened for.
enum class StoreAccess {
    Store, // storing reads: the file is made when missing, an older one is
           // brought up to date, and after a read that never ended SQLite's
           // whole integrity check runs before anything is written
    List,  // listing: read-only; nothing in the file or beside it changes
};

// What a store tells while it opens, when opening takes long.
struct StoreEvent {
    enum class Kind {
        Upgrade, // an older file is brought up to date, once, in one transaction
        Check,   // SQLite's whole integrity check, after a read that never ended
    };
    Kind What = Kind::Upgrade;
    int FromVersion = 0; // Upgrade: the file's schema version
    int ToVersion = 0;   // and the program's
    std::uint64_t FileBytes = 0;
    double EstimatedSeconds = 0; // how long it takes about, by the file's size
    double Done = 0;             // 0 before it starts, then the share done; 1 when it has ended
};
using StoreProgress = std::function<void(const StoreEvent&)>;

} // namespace kt41::history
