// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/fixtures.h"
#include "support/modal.h"

#include <QString>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <string>

namespace lunavel::test {

// A fresh start of the main program in a temporary HOME: each test gets a new main window (and
// with it a new wizard) and the application object's flags as they are when it is created.
class AppStart : public ::testing::Test {
protected:
    AppStart();
    ~AppStart() override;

    // Sets the locale through LANG alone, as a desktop session does.
    void SetLocale(const std::string& lang);
    void WriteItems(const std::string& appsElements);
    // The start sequence, as the platform runs it.
    void Start();

    static QTreeWidget& List();
    // True when the setup wizard is on screen.
    static bool WizardShown();
    // The text a control of the main window shows: a label's or a button's.
    static QString ControlText(const char* name);

    TempHome home_;
};

} // namespace lunavel::test
