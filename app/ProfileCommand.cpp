/*
 * Turns the words after "profile" into one show or import and returns its exit status.
 * runProfileCommand settles the argument errors before a file is opened. Both commands pass
 * through PlayerInfo: show decodes a save file into it and prints JSON, import fills it from JSON
 * and encodes it. Exceptions from reading, checking or writing end in the command's own catch, as
 * a line on err and status 1.
 */
#include "app/ProfileCommand.h"

#include "platform/storage/AtomicFile.h"
#include "platform/storage/DataDirectory.h"
#include "profile/ProfileJson.h"
#include "profile/ProfileSaveFile.h"
#include "profile/SaveFileSettings.h"

#include <exception>
#include <filesystem>
#include <ostream>
#include <system_error>

namespace tb {
namespace {

constexpr const char* kUsage = "usage: tankbattle profile show [FILE]\n"
                               "       tankbattle profile import JSON [FILE]\n"
                               "FILE defaults to the data directory's Data/data.bin.\n";

// Worked out at each call and not kept in a constant, because applyDataDirectory can set the
// directory at run time.
std::filesystem::path defaultSaveFile() { return ProfileSaveFile(DataDirectory::path()).dataPath(); }

int usage(std::ostream& err, const std::string& problem) {
    err << "tankbattle profile: " << problem << "\n" << kUsage;
    return 2;
}

int show(const std::filesystem::path& file, std::ostream& out, std::ostream& err) {
    try {
        PlayerInfo info = ProfileSaveFile::loadFile(file);
        // The whole text is built before it reaches out, so a profile that fails to load or
        // convert leaves no partial JSON there.
        out << profileToJsonText(info, 2) << "\n";
        return 0;
    } catch (const std::exception& e) {
        err << "tankbattle profile show: " << file.string() << ": " << e.what() << "\n";
        return 1;
    }
}

int import(const std::filesystem::path& json, const std::filesystem::path& file, std::ostream& out, std::ostream& err) {
    PlayerInfo info;
    // A separate try block lets the message name the JSON file; failures in the block below are
    // reported under the save file's name.
    try {
        info = profileFromJsonText(AtomicFile::readText(json));
    } catch (const std::exception& e) {
        err << "tankbattle profile import: " << json.string() << ": " << e.what() << "\n";
        return 1;
    }
    try {
        // A bare name such as data.bin has no parent path, so there is no folder to create.
        if (file.has_parent_path()) {
            std::error_code ec;
            std::filesystem::create_directories(file.parent_path(), ec);
            if (ec)
                throw std::runtime_error("cannot create folder " + file.parent_path().string() + ": " + ec.message());
        }
        // Write only what the game's own reader takes back, by its own bounds.
        PlayerInfoLayout layout = PlayerInfoCodec::canonicalLayout(info, SaveFileSettings::gameLibraryName());
        // These bytes serve the check alone, as saveFile is given info and the same layout. If
        // checkLoadable throws, saveFile is not reached and a save already at that path stays as
        // it was.
        std::vector<uint8_t> bytes = PlayerInfoCodec::encode(info, &layout);
        ProfileSaveFile::checkLoadable(bytes);
        ProfileSaveFile::saveFile(file, info, &layout);
    } catch (const std::exception& e) {
        err << "tankbattle profile import: " << file.string() << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int runProfileCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) return usage(err, "missing subcommand");
    const std::string& command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        out << kUsage;
        return 0;
    }
    // Starts at 1 because args[0] is the subcommand; an empty one is reported as unknown further
    // down.
    for (size_t i = 1; i < args.size(); ++i)
        if (args[i].empty()) return usage(err, "empty argument");
    if (command == "show") {
        // The count includes the subcommand, so 2 means show with one FILE.
        if (args.size() > 2) return usage(err, "show takes at most one FILE");
        return show(args.size() == 2 ? std::filesystem::path(args[1]) : defaultSaveFile(), out, err);
    }
    if (command == "import") {
        if (args.size() < 2) return usage(err, "import needs a JSON file");
        if (args.size() > 3) return usage(err, "import takes a JSON file and at most one FILE");
        return import(args[1], args.size() == 3 ? std::filesystem::path(args[2]) : defaultSaveFile(), out, err);
    }
    return usage(err, "unknown subcommand \"" + command + "\"");
}

} // namespace tb
