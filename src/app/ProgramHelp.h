#pragma once

#include <string_view>

namespace kt41::app {

// The text `kt41-config --help` prints: the options of the command line, in
// Russian like the rest of the program.
extern const std::string_view kProgramHelpText;

// True when an argument (after the program name) asks for the help: "--help"
// or "-h". It is answered before Qt starts, so it needs no display.
bool AskedForHelp(int argc, const char* const* argv);

} // namespace kt41::app
