#include "app/Application.h"
#include "app/Program.h"
#include "app/ProgramHelp.h"
#include "files/ReplaceFile.h"
#include "version/Version.h"

#include <iostream>

int main(int argc, char** argv) {
    // Answered before Qt starts, so they work without a display.
    if (kt41::version::AskedForVersion(argc, argv)) {
        std::cout << kt41::version::VersionLine("kt41-config");
        return 0;
    }
    if (kt41::app::AskedForHelp(argc, argv)) {
        std::cout << kt41::app::kProgramHelpText;
        return 0;
    }
    if (const std::string_view unknown = kt41::app::UnknownOption(argc, argv); !unknown.empty()) {
        std::cerr << kt41::app::UnknownOptionText(unknown);
        return 2;
    }
    kt41::files::IgnoreFileSizeSignal(); // a save past `ulimit -f` fails, it does not kill
    kt41::app::Application application(argc, argv);
    return kt41::app::RunProgram(application.arguments().mid(1));
}
