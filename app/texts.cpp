// SPDX-License-Identifier: GPL-3.0-or-later
#include "texts.h"

#include "controls.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QTreeWidget>
#include <array>

namespace lunavel {
namespace {

using enum TextProperty;

// Holds the windows' texts in one constant table and puts them, translated, on the controls.
// PutCatalogueTexts picks the rows whose window matches the widget's object name, finds each
// control by name, and lets PutText apply the translation according to the row's property. Labels
// that do not wrap and buttons then pass through FitText, which remembers the built font size on
// the control itself, so the texts can be put again after a change of language. The refusals for
// paths that cannot be saved stand apart from the table, with a translation context of their own.
class RefusalTexts {
    Q_DECLARE_TR_FUNCTIONS(ItemRefusal)
};

// Each row's text is translated in the context of its window's class.
constexpr std::array kCatalogue{
    CatalogueRow{
        "Window2", "Label1", Text,
        QT_TRANSLATE_NOOP("lunavel::Window2", "Import the desktop's startup applications.")},
    CatalogueRow{"Window2", "Label2", Text,
                 QT_TRANSLATE_NOOP("lunavel::Window2", "Save opening items (lunavel.xql file)")},
    CatalogueRow{"Window2", "Label3", Text,
                 QT_TRANSLATE_NOOP("lunavel::Window2",
                                   "Turn them off in the desktop's startup applications.")},
    CatalogueRow{
        "Window2", "Label4", Text,
        QT_TRANSLATE_NOOP("lunavel::Window2",
                          "Add the launcher module to your session's startup applications.")},
    CatalogueRow{"Window2", "Label5", Text,
                 QT_TRANSLATE_NOOP(
                     "lunavel::Window2",
                     "Please follow the different steps proposed by this wizard to install the "
                     "application. Please note that you can also carry out these different steps "
                     "manually.")},
    CatalogueRow{"Window2", "Btn_OpenPreferences", Caption,
                 QT_TRANSLATE_NOOP("lunavel::Window2", "Open Startup Applications")},
    CatalogueRow{"Window2", "Btn_importItems", Caption,
                 QT_TRANSLATE_NOOP("lunavel::Window2", "Apply")},
    CatalogueRow{"Window2", "Btn_SaveItems", Caption,
                 QT_TRANSLATE_NOOP("lunavel::Window2", "Apply")},
    CatalogueRow{"Window2", "Btn_DeleteItems", Caption,
                 QT_TRANSLATE_NOOP("lunavel::Window2", "Apply")},
    CatalogueRow{"Window2", "Btn_AddItems", Caption,
                 QT_TRANSLATE_NOOP("lunavel::Window2", "Apply")},
    CatalogueRow{"Window2", "Btn_Close", Caption, QT_TRANSLATE_NOOP("lunavel::Window2", "Finish")},
    CatalogueRow{"Window2", "Btn_Cancel", Caption, QT_TRANSLATE_NOOP("lunavel::Window2", "Cancel")},
    CatalogueRow{"Window1", "ListBox1", ColumnHeadings,
                 QT_TRANSLATE_NOOP("lunavel::Window1", "Item\nType\nHide")},
    CatalogueRow{"Window1", "Label1", Text, QT_TRANSLATE_NOOP("lunavel::Window1", "Open at Login")},
    CatalogueRow{"Window1", "Label2", Text,
                 QT_TRANSLATE_NOOP("lunavel::Window1",
                                   "These items will open automatically when you log in.")},
    CatalogueRow{
        "Window1", "Label3", Text,
        QT_TRANSLATE_NOOP("lunavel::Window1",
                          "Applications and commands are supported. For \"Hide\", native "
                          "applications with hideable windows are required.")},
    CatalogueRow{"Window1", "Btn_OpenSysPrefs", Caption,
                 QT_TRANSLATE_NOOP("lunavel::Window1", "Open Startup Applications")},
    CatalogueRow{"Window1", "Btn_TurnOnHiding", Caption,
                 QT_TRANSLATE_NOOP("lunavel::Window1", "Turn On Hiding in GNOME Shell")},
    CatalogueRow{"Window1", "ListBox1", AccessibleName,
                 QT_TRANSLATE_NOOP("lunavel::Window1", "Open at Login")},
    CatalogueRow{"Window1", "BevelButton1", AccessibleName,
                 QT_TRANSLATE_NOOP("lunavel::Window1", "Add")},
    CatalogueRow{"Window1", "BevelButton2", AccessibleName,
                 QT_TRANSLATE_NOOP("lunavel::Window1", "Remove")},
    CatalogueRow{"Window1", "BevelButton3", AccessibleName,
                 QT_TRANSLATE_NOOP("lunavel::Window1", "Move up")},
    CatalogueRow{"Window1", "BevelButton4", AccessibleName,
                 QT_TRANSLATE_NOOP("lunavel::Window1", "Move down")},
    CatalogueRow{"Window1", "BevelButton5", AccessibleName,
                 QT_TRANSLATE_NOOP("lunavel::Window1", "Properties")},
    CatalogueRow{"Window1", "Btn_SaveItems", Caption,
                 QT_TRANSLATE_NOOP("lunavel::Window1", "Save items")},
};

// The length is passed along, so the view need not end in a null character.
QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void PutText(QWidget& control, TextProperty property, const QString& text) {
    switch (property) {
    case Text:
        if (auto* label = qobject_cast<QLabel*>(&control)) {
            label->setText(text);
            // A label of several lines wraps instead.
            if (!label->wordWrap()) {
                FitText(*label);
            }
            FitLabelToText(*label);
        }
        break;
    case Caption:
        if (auto* button = qobject_cast<QAbstractButton*>(&control)) {
            button->setText(text);
            FitText(*button);
        }
        break;
    case ColumnHeadings:
        if (auto* list = qobject_cast<QTreeWidget*>(&control)) {
            list->setHeaderLabels(text.split(QLatin1Char('\n')));
        }
        break;
    case AccessibleName:
        control.setAccessibleName(text);
        break;
    }
}

} // namespace

// The span refers to the constant table, which lives as long as the program, so callers may keep
// it.
std::span<const CatalogueRow> Catalogue() {
    return kCatalogue;
}

QString CatalogueText(const CatalogueRow& row) {
    // This must give exactly the context written in the row's QT_TRANSLATE_NOOP, such as
    // "lunavel::Window2" for "Window2". With any other context the lookup misses and the English
    // source text comes back.
    const QByteArray context = "lunavel::" + QByteArray(row.window.data(), row.window.size());
    // The source is passed without a length, so it must end in a null character. The table's
    // string literals do; a row made from part of a longer string would not.
    return QCoreApplication::translate(context.constData(), row.source.data());
}

void PutCatalogueTexts(QWidget& window) {
    // The object name has to be set before this call, since a window whose name is not in the
    // table gets no texts.
    const QString windowName = window.objectName();
    for (const CatalogueRow& row : kCatalogue) {
        if (FromUtf8(row.window) != windowName) {
            continue;
        }
        // A row whose control is not found is skipped, and the remaining rows are still applied.
        if (auto* control = FindControl(window, FromUtf8(row.control))) {
            PutText(*control, row.property, CatalogueText(row));
        }
    }
}

QString UnstorablePathText(PathFault fault) {
    // Only the backslash has a message of its own; any other fault, including one added later,
    // gets the general text below.
    if (fault == PathFault::Backslash) {
        return RefusalTexts::tr("Sorry, the path of this item holds a backslash (\\), "
                                "which cannot be saved.");
    }
    return RefusalTexts::tr("Sorry, the path of this item holds a character that cannot be "
                            "saved, such as a control character.");
}

} // namespace lunavel
