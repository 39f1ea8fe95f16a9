// Our side of the save-file interoperability test (run_interop.sh drives it with oracle.exe).
//   tb_profile_interop write DIR COUNT SEED  hand-made and COUNT random profiles with random .NET
//                                            collection state: DIR/NAME.bin (our encoder) + NAME.json
//   tb_profile_interop json DIR              NAME.json (our decoder) for every DIR/NAME.bin
//   tb_profile_interop check-mono DIR        files Mono wrote: our decoder gives Mono's JSON, and our
//                                            encoder, given the layout read, gives Mono's bytes
//   tb_profile_interop check-ours DIR        files we wrote, after "oracle.exe read": Mono reads
//                                            our JSON from them and serializes them to our bytes
//   tb_profile_interop show FILE             the profile as JSON
// Prints one line per problem; exit status 1 when there was any.
#include "platform/storage/AtomicFile.h"
#include "profile/PlayerInfoCodec.h"
#include "profile/ProfileJson.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace tb;

namespace {

// Shared by the whole process and never reset. That works because main runs a single command,
// whose summary line and exit status both read it.
int problems = 0;

void problem(const fs::path& file, const std::string& what) {
    ++problems;
    std::cerr << file.filename().string() << ": " << what << "\n";
}

// Lists the profiles to work on. NAME.mono.bin also has the extension .bin, so it is excluded by
// name: it is a result to compare with, not an input. Sorting makes the order of reports
// independent of the directory's own order.
std::vector<fs::path> binFiles(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        if (e.path().extension() == ".bin" && name.find(".mono.") == std::string::npos) files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Only the last extension is replaced, so hand_fresh.bin with ".mono.json" becomes
// hand_fresh.mono.json.
fs::path beside(const fs::path& bin, const std::string& suffix) {
    fs::path p = bin;
    p.replace_extension(suffix);
    return p;
}

// The ordered type keeps object keys in file order and compares them in that order, so the same
// entries in a different order count as a difference. Text that does not parse throws, and the
// check commands report that per file.
nlohmann::ordered_json readJson(const fs::path& file) {
    return nlohmann::ordered_json::parse(AtomicFile::readText(file));
}

// The scan stops at the end of the shorter input. If one is a prefix of the other, the offset
// reported is the shorter size: 10 and 12 bytes with equal starts give byte 10.
std::string firstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at byte " +
           std::to_string(i);
}

// ---- random profiles with random (valid) .NET state ----

struct Random {
    // All random choices draw from this one engine in program order, so adding, removing or moving
    // a draw changes everything generated after it for the same seed. The standard fixes the
    // engine's sequence but not the distribution's, so another standard library may give other
    // profiles.
    std::mt19937 rng;
    explicit Random(uint32_t seed) : rng(seed) {}
    int range(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    // True once in oneIn draws on average; oneIn must be at least 1, and chance(1) is always true.
    bool chance(int oneIn) { return range(0, oneIn - 1) == 0; }
    int32_t anyInt() { return static_cast<int32_t>(rng()); }
    // Mostly small numbers, with a quarter from the full 32-bit range, negatives included.
    int32_t value() { return chance(4) ? anyInt() : range(0, 60); }
};

// Returns the contents and describes their .NET state through the second parameter. An absent list
// leaves the state untouched, and so does about a third of the others, which covers lists without
// a recorded state.
std::optional<std::vector<int32_t>> randomList(Random& r, std::optional<NetListState>& state) {
    if (r.chance(8)) return std::nullopt;
    std::vector<int32_t> list(static_cast<size_t>(r.chance(4) ? r.range(0, 80) : r.range(0, 12)));
    for (auto& v : list) v = r.value();
    if (!r.chance(3)) {
        int32_t size = static_cast<int32_t>(list.size());
        // The first number is never below the element count: 12 elements give 12 to 32. Braces
        // evaluate left to right, which keeps the order of the draws fixed.
        state = NetListState{r.chance(4) ? size : size + r.range(0, 20), r.chance(3) ? size : r.range(0, 500)};
    }
    return list;
}

NetDictionaryState randomDictionaryState(Random& r, size_t count) {
    int32_t n = static_cast<int32_t>(count);
    // A .NET dictionary that never held an entry may have no buckets, so 0 is possible only when
    // the count is 0. Otherwise the size is derived from the count or up to 40 more, so there is
    // room for every entry.
    int32_t hashSize = n == 0 && r.chance(2) ? 0 : NetCollections::prime(n + (r.chance(2) ? 0 : r.range(0, 40)));
    return {r.chance(3) ? n : n + r.range(0, 100), hashSize};
}

// Fills the profile and its layout together. Each state is drawn after the collection it describes
// is complete, because its numbers depend on the final size.
void randomProfile(Random& r, PlayerInfo& p, PlayerInfoLayout& layout) {
    p.coin = r.chance(3) ? r.anyInt() : r.range(0, 100000);
    p.medal = r.chance(5) ? r.anyInt() : r.range(0, 10);
    p.tankIndex = r.range(-1, 8);
    p.currentMissionIndex = r.range(0, 60);
    p.unlockedTankList = randomList(r, layout.unlockedTankList);
    p.unlockedMapList = randomList(r, layout.unlockedMapList);
    layout.emptyListsShareItems = !r.chance(3);
    // One profile in eight stops here, with its medal map and the map's layout left as they came
    // in.
    if (r.chance(8)) return;
    MissionMedalMap map;
    int missions = r.chance(3) ? r.range(0, 100) : r.range(0, 15);
    for (int m = 0; m < missions; ++m) {
        int32_t key = r.chance(10) ? r.anyInt() : r.range(0, 70);
        // Up to 100 keys are drawn mostly from 0 to 70, so repeats are expected. Skipping them
        // keeps one medal-map state per key, and the map may end up smaller than missions.
        if (map.contains(key)) continue;
        if (r.chance(12)) {
            // A key whose medal map is null, which is different from an empty one; it gets no
            // entry in layout.medalMaps.
            map.insert(key, std::nullopt);
            continue;
        }
        MedalMap medals;
        if (!r.chance(10)) {
            std::vector<int32_t> objectives = {0, 1, 2};
            std::shuffle(objectives.begin(), objectives.end(), r.rng);
            // Cutting after the shuffle varies both which objectives are present and their
            // insertion order: {2, 0, 1} cut to one leaves just objective 2.
            objectives.resize(static_cast<size_t>(r.chance(4) ? r.range(0, 3) : 3));
            if (r.chance(15)) objectives.push_back(r.anyInt());
            for (int32_t o : objectives) medals.insert(o, r.chance(2));
        }
        if (!r.chance(3)) layout.medalMaps.emplace_back(key, randomDictionaryState(r, medals.size()));
        map.insert(key, medals);
    }
    // Needs map.size(), so it has to come before the move below.
    if (!r.chance(3)) layout.mapMedalCountMap = randomDictionaryState(r, map.size());
    p.mapMedalCountMap = std::move(map);
}

// oracle.exe resolves PlayerInfo in its own assembly, so the files we hand it carry that name.
const std::string kOracleLibrary = "oracle, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// Writes NAME.bin and NAME.json as a pair. The JSON is made from the profile itself rather than
// from the encoded bytes, so an encoding mistake cannot hide in both files. A null layout means
// the canonical one, and the library name is filled in on a copy, leaving the caller's layout
// unchanged.
void save(const fs::path& dir, const std::string& name, const PlayerInfo& p, const PlayerInfoLayout* layout) {
    PlayerInfoLayout named = layout ? *layout : PlayerInfoCodec::canonicalLayout(p);
    if (named.libraryName.empty()) named.libraryName = kOracleLibrary;
    AtomicFile::write(dir / (name + ".bin"), PlayerInfoCodec::encode(p, &named));
    AtomicFile::write(dir / (name + ".json"), profileToJsonText(p) + "\n");
}

int write(const fs::path& dir, int count, uint32_t seed) {
    fs::create_directories(dir);
    PlayerInfo fresh;
    fresh.init();
    save(dir, "hand_fresh", fresh, nullptr);
    save(dir, "hand_absent", PlayerInfo{}, nullptr);
    PlayerInfo grown = fresh;
    // The medals follow the key: 3 has objectives 0 and 2 met, 5 has 0 alone, and 6 has all three.
    for (int k = 0; k < 50; ++k) {
        (*grown.mapMedalCountMap)[k] = MedalMap{{0, true}, {1, k % 2 == 0}, {2, k % 3 == 0}};
        grown.unlockedMapList->push_back(k + 1);
    }
    grown.unlockedTankList = {3, 1};
    save(dir, "hand_grown50", grown, nullptr);
    // Integer limits as values, list elements and keys, plus a null and an empty medal map side by
    // side.
    PlayerInfo extremes = fresh;
    extremes.coin = INT32_MIN;
    extremes.medal = INT32_MAX;
    extremes.tankIndex = -1;
    *extremes.unlockedTankList = {INT32_MIN, INT32_MAX, 0};
    (*extremes.mapMedalCountMap)[INT32_MAX] = MedalMap{{INT32_MIN, true}};
    (*extremes.mapMedalCountMap)[INT32_MIN] = std::nullopt;
    (*extremes.mapMedalCountMap)[0] = MedalMap{};
    save(dir, "hand_extremes", extremes, nullptr);
    PlayerInfo big = fresh;
    // The products stay below 8 million, so int does not overflow. The modulus is prime and larger
    // than k, so the 1000 keys are distinct, but they do not simply rise: k = 127 gives 1005713 %
    // 1000003 = 5710.
    for (int k = 0; k < 1000; ++k) {
        (*big.mapMedalCountMap)[k * 7919 % 1000003] = MedalMap{{2, true}, {1, false}, {0, true}};
        big.unlockedMapList->push_back(k);
    }
    save(dir, "hand_big", big, nullptr);
    PlayerInfoLayout distinct;
    distinct.emptyListsShareItems = false;
    save(dir, "hand_distinct_empty_arrays", fresh, &distinct);
    // Starts from the canonical layout and changes two states, so that collections without entries
    // still carry storage sizes above zero.
    PlayerInfoLayout roomy = PlayerInfoCodec::canonicalLayout(fresh);
    roomy.unlockedTankList = NetListState{4, 0};
    roomy.mapMedalCountMap = NetDictionaryState{7, 3};
    save(dir, "hand_empty_with_room", fresh, &roomy);

    // One generator serves all files in turn, so a larger COUNT with the same seed keeps the
    // earlier files as they were and adds new ones.
    Random r(seed);
    for (int i = 0; i < count; ++i) {
        PlayerInfo p;
        PlayerInfoLayout layout;
        randomProfile(r, p, layout);
        char name[32];
        std::snprintf(name, sizeof name, "random_%04d", i);
        // One profile in five drops its random layout and is saved with the canonical one.
        save(dir, name, p, r.chance(5) ? nullptr : &layout);
    }
    return 0;
}

// Replaces a NAME.json that already exists. A file that fails to decode is counted and the loop
// goes on, so one run reports every such file.
int json(const fs::path& dir) {
    for (const fs::path& bin : binFiles(dir)) {
        try {
            AtomicFile::write(beside(bin, ".json"),
                              profileToJsonText(PlayerInfoCodec::decode(AtomicFile::read(bin))) + "\n");
        } catch (const std::exception& e) {
            problem(bin, std::string("our decoder: ") + e.what());
        }
    }
    return problems ? 1 : 0;
}

int checkMono(const fs::path& dir) {
    int files = 0;
    for (const fs::path& bin : binFiles(dir)) {
        ++files;
        try {
            auto bytes = AtomicFile::read(bin);
            PlayerInfoLayout layout;
            PlayerInfo p = PlayerInfoCodec::decode(bytes, &layout);
            if (profileToJson(p) != readJson(beside(bin, ".json")))
                problem(bin, "our decoder reads " + profileToJsonText(p) + ", Mono wrote " +
                                 readJson(beside(bin, ".json")).dump());
            // Encoding with the layout just read must reproduce the file byte for byte, which
            // shows that profile and layout together hold everything the file contains.
            auto again = PlayerInfoCodec::encode(p, &layout);
            if (again != bytes)
                problem(bin, "our encoder with the file's layout differs: " + firstDifference(again, bytes));
            // Applies just to files whose layout is already the canonical one. The file's own
            // library name is passed in, so a different name alone does not exclude a file.
            if (layout == PlayerInfoCodec::canonicalLayout(p, layout.libraryName) &&
                PlayerInfoCodec::encodeCanonical(p, layout.libraryName) != bytes)
                problem(bin, "canonical layout but the canonical encoding differs");
        } catch (const std::exception& e) {
            problem(bin, std::string("our decoder: ") + e.what());
        }
    }
    std::cout << "check-mono " << dir.string() << ": " << files << " files, " << problems << " problems\n";
    // A directory without profiles fails too; otherwise a wrong path would look like a pass.
    return problems || files == 0 ? 1 : 0;
}

int checkOurs(const fs::path& dir) {
    int files = 0;
    for (const fs::path& bin : binFiles(dir)) {
        ++files;
        // An error file stands in place of Mono's results, so the comparisons are skipped and the
        // file counts as one problem.
        if (fs::exists(beside(bin, ".mono.err"))) {
            problem(bin, "Mono could not read it: " + AtomicFile::readText(beside(bin, ".mono.err")));
            continue;
        }
        try {
            auto mono = readJson(beside(bin, ".mono.json"));
            auto ours = readJson(beside(bin, ".json"));
            if (mono != ours) problem(bin, "Mono reads " + mono.dump() + ", we wrote " + ours.dump());
            auto bytes = AtomicFile::read(bin);
            auto monoBytes = AtomicFile::read(beside(bin, ".mono.bin"));
            // Checked apart from the JSON, because equal contents can still differ in collection
            // state, which only the bytes show.
            if (monoBytes != bytes)
                problem(bin, "Mono serializes what it read differently: " + firstDifference(monoBytes, bytes));
        } catch (const std::exception& e) {
            problem(bin, e.what());
        }
    }
    std::cout << "check-ours " << dir.string() << ": " << files << " files, " << problems << " problems\n";
    return problems || files == 0 ? 1 : 0;
}

} // namespace

// Exit status 0 means success, 1 a reported problem or an exception, and 2 a command line that
// matches no command, including a known command with the wrong number of arguments. A COUNT or
// SEED that is not a number throws and so gives 1.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 4 && args[0] == "write")
            return write(args[1], std::stoi(args[2]), static_cast<uint32_t>(std::stoul(args[3])));
        if (args.size() == 2 && args[0] == "json") return json(args[1]);
        if (args.size() == 2 && args[0] == "check-mono") return checkMono(args[1]);
        if (args.size() == 2 && args[0] == "check-ours") return checkOurs(args[1]);
        if (args.size() == 2 && args[0] == "show") {
            std::cout << profileToJsonText(PlayerInfoCodec::decode(AtomicFile::read(args[1])), 2) << "\n";
            return 0;
        }
    } catch (const std::exception& e) {
        std::cerr << "tb_profile_interop: " << e.what() << "\n";
        return 1;
    }
    std::cerr
        << "usage: tb_profile_interop write DIR COUNT SEED | json DIR | check-mono DIR | check-ours DIR | show FILE\n";
    return 2;
}
