/*
 * Holds integer and float settings in a map in memory and moves them to and from one JSON file.
 * Getters and setters touch only the map; reload(), which the constructor runs, reads the file,
 * and save() hands the text from snapshot() to AtomicFile. reload() and snapshot() share
 * keptBecause_: it is set when a file that could not be used is still in place, and while it is
 * set snapshot() throws, so no caller gets text to replace that file with.
 */
#include "platform/storage/PreferenceStore.h"

#include "platform/core/Log.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/DataDirectory.h"
#include "platform/storage/SetAsideFile.h"
#include "platform/storage/StorageError.h"

#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <system_error>

namespace tb {
namespace {

using Values = std::map<std::string, std::variant<int, float>>;

// All or nothing: a wrong section, type or range throws, so the caller never gets part of a file.
// Either section may be absent, and an empty object gives no values.
Values parse(const std::string& text) {
    nlohmann::json doc = nlohmann::json::parse(text); // throws parse_error with position
    if (!doc.is_object()) throw std::runtime_error("not a JSON object");
    Values values;
    for (const auto& [section, entries] : doc.items()) {
        if (section != "ints" && section != "floats") throw std::runtime_error("unknown section \"" + section + "\"");
        if (!entries.is_object()) throw std::runtime_error("\"" + section + "\" is not an object");
        for (const auto& [key, value] : entries.items()) {
            if (section == "ints") {
                if (!value.is_number_integer()) throw std::runtime_error("\"" + key + "\" is not an integer");
                auto i = value.get<int64_t>();
                if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
                    throw std::runtime_error("\"" + key + "\" is out of range");
                // A parsed object holds each key once, so a failed emplace means that the other
                // section already supplied this key.
                if (!values.emplace(key, static_cast<int>(i)).second)
                    throw std::runtime_error("\"" + key + "\" is both an integer and a float");
            } else {
                // Whole numbers pass too: an entry written as 1 under "floats" loads as 1.0f.
                if (!value.is_number()) throw std::runtime_error("\"" + key + "\" is not a number");
                if (!values.emplace(key, value.get<float>()).second)
                    throw std::runtime_error("\"" + key + "\" is both an integer and a float");
            }
        }
    }
    return values;
}

} // namespace

PreferenceStore::PreferenceStore() : PreferenceStore(defaultFile()) {}

PreferenceStore::PreferenceStore(std::filesystem::path file) : file_(std::move(file)) { reload(); }

std::filesystem::path PreferenceStore::defaultFile() { return DataDirectory::path() / "prefs.json"; }

// Starts from nothing each time: unsaved changes are dropped, and an earlier reason for refusing
// to save is lifted once the file loads or is gone.
void PreferenceStore::reload() {
    values_.clear();
    keptBecause_.reset();
    struct stat st {};
    // lstat() looks at a link itself, so a dangling link does not count as a missing file. Errors
    // other than ENOENT also go on to the read, whose failure keeps the file.
    if (::lstat(file_.c_str(), &st) != 0 && errno == ENOENT) return; // no file: an empty store
    std::string text;
    try {
        text = AtomicFile::readText(file_, kMaxFileBytes);
    } catch (const std::exception& e) {
        // Not read whole: the settings in it may be fine, so the file stays as it is.
        keptBecause_ = e.what();
        Log::error("preference file " + file_.string() + " cannot be read (" + e.what() +
                   "); it is kept as it is; using defaults");
        return;
    }
    std::string reason;
    try {
        values_ = parse(text);
        return;
    } catch (const std::exception& e) {
        reason = e.what();
    }
    values_.clear();
    std::string aside;
    try {
        aside = "moved aside to " + SetAsideFile::move(file_).string();
    } catch (const StorageError& e) {
        // The broken file is still in place, so it gets the same protection from save() as one
        // that could not be read.
        keptBecause_ = e.what();
        aside = std::string("could not move it aside: ") + e.what();
    }
    Log::error("preference file " + file_.string() + " is unreadable (" + reason + "); " + aside + "; using defaults");
}

bool PreferenceStore::hasKey(const std::string& key) const { return values_.count(key) != 0; }

int PreferenceStore::getInt(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    // A key of the other type gives the default although hasKey() reports it; without this test
    // std::get would throw.
    if (it == values_.end() || !std::holds_alternative<int>(it->second)) return defaultValue;
    return std::get<int>(it->second);
}

float PreferenceStore::getFloat(const std::string& key, float defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end() || !std::holds_alternative<float>(it->second)) return defaultValue;
    return std::get<float>(it->second);
}

void PreferenceStore::setInt(const std::string& key, int value) { values_[key] = value; }
void PreferenceStore::setFloat(const std::string& key, float value) { values_[key] = value; }
void PreferenceStore::deleteKey(const std::string& key) { values_.erase(key); }
void PreferenceStore::deleteAll() { values_.clear(); }

std::string PreferenceStore::snapshot() const {
    nlohmann::json ints = nlohmann::json::object();
    nlohmann::json floats = nlohmann::json::object();
    for (const auto& [key, value] : values_) {
        if (std::holds_alternative<int>(value)) {
            ints[key] = std::get<int>(value);
        } else {
            // nlohmann writes a number that is not finite as null, which parse() refuses, so one
            // such value would make the whole file unreadable at the next load.
            float f = std::get<float>(value);
            // JSON has no infinities or NaN: store them as the nearest finite numbers.
            if (std::isnan(f)) f = 0.0f;
            if (std::isinf(f)) f = f > 0 ? std::numeric_limits<float>::max() : std::numeric_limits<float>::lowest();
            // Widening to double is exact, so the value narrows back to the same float: 0.1f is
            // written as 0.10000000149011612.
            floats[key] = static_cast<double>(f);
        }
    }
    // Checked before the folder is made, so a refused save changes nothing on disk.
    if (keptBecause_)
        throw StorageError("not saving over " + file_.string() + ", which could not be read (" + *keptBecause_ + ")");
    nlohmann::json doc = {{"ints", ints}, {"floats", floats}};
    std::error_code ec;
    // A bare file name has no parent and needs no folder. A folder that already exists is not an
    // error.
    if (!file_.parent_path().empty()) std::filesystem::create_directories(file_.parent_path(), ec);
    if (ec) throw StorageError("cannot create folder " + file_.parent_path().string() + ": " + ec.message());
    return doc.dump(2) + "\n";
}

// The text is complete before AtomicFile is called, so an exception from snapshot() leaves the old
// file untouched.
void PreferenceStore::save() { AtomicFile::write(file_, snapshot()); }

} // namespace tb
