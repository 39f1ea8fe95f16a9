#pragma once
// What a scene test switches for its run and puts back afterwards: the asset root (a folder under
// tests/fixtures), a fresh data directory, and an English text table of the given lines.
#include <filesystem>
#include <optional>
#include <string>

#include <unistd.h>

#include "core/I18n.h"
#include "platform/core/Asset.h"
#include "platform/core/AssetPaths.h"
#include "platform/storage/DataDirectory.h"
#include "tests/support/SavedFiles.h"

namespace tb {

class FixtureWorld {
public:
    FixtureWorld(const std::string& fixture, std::string englishTexts) : savedRoot_(assetRoot()) {
        static int counter = 0;
        setAssetRoot(std::filesystem::path(TB_FIXTURE_DIR) / fixture);
        AssetCache::clear();
        dataDir_ = std::filesystem::temp_directory_path() /
                   (fixture + "_" + std::to_string(getpid()) + "_" + std::to_string(++counter));
        std::filesystem::remove_all(dataDir_);
        DataDirectory::set(dataDir_);
        I18n::resetForTests();
        I18n::setResourceLoaderForTests(
            [texts = std::move(englishTexts)](const std::string& path) -> std::optional<std::string> {
                if (path != "I18n/en") return std::nullopt;
                return texts;
            });
        I18n::setSystemLanguageForTests(SystemLanguage::English);
    }
    ~FixtureWorld() {
        finishSaves(); // nothing is written into the data directory once it is gone
        setAssetRoot(savedRoot_);
        AssetCache::clear();
        I18n::resetForTests();
        DataDirectory::reset();
        std::filesystem::remove_all(dataDir_);
    }
    FixtureWorld(const FixtureWorld&) = delete;
    FixtureWorld& operator=(const FixtureWorld&) = delete;

    const std::filesystem::path& dataDir() const { return dataDir_; }

private:
    std::filesystem::path savedRoot_;
    std::filesystem::path dataDir_;
};

} // namespace tb
