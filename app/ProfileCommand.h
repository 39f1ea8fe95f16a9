#pragma once
// "tankbattle profile ...": the save file as JSON and back (DESIGN.md, Command line).
//   show [FILE]          the save file (default: Data/data.bin in the data directory) as JSON
//   import JSON [FILE]   write a save file (crash-safe) from that JSON file
// args are the words after "profile". Returns the exit status: 0 done, 1 an unreadable file or
// one that is not a profile (one line on err), 2 bad arguments (usage on err).
// The data directory is DataDirectory::path(): main() applies --data-dir before calling this.
#include <iosfwd>
#include <string>
#include <vector>

namespace tb {

int runProfileCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace tb
