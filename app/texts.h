// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "item_file.h"

#include <QString>
#include <QWidget>
#include <span>
#include <string_view>

namespace lunavel {

// Which text of a control a catalogue row sets.
enum class TextProperty {
    Text,           // a label's text
    Caption,        // a button's caption
    ColumnHeadings, // a list's headings, separated by '\n'
};

// One control text in both interface languages (UTF-8).
struct CatalogueRow {
    std::string_view window;  // the window's object name
    std::string_view control; // the control's object name
    TextProperty property;
    std::string_view french;
    std::string_view english;
};

// Every translated control text, in the order the English texts are applied: wizard first.
std::span<const CatalogueRow> Catalogue();

// Puts the French or the English text of every catalogue row of that window on its control,
// found by object name. A caption or a one-line label too wide for its control is set in a smaller
// font. Windows call it with French when they build their layout.
void PutCatalogueTexts(QWidget& window, bool french);

// When the interface is English, puts the English texts of that window on its controls.
void ApplyCatalogue(QWidget& window);

// Why an item whose path has that fault is not taken into the list, for the main window and the
// wizard alike.
QString UnstorablePathText(PathFault fault, bool french);

} // namespace lunavel
