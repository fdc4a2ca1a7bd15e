// SPDX-License-Identifier: GPL-3.0-or-later
#include "texts.h"

#include "app.h"
#include "controls.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTreeWidget>
#include <array>

namespace lunavel {
namespace {

using enum TextProperty;

constexpr std::array kCatalogue{
    CatalogueRow{"Window2", "Label1", Text, "Importer les applications au démarrage du bureau.",
                 "Import the desktop's startup applications."},
    CatalogueRow{"Window2", "Label2", Text,
                 "Enregistrer les éléments d'ouverture dans le fichier lunavel.xql",
                 "Save opening items (lunavel.xql file)"},
    CatalogueRow{"Window2", "Label3", Text, "Désactiver ces applications au démarrage du bureau.",
                 "Turn them off in the desktop's startup applications."},
    CatalogueRow{"Window2", "Label4", Text,
                 "Ajouter le module lanceur aux applications au démarrage de votre session.",
                 "Add the launcher module to your session's startup applications."},
    CatalogueRow{"Window2", "Label5", Text,
                 "Veuillez suivre les différentes étapes proposées par cet assistant pour "
                 "installer l'application. Sachez que vous pouvez également réaliser ces "
                 "différentes étapes manuellement.",
                 "Please follow the different steps proposed by this wizard to install the "
                 "application. Please note that you can also carry out these different steps "
                 "manually."},
    CatalogueRow{"Window2", "Btn_OpenPreferences", Caption, "Ouvrir les applications au démarrage",
                 "Open Startup Applications"},
    CatalogueRow{"Window2", "Btn_importItems", Caption, "Appliquer", "Apply"},
    CatalogueRow{"Window2", "Btn_SaveItems", Caption, "Appliquer", "Apply"},
    CatalogueRow{"Window2", "Btn_DeleteItems", Caption, "Appliquer", "Apply"},
    CatalogueRow{"Window2", "Btn_AddItems", Caption, "Appliquer", "Apply"},
    CatalogueRow{"Window2", "Btn_Close", Caption, "Terminer", "Finish"},
    CatalogueRow{"Window2", "Btn_Cancel", Caption, "Annuler", "Cancel"},
    CatalogueRow{"Window1", "ListBox1", ColumnHeadings, "Élément\nType\nMasquer",
                 "Item\nType\nHide"},
    CatalogueRow{"Window1", "Label1", Text, "Ouvrir avec la session", "Open at Login"},
    CatalogueRow{"Window1", "Label2", Text,
                 "Ces éléments s'ouvriront automatiquement à l'ouverture de session.",
                 "These items will open automatically when you log in."},
    CatalogueRow{"Window1", "Label3", Text,
                 "Seules les applications sont prises en charge. Pour \"Masquer\", des "
                 "applications natives avec des fenêtres masquables sont requises.",
                 "Only applications are supported. For \"Hide\", native applications with "
                 "hideable windows are required."},
    CatalogueRow{"Window1", "Btn_OpenSysPrefs", Caption, "Ouvrir les applications au démarrage",
                 "Open Startup Applications"},
    CatalogueRow{"Window1", "Btn_SaveItems", Caption, "Enregistrer les éléments", "Save items"},
};

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A text wider than its control, as a translation or a wide system font can make it, is set in a
// smaller size rather than clipped: the control keeps its place in the layout.
void FitText(QWidget& control) {
    constexpr qreal kSmallestPointSize = 7.0;
    QFont font = control.font();
    while (control.sizeHint().width() > control.width() &&
           font.pointSizeF() - 0.5 >= kSmallestPointSize) {
        font.setPointSizeF(font.pointSizeF() - 0.5);
        control.setFont(font);
    }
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
    }
}

} // namespace

std::span<const CatalogueRow> Catalogue() {
    return kCatalogue;
}

void PutCatalogueTexts(QWidget& window, bool french) {
    const QString windowName = window.objectName();
    for (const CatalogueRow& row : kCatalogue) {
        if (FromUtf8(row.window) != windowName) {
            continue;
        }
        if (auto* control = FindControl(window, FromUtf8(row.control))) {
            PutText(*control, row.property, FromUtf8(french ? row.french : row.english));
        }
    }
}

void ApplyCatalogue(QWidget& window) {
    if (!App::Instance().LangFR) {
        PutCatalogueTexts(window, false);
    }
}

QString UnstorablePathText(PathFault fault, bool french) {
    if (fault == PathFault::Backslash) {
        return french ? QStringLiteral("Désolé, le chemin de cet élément contient une barre "
                                       "oblique inversée (\\), qui ne peut pas être enregistrée.")
                      : QStringLiteral("Sorry, the path of this item holds a backslash (\\), "
                                       "which cannot be saved.");
    }
    return french ? QStringLiteral("Désolé, le chemin de cet élément contient un caractère qui ne "
                                   "peut pas être enregistré, comme un caractère de contrôle.")
                  : QStringLiteral("Sorry, the path of this item holds a character that cannot be "
                                   "saved, such as a control character.");
}

} // namespace lunavel
