// SPDX-License-Identifier: GPL-3.0-or-later
// The main of the GUI tests: one application object for every test, on the offscreen platform
// unless the caller chose another (a display, to watch the windows).
#include "app.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    lunavel::App app(argc, argv);
    return RUN_ALL_TESTS();
}
