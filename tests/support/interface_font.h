// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <vector>

namespace lunavel::test {

// Installed fonts whose lines are taller than DejaVu Sans's, the fonts the layout was drawn in:
// Nimbus Sans as tall as Noto Sans, C059 taller still (fonts-urw-base35, which
// scripts/setup --tests installs).
inline const std::vector<std::vector<std::filesystem::path>>& TallerFonts() {
    static const std::filesystem::path urw = "/usr/share/fonts/opentype/urw-base35";
    static const std::vector<std::vector<std::filesystem::path>> fonts{
        {urw / "NimbusSans-Regular.otf", urw / "NimbusSans-Bold.otf"},
        {urw / "C059-Roman.otf", urw / "C059-Bold.otf"},
    };
    return fonts;
}

// The interface in the font of these files (its regular and bold faces) for the life of the
// object, as on a system whose default font it is: windows made meanwhile take it.
class InterfaceFont {
public:
    explicit InterfaceFont(const std::vector<std::filesystem::path>& files);
    ~InterfaceFont();
    InterfaceFont(const InterfaceFont&) = delete;
    InterfaceFont& operator=(const InterfaceFont&) = delete;

    // Empty when a file could not be loaded.
    const QString& family() const { return family_; }

private:
    QFont saved_;
    QList<int> ids_;
    QString family_;
};

// Runs `check` once in each of TallerFonts(), set as the interface's font for the run; the test
// is skipped, saying which, when one of them is not installed.
void InEachTallerFont(const std::function<void(const QString& family)>& check);

// What of the labels of `window` with a text is cut off: one line for each, empty when every
// text shows whole. A label is tall enough for its text at its width, and one that does not wrap
// is wide enough too; each sits inside the window.
std::vector<std::string> ClippedTexts(const QWidget& window);

} // namespace lunavel::test
