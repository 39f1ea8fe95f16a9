/*
 * Gives each test a fresh set of process-wide settings and a Runtime to build objects in. SetUp
 * points DataDirectory at the test's own directory before the test can store anything, then
 * registers the components and sets language and quality. TearDown puts the language and directory
 * back. A derived fixture that overrides either must call the one here, first in SetUp and last in
 * TearDown.
 */
#pragma once
// A lobby-side test scene: its own empty data directory, English texts from the shipped files, and
// the persistent profile service created on demand.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/GameSetup.h"
#include "core/I18n.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Runtime.h"
#include "platform/render/QualitySettings.h"
#include "platform/storage/DataDirectory.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "profile/PlayeDataManager.h"
#include "tests/support/SavedFiles.h"

namespace tb::testing {

class ServicesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel test processes apart and the counter separates the tests
        // within one. Leftovers under the same name are removed before use.
        static int counter = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("lobby_test_" + std::to_string(getpid()) + "_" + std::to_string(++counter));
        std::filesystem::remove_all(dir_);
        DataDirectory::set(dir_);
        registerAllComponents();
        I18n::resetForTests();
        I18n::setSystemLanguageForTests(SystemLanguage::English);
        QualitySettings::set(QualitySettings::kDefaultLevel);
    }
    void TearDown() override {
        I18n::resetForTests();
        DataDirectory::reset();
        std::error_code ec;
        // A test may have taken permissions away from the directory, so the owner's are restored
        // before removal. The error code keeps a failure in either call from throwing.
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(dir_, ec);
    }

    PlayeDataManager* createProfileService() {
        return runtime.createObject("Services")->addComponent<PlayeDataManager>();
    }
    // What is on disk in the preference file, read afresh.
    static PreferenceStore storedPreferences() { return tb::storedPreferences(); }

    template <class T>
    T* ui(const std::string& name) {
        GameObject* o = runtime.createObject(name);
        o->addComponent<RectTransform>();
        return o->addComponent<T>();
    }
    Slider* slider(const std::string& name, float maximum, bool whole, float value) {
        auto* s = ui<Slider>(name);
        s->maxValue = maximum;
        s->wholeNumbers = whole;
        // Sets the starting value without calling listeners, so only later changes reach them.
        s->setValueWithoutNotify(value);
        return s;
    }
    void frame() { runtime.frame(1.0f / 60); }

    std::filesystem::path dir_;
    Runtime runtime;
};

} // namespace tb::testing
