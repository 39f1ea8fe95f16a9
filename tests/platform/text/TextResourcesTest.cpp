/*
 * Checks loadTextResource against real files in a temporary asset root. ScratchAssetRoot redirects
 * the global root while a test runs, and the test writes files with their full relative path but
 * loads them without "Resources/" and ".txt".
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/core/AssetPaths.h"
#include "platform/core/TextResources.h"

namespace tb {
namespace {

namespace fs = std::filesystem;

// A scratch asset root for one test; the previous root comes back afterwards.
class ScratchAssetRoot {
public:
    ScratchAssetRoot()
            : previous_(assetRoot()),
              root_(fs::temp_directory_path() / ("tb_text_resources_" + std::to_string(::getpid()))) {
        fs::remove_all(root_);
        fs::create_directories(root_ / "Resources" / "I18n");
        setAssetRoot(root_);
    }
    ~ScratchAssetRoot() {
        // The root is switched back before the folder is deleted, so it does not point to a
        // missing folder.
        setAssetRoot(previous_);
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    void write(const std::string& relative, const std::string& bytes) {
        // Binary mode keeps line endings as given, and the stream closes on return, so the file is
        // complete before it is loaded.
        std::ofstream out(root_ / relative, std::ios::binary);
        out << bytes;
    }

private:
    fs::path previous_;
    fs::path root_;
};

TEST(TextResources, PathNamesATxtFileUnderResources) {
    ScratchAssetRoot root;
    root.write("Resources/I18n/fr.txt", "quit=Quitter\n");
    EXPECT_EQ(loadTextResource("I18n/fr"), std::optional<std::string>("quit=Quitter\n"));
}

TEST(TextResources, MissingFileGivesNone) {
    ScratchAssetRoot root;
    EXPECT_FALSE(loadTextResource("I18n/xx").has_value());
    EXPECT_FALSE(loadTextResource("I18n").has_value()); // a folder is not a resource
}

TEST(TextResources, BytesComeBackUnchanged) {
    ScratchAssetRoot root;
    const std::string bytes =
        std::string("\xEF\xBB\xBF") + "a=b\r\nkey=\xD0\x9C\xD0\xB8\r\n\r\n" + std::string("x\0y", 3) + "tail";
    root.write("Resources/I18n/ru.txt", bytes);
    auto loaded = loadTextResource("I18n/ru");
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(*loaded, bytes);
}

TEST(TextResources, EmptyFileIsAnEmptyText) {
    ScratchAssetRoot root;
    root.write("Resources/I18n/de.txt", "");
    EXPECT_EQ(loadTextResource("I18n/de"), std::optional<std::string>(""));
}

} // namespace
} // namespace tb
