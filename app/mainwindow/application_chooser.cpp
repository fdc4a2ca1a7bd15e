// SPDX-License-Identifier: GPL-3.0-or-later
#include "application_chooser.h"

#include <QFile>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>

namespace lunavel {
namespace {

// Folders to walk through, and the files that can be applications: desktop entries and
// executables. A name filter cannot say "executable", so the dialog's model is filtered.
class ApplicationFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        // With any other source model there is no file information to judge by, so nothing is
        // hidden.
        if (files == nullptr) {
            return true;
        }
        const QFileInfo info = files->fileInfo(files->index(sourceRow, 0, sourceParent));
        // Folders pass so that one can walk through them. A desktop entry needs no execute
        // permission, but its suffix must be in lower case: "a.desktop" passes, while "a.DESKTOP"
        // passes only if executable.
        return info.isDir() || info.suffix() == QLatin1String("desktop") ||
               (info.isFile() && info.isExecutable());
    }
};

} // namespace

ApplicationChooser::ApplicationChooser(QWidget* parent) : QFileDialog(parent) {
    setObjectName(QStringLiteral("ApplicationChooser"));
    // Set before the other properties, since Qt may otherwise set up the platform's dialog, which
    // ignores the proxy model installed below.
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    setWindowTitle(tr("Select one of these applications..."));
    setLabelText(QFileDialog::Accept, tr("Add"));
    setLabelText(QFileDialog::Reject, tr("Cancel"));
    setNameFilter(tr("Applications (*)"));
    setProxyModel(new ApplicationFilter(this));
    setDirectory(QStringLiteral("/usr/share/applications"));
    selectFile(QString());
}

std::optional<std::filesystem::path> ChooseApplication(QWidget* parent) {
    ApplicationChooser chooser(parent);
    // Accepting with nothing selected counts as cancelling, which also keeps constFirst() below
    // from reading an empty list.
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    // encodeName gives the bytes the file system uses for the name.
    return std::filesystem::path(
        QFile::encodeName(chooser.selectedFiles().constFirst()).toStdString());
}

} // namespace lunavel
