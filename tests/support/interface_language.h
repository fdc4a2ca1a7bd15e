// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app.h"

#include <QLocale>

namespace lunavel::test {

// The interface in French or in English, as a start in such a locale sets it.
inline void SetInterfaceFrench(bool french) {
    App::Instance().SetInterfaceLanguage(QLocale(french ? QLocale::French : QLocale::English));
}

} // namespace lunavel::test
