// tankbattle: the desktop program and the headless runner (see the README for the command line).
#include <iostream>
#include <string>
#include <vector>

#include "app/GameSetup.h"
#include "platform/app/GameApp.h"
#include "platform/app/LaunchOptions.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    tb::LaunchOptions options;
    std::string error;
    if (!tb::parseLaunchOptions(args, options, error)) {
        std::cerr << "tankbattle: " << error << "\n";
        return 2;
    }
    tb::applyDataDirectory(options);
    if (options.profileCommand) return tb::runProfile(*options.profileCommand);
    return tb::runGame(options, tb::gameHooks());
}
