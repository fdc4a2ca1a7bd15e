// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app.h"
#include "mainwindow/item_list_box.h"
#include "mainwindow/window1.h"
#include "support/fixtures.h"
#include "support/interface_language.h"
#include "wizard/picture_canvas.h"
#include "wizard/window2.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace lunavel::test {

inline QColor TextColour(const QLabel& label) {
    return label.palette().color(QPalette::WindowText);
}

// A new wizard over the main window for each test, in a temporary HOME with an empty PATH of
// its own (bin()).
class WizardFixture : public ::testing::Test {
protected:
    // The main list starts empty: the import adds to what it holds.
    WizardFixture() : wizard_(&Window2::Instance()) {
        home_.setEnv("PATH", bin().string());
        Window1::Instance().ListBox1().clear();
    }

    ~WizardFixture() override {
        SetInterfaceFrench(true);
        if (wizard_) {
            wizard_->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::filesystem::path bin() const { return home_.root() / "bin"; }

    template <typename Control = QWidget> Control& Find(const char* name) {
        auto* control = wizard_->findChild<Control*>(QString::fromLatin1(name));
        if (control == nullptr) {
            throw std::runtime_error(std::string("no control ") + name);
        }
        return *control;
    }

    // A new wizard, as the program would create it after the last one closed.
    void Reopen() {
        if (wizard_) {
            wizard_->close();
        }
        ASSERT_TRUE(Gone());
        wizard_ = &Window2::Instance();
    }

    // Shown and active, so that keys reach it as they reach a person's window.
    void ShowActive() {
        wizard_->show();
        wizard_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(wizard_));
    }

    void PressKey(Qt::Key key) {
        QWidget* focus = wizard_->focusWidget();
        QTest::keyClick(focus != nullptr ? focus : wizard_.data(), key);
    }

    // True once the wizard has been closed and destroyed.
    bool Gone() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return wizard_.isNull();
    }

    // The wizard's state as a line: the steps' pictures in their order on screen (. grey, + green,
    // x red), the enabled buttons among the four steps and Btn_Close, the default button, and the
    // colours of Label2 and Label3.
    std::string State() {
        std::string state;
        for (const char* canvas : {"Canvas1", "Canvas2", "Canvas4", "Canvas3"}) {
            const QString picture = Find<PictureCanvas>(canvas).picture();
            state += picture == "check_grey" ? "." : picture == "tick_green" ? "+" : "x";
        }
        std::string enabled;
        std::string byDefault;
        for (const char* name :
             {"Btn_importItems", "Btn_SaveItems", "Btn_AddItems", "Btn_DeleteItems", "Btn_Close"}) {
            const auto& button = Find<QPushButton>(name);
            if (button.isEnabled()) {
                enabled += std::string(" ") + name;
            }
            if (button.isDefault()) {
                byDefault += std::string(" ") + name;
            }
        }
        return state + " |" + enabled + " |" + byDefault + " | " +
               TextColour(Find<QLabel>("Label2")).name().toStdString() + " " +
               TextColour(Find<QLabel>("Label3")).name().toStdString();
    }

    TempHome home_;
    QPointer<Window2> wizard_;
};

} // namespace lunavel::test
