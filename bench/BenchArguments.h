#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace kt41::bench {

// The command line every bench shares: no argument runs every case; --help
// (or -h) alone prints the usage and runs nothing (0); anything else is an
// unknown argument (2). Returns the exit status, or nullopt to run the cases.
// A bench with options of its own takes them before asking this.
inline std::optional<int> HelpOrUnknownArgument(int argc, char** argv, const char* program,
                                                const char* usage) {
    if (argc <= 1) {
        return std::nullopt;
    }
    const std::string arg = argv[1];
    if (argc == 2 && (arg == "--help" || arg == "-h")) {
        std::fputs(usage, stdout);
        return 0;
    }
    std::fprintf(stderr, "%s: unknown argument '%s'\n%s", program, arg.c_str(), usage);
    return 2;
}

} // namespace kt41::bench
