// SPDX-License-Identifier: GPL-3.0-or-later
// Turning Lunavel's GNOME Shell extension on, through the real gsettings program and GNOME Shell's
// own schema, in a key file of the test's home.
#include "support/fixtures.h"
#include "system_services.h"

#include <gtest/gtest.h>

namespace lunavel {
namespace {

using namespace lunavel::test;

constexpr const char* kSchemas = "/usr/share/glib-2.0/schemas";

class HidingExtension : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(std::filesystem::path(kSchemas) /
                                     "org.gnome.shell.gschema.xml")) {
            GTEST_SKIP() << "GNOME Shell's settings schema is not installed; scripts/setup --tests "
                            "installs gnome-shell";
        }
        home_.setEnv("GSETTINGS_BACKEND", "keyfile");
        home_.setEnv("GSETTINGS_SCHEMA_DIR", kSchemas);
    }

    static std::string Get(const std::string& key) {
        return RunProgram({"/usr/bin/gsettings", "get", "org.gnome.shell", key}).out;
    }
    static void Set(const std::string& key, const std::string& value) {
        ASSERT_EQ(RunProgram({"/usr/bin/gsettings", "set", "org.gnome.shell", key, value}).status,
                  0);
    }

    TempHome home_;
};

// Both forms join the person's extensions, whatever else is there, and leave the switched-off
// ones; another extension's name with quotes in it comes back as it was.
TEST_F(HidingExtension, TurningOnAddsBothFormsAndTakesThemOutOfTheSwitchedOff) {
    struct Case {
        const char* enabled;
        const char* disabled;
        const char* enabledAfter;
        const char* disabledAfter;
    };
    const Case cases[] = {
        {"@as []", "@as []",
         "['lunavel-hider@lunavel.example.org', 'lunavel-hider-legacy@lunavel.example.org']\n",
         "@as []\n"},
        {"['other@example.org', \"it's@example.org\"]", "['lunavel-hider@lunavel.example.org']",
         "['other@example.org', \"it's@example.org\", 'lunavel-hider@lunavel.example.org', "
         "'lunavel-hider-legacy@lunavel.example.org']\n",
         "@as []\n"},
        {"['lunavel-hider-legacy@lunavel.example.org', 'lunavel-hider@lunavel.example.org']",
         "['gone@example.org', 'lunavel-hider-legacy@lunavel.example.org']",
         "['lunavel-hider@lunavel.example.org', 'lunavel-hider-legacy@lunavel.example.org']\n",
         "['gone@example.org']\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.enabled);
        Set("enabled-extensions", c.enabled);
        Set("disabled-extensions", c.disabled);
        const auto turnedOn = TurnOnHidingExtension();
        ASSERT_TRUE(turnedOn) << turnedOn.error().detail;
        EXPECT_EQ(Get("enabled-extensions"), c.enabledAfter);
        EXPECT_EQ(Get("disabled-extensions"), c.disabledAfter);
    }
}

// Without gsettings, or with settings it cannot write, the failure says so and changes nothing.
TEST_F(HidingExtension, AFailureSaysWhy) {
    Set("enabled-extensions", "['other@example.org']");
    home_.setEnv("PATH", (home_.root() / "empty").string());
    const auto missing = TurnOnHidingExtension();
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().detail, "gsettings is not installed");

    home_.setEnv("PATH", "/usr/bin:/bin");
    home_.setEnv("GSETTINGS_SCHEMA_DIR", (home_.root() / "no-schemas").string());
    const auto unreadable = TurnOnHidingExtension();
    ASSERT_FALSE(unreadable);
    EXPECT_EQ(unreadable.error().detail,
              "gsettings cannot read org.gnome.shell enabled-extensions");
    home_.setEnv("GSETTINGS_SCHEMA_DIR", kSchemas);
    EXPECT_EQ(Get("enabled-extensions"), "['other@example.org']\n");
}

} // namespace
} // namespace lunavel
