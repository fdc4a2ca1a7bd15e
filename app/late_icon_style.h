// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProxyStyle>

namespace lunavel {

// The desktop's style, except that the arrow of a menu bar too narrow for its menus is read only
// when it is first drawn. Every menu bar asks for it as it is made, and reading it there makes Qt
// load every image format plugin before the first window is painted; ours never shows it.
class LateIconStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

} // namespace lunavel
