// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFileDialog>
#include <filesystem>
#include <optional>

namespace lunavel {

// The "+" dialog: Qt's own file dialog, so that it looks the same everywhere and tests can drive
// it. It shows folders, desktop entries and executable files, and lets one be chosen.
class ApplicationChooser : public QFileDialog {
    Q_OBJECT

public:
    explicit ApplicationChooser(QWidget* parent);
};

// Shows the chooser modally: the chosen file, or nothing when the person cancelled.
std::optional<std::filesystem::path> ChooseApplication(QWidget* parent);

} // namespace lunavel
