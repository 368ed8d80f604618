#pragma once

#include <string>
#include <string_view>

namespace kt41::app {

// The text `kt41-config --help` prints: the options of the command line, in
// Russian like the rest of the program.
extern const std::string_view kProgramHelpText;

// True when an argument (after the program name) asks for the help: "--help"
// or "-h". It is answered before Qt starts, so it needs no display.
bool AskedForHelp(int argc, const char* const* argv);

// The first argument that is neither an option of the program (-C in either
// case, and what begins with it; --demo, --help, -h, --version) nor one Qt takes
// for itself (-platform NAME, -style NAME, -reverse, ...): "--frobnicate".
// Empty when there is none. Arguments that do not begin with "-", and "-"
// itself, are no options.
std::string_view UnknownOption(int argc, const char* const* argv);

// The line printed for it before the program stops with exit code 2.
std::string UnknownOptionText(std::string_view option);

} // namespace kt41::app
