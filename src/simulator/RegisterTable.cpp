/*
 * Name and address lookups over kBlocks and the field table, all by linear scan. FindPath splits a
 * path at its first point, finds the block by name, then finds the field in that block's layout.
 */
#include "RegisterTable.h"

#include <charconv>

namespace kt41::sim {

std::optional<Block> BlockNamed(std::string_view name) {
    for (const BlockEntry& b : kBlocks) {
        if (b.Name == name) {
            return b.Id;
        }
    }
    return std::nullopt;
}

std::optional<Block> BlockAt(std::uint16_t address) {
    for (const BlockEntry& b : kBlocks) {
        // With address at or above First, the difference is never negative. For example, 0x0715
        // lies in analog (0x0710, 12 words), since 5 < 12.
        if (address >= b.First && address - b.First < b.Count) {
            return b.Id;
        }
    }
    return std::nullopt;
}

std::optional<Field> FindField(Layout of, std::string_view name) {
    // A single field first: some names end in a digit of their own (NO_MP1
    // is the first field of the run NO_MP, ManualMode1 a field by itself).
    for (const FieldEntry& f : Fields()) {
        if (f.Of == of && f.Count == 1 && f.Name == name) {
            return Field{f.Word, f.Shift, f.Bits, f.Signed};
        }
    }
    std::size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') {
        --digits;
    }
    // A name with no trailing digits, or made only of digits, names no field of a run.
    if (digits == name.size() || digits == 0) {
        return std::nullopt;
    }
    int index = 0;
    const std::string_view number = name.substr(digits);
    if (std::from_chars(number.data(), number.data() + number.size(), index).ec != std::errc()) {
        return std::nullopt;
    }
    for (const FieldEntry& f : Fields()) {
        if (f.Of == of && f.Count > 1 && f.Name == name.substr(0, digits)) {
            // For example, thermometers Func6 has FirstIndex 1 and stride 2, so k = 5 and word = 1
            // + 5*2 = 11. Events0 works because that run starts at 0.
            const int k = index - f.FirstIndex;
            if (k < 0 || k >= f.Count) {
                return std::nullopt;
            }
            return Field{std::uint16_t(f.Word + k * f.Stride), f.Shift, f.Bits, f.Signed};
        }
    }
    return std::nullopt;
}

std::optional<FieldPath> FindPath(std::string_view path) {
    const auto dot = path.find('.');
    if (dot == std::string_view::npos) {
        return std::nullopt;
    }
    const auto block = BlockNamed(path.substr(0, dot));
    if (!block) {
        return std::nullopt;
    }
    const auto field = FindField(EntryOf(*block).Words, path.substr(dot + 1));
    if (!field) {
        return std::nullopt;
    }
    return FieldPath{*block, *field};
}

} // namespace kt41::sim
