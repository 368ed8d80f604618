/*
 * Finds a driver function's table entry by its interface name in a linear scan of kFunctionTable;
 * null when no name matches.
 */
#include "FunctionTable.h"

#include <algorithm>

namespace kt41::protocol {

const FunctionEntry* FindFunction(std::string_view name) {
    const auto* entry = std::find_if(kFunctionTable.begin(), kFunctionTable.end(),
                                     [name](const FunctionEntry& e) { return e.Name == name; });
    return entry != kFunctionTable.end() ? entry : nullptr;
}

} // namespace kt41::protocol
