// SPDX-License-Identifier: GPL-3.0-or-later
// The main of the GUI tests: one application object for every test, on the offscreen platform
// unless the caller chose another (a display, to watch the windows).
#include "app.h"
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    lunavel::App app(argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FrenchAtEachStart);
    return RUN_ALL_TESTS();
}
