// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls.h"
#include "mainwindow/item_list.h"
#include "mainwindow/window1.h"
#include "support/app_fixture.h"
#include "support/list_boxes.h"

#include <QPushButton>
#include <QTest>
#include <stdexcept>

namespace lunavel::test {

// Gives tests of the main window short ways to find its buttons, fill its list, locate cells to
// click and show it. The helpers are static and work on the one shared Window1 instance and its
// list, so rows added by one call are there for the next. A missing button throws, naming it,
// instead of returning null.
class Window1Test : public AppStart {
protected:
    static QPushButton& Button(const char* name) {
        auto* button = FindControl<QPushButton>(Window1::Instance(), QString::fromLatin1(name));
        if (button == nullptr) {
            throw std::runtime_error(std::string("no button ") + name);
        }
        return *button;
    }

    // Rows that name nothing on disk: enough for what the window does with them.
    static void AddRows(int count) {
        QList<ItemRow> rows;
        for (int index = 0; index < count; ++index) {
            const std::string number = std::to_string(index);
            rows.append(
                {{"App " + number, "/nowhere/App\\ " + number + ".desktop"}, kApplicationType});
        }
        AppendItemRows(List(), rows);
    }

    static QPoint CellCentre(int row, int column) {
        // The point is in the viewport's coordinates.
        return List().visualRect(List().model()->index(row, column)).center();
    }

    static QPoint HideBoxCentre(int row) { return BoxCentre(row, kHideColumn); }

    static QPoint BoxCentre(int row, int column) { return BoxCentreIn(List(), row, column); }

    static void ShowWindow() {
        Window1::Instance().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window1::Instance()));
    }
};

} // namespace lunavel::test
