#include "WalFile.h"

#include <algorithm>
#include <array>
#include <fstream>

namespace kt41::history {

namespace {

// The write-ahead log's layout, as SQLite's file format describes it.
constexpr std::uint32_t kMagicLittleEndian = 0x377f0682; // checksums of little-endian words
constexpr std::uint32_t kMagicBigEndian = 0x377f0683;    // of big-endian words
constexpr std::uint32_t kFormatVersion = 3007000;
constexpr std::size_t kHeaderBytes = 32;
constexpr std::size_t kFrameHeaderBytes = 24;
// The page that holds the byte at 1 GiB, which SQLite keeps for its locks
// and never writes.
constexpr std::uint64_t kLockByte = 0x40000000;

std::uint32_t BigEndian(const unsigned char* bytes) {
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 |
           std::uint32_t(bytes[2]) << 8 | std::uint32_t(bytes[3]);
}

std::uint32_t LittleEndian(const unsigned char* bytes) {
    return std::uint32_t(bytes[3]) << 24 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[0]);
}

// The log's running checksum carried on over `bytes` (a multiple of 8).
struct Checksum {
    std::uint32_t S0 = 0;
    std::uint32_t S1 = 0;
    bool BigEndianWords = true;

    void Add(const unsigned char* bytes, std::size_t count) {
        for (std::size_t at = 0; at + 8 <= count; at += 8) {
            const std::uint32_t x0 =
                BigEndianWords ? BigEndian(bytes + at) : LittleEndian(bytes + at);
            const std::uint32_t x1 =
                BigEndianWords ? BigEndian(bytes + at + 4) : LittleEndian(bytes + at + 4);
            S0 += x0 + S1;
            S1 += x1 + S0;
        }
    }
};

bool IsPageSize(std::uint32_t size) {
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

} // namespace

WalContent ReadWal(const std::filesystem::path& wal) {
    WalContent content;
    std::ifstream in(wal, std::ios::binary);
    std::array<unsigned char, kHeaderBytes> header{};
    if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) {
        return content;
    }
    const std::uint32_t magic = BigEndian(&header[0]);
    const std::uint32_t pageSize = BigEndian(&header[8]);
    if ((magic != kMagicLittleEndian && magic != kMagicBigEndian) ||
        BigEndian(&header[4]) != kFormatVersion || !IsPageSize(pageSize)) {
        return content;
    }
    Checksum sum;
    sum.BigEndianWords = magic == kMagicBigEndian;
    sum.Add(header.data(), 24);
    if (sum.S0 != BigEndian(&header[24]) || sum.S1 != BigEndian(&header[28])) {
        return content;
    }
    content.PageSize = pageSize;

    std::vector<unsigned char> frame(kFrameHeaderBytes + pageSize);
    std::vector<std::uint32_t> pending; // pages of the transaction not yet committed
    std::vector<std::uint32_t> committed;
    while (in.read(reinterpret_cast<char*>(frame.data()), std::streamsize(frame.size()))) {
        const unsigned char* h = frame.data();
        if (BigEndian(h + 8) != BigEndian(&header[16]) ||
            BigEndian(h + 12) != BigEndian(&header[20])) {
            break; // a frame of an earlier log the file still holds
        }
        sum.Add(h, 8);
        sum.Add(h + kFrameHeaderBytes, pageSize);
        if (sum.S0 != BigEndian(h + 16) || sum.S1 != BigEndian(h + 20)) {
            break; // torn or overwritten: the log ends before it
        }
        const std::uint32_t page = BigEndian(h);
        if (page == 0) {
            break;
        }
        pending.push_back(page);
        if (const std::uint32_t size = BigEndian(h + 4); size != 0) {
            committed.insert(committed.end(), pending.begin(), pending.end());
            pending.clear();
            content.DatabasePages = size;
        }
    }
    std::sort(committed.begin(), committed.end());
    committed.erase(std::unique(committed.begin(), committed.end()), committed.end());
    content.Pages = std::move(committed);
    return content;
}

bool WalFits(const WalContent& wal, std::uint64_t fileBytes, std::uint32_t pageSize) {
    if (wal.DatabasePages == 0) {
        return true;
    }
    if (wal.PageSize != pageSize) {
        return false;
    }
    const std::uint64_t filePages = fileBytes / pageSize;
    const std::uint64_t lockPage = kLockByte / pageSize + 1;
    // More pages lacking than the log holds at all (whatever a log claims,
    // this is not a loop over billions of pages).
    if (wal.DatabasePages > filePages && wal.DatabasePages - filePages > wal.Pages.size() + 1) {
        return false;
    }
    for (std::uint64_t page = filePages + 1; page <= wal.DatabasePages; ++page) {
        if (page != lockPage &&
            !std::binary_search(wal.Pages.begin(), wal.Pages.end(), std::uint32_t(page))) {
            return false;
        }
    }
    return true;
}

} // namespace kt41::history
