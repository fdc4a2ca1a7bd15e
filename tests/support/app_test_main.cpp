// SPDX-License-Identifier: GPL-3.0-or-later
// The main of the GUI tests: one application object for every test, on the offscreen platform, in
// folders of its own.
#include "app.h"
#include "support/fixtures.h"
#include "support/interface_language.h"

#include <gtest/gtest.h>

namespace {

// Every test starts in a French interface, as a start in a French locale, whatever the tests
// before it chose.
class FrenchAtEachStart : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& /*test*/) override {
        lunavel::test::SetInterfaceFrench(true);
    }
};

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The build lists the tests: no application, which would make Qt's runtime folder in /tmp.
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    // Away from the session of whoever runs the tests, from the start: its display, bus and
    // runtime folder.
    lunavel::test::TempHome home;
    home.setEnv("QT_QPA_PLATFORM", "offscreen");
    lunavel::App app(argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FrenchAtEachStart);
    return RUN_ALL_TESTS();
}
