// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/interface_font.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <gtest/gtest.h>

namespace lunavel::test {

// Swaps the application's font for the life of an object, and finds label texts that a window cuts
// off. InterfaceFont saves the current font first and sets the new family, at the old point size,
// only when every file has loaded; otherwise family() stays empty and the font is unchanged.
// InEachTallerFont() takes an empty family as the sign to skip, and holds the font while its check
// runs, so windows made there can be measured by ClippedTexts().
InterfaceFont::InterfaceFont(const std::vector<std::filesystem::path>& files)
    : saved_(QApplication::font()) {
    for (const auto& file : files) {
        const int id = QFontDatabase::addApplicationFont(QString::fromStdString(file.string()));
        if (id < 0) {
            return;
        }
        ids_.append(id);
    }
    if (ids_.isEmpty() || QFontDatabase::applicationFontFamilies(ids_.front()).isEmpty()) {
        return;
    }
    family_ = QFontDatabase::applicationFontFamilies(ids_.front()).front();
    QFont font(family_);
    font.setPointSizeF(saved_.pointSizeF());
    QApplication::setFont(font);
}

InterfaceFont::~InterfaceFont() {
    // The old font returns before the files are unloaded, so the application's font never names a
    // family that is gone.
    QApplication::setFont(saved_);
    for (const int id : ids_) {
        QFontDatabase::removeApplicationFont(id);
    }
}

void InEachTallerFont(const std::function<void(const QString& family)>& check) {
    for (const auto& files : TallerFonts()) {
        const InterfaceFont font(files);
        if (font.family().isEmpty()) {
            // This returns from here only: later fonts are not tried, but the caller goes on after
            // its call.
            GTEST_SKIP() << files.front() << " is not installed; scripts/setup --tests installs it";
        }
        check(font.family());
    }
}

namespace {

std::string Describe(const QLabel& label, const char* what, int needed, int has) {
    return label.objectName().toStdString() + " \"" + label.text().toStdString() + "\" " + what +
           " " + std::to_string(needed) + " px, has " + std::to_string(has);
}

} // namespace

std::vector<std::string> ClippedTexts(const QWidget& window) {
    std::vector<std::string> clipped;
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        // The search also finds labels in child dialogs, which are windows of their own and are
        // left out.
        if (label->text().isEmpty() || label->window() != &window) {
            continue;
        }
        // A wrapping label's height depends on its width, so it is asked for the width it really
        // has.
        const int height =
            label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
        if (height > label->height()) {
            clipped.push_back(Describe(*label, "needs a height of", height, label->height()));
        }
        if (!label->wordWrap() && label->sizeHint().width() > label->width()) {
            clipped.push_back(
                Describe(*label, "needs a width of", label->sizeHint().width(), label->width()));
        }
        const QRect inWindow(label->mapTo(&window, QPoint(0, 0)), label->size());
        if (!window.rect().contains(inWindow)) {
            clipped.push_back(label->objectName().toStdString() + " reaches out of the window");
        }
    }
    return clipped;
}

} // namespace lunavel::test
