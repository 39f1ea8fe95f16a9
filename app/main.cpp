// tankbattle: the desktop program and the headless runner (see the README for the command line).
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/GameSetup.h"
#include "platform/app/GameApp.h"
#include "platform/app/LaunchOptions.h"
#include "platform/core/ErrorBoundary.h"

namespace {

int run(const std::vector<std::string>& args) {
    tb::LaunchOptions options;
    std::string error;
    if (!tb::parseLaunchOptions(args, options, error)) {
        std::cerr << "tankbattle: " << error << "\n";
        return 2;
    }
    if (options.help) {
        std::cout << tb::launchUsage();
        return 0;
    }
    tb::applyDataDirectory(options);
    if (options.profileCommand) return tb::runProfile(*options.profileCommand);
    return tb::runGame(options, tb::gameHooks());
}

} // namespace

int main(int argc, char** argv) {
    // Components fail inside the runtime's error boundary; whatever still escapes ends the program
    // with one line and status 1, never with a signal.
    try {
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (...) {
        std::cerr << "tankbattle: " << tb::exceptionMessage(std::current_exception()) << "\n";
        return 1;
    }
}
