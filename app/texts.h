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
    AccessibleName, // what a screen reader says of a control shown as a symbol
};

// One control text, by its English source; its translations are in the window class's context.
struct CatalogueRow {
    std::string_view window;  // the window's object name, also its class's name
    std::string_view control; // the control's object name
    TextProperty property;
    std::string_view source; // English, null-terminated
};

// Every translated control text: wizard first.
std::span<const CatalogueRow> Catalogue();

// The row's text in the interface language.
QString CatalogueText(const CatalogueRow& row);

// Puts the interface-language text of every catalogue row of that window on its control, found
// by object name. A caption or a one-line label too wide for its control is set in a smaller
// font. Windows call it when they build their layout and when the language changes.
void PutCatalogueTexts(QWidget& window);

// Why an item whose path has that fault is not taken into the list, for the main window and the
// wizard alike.
QString UnstorablePathText(PathFault fault);

} // namespace lunavel
