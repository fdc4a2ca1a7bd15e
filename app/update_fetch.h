// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The update check's one request, built as a module of its own that Lunavel loads only when the
// person checks: Qt Network and the libraries it brings stay out of every start.

#include "status.h"

#include <QCoreApplication>
#include <QString>
#include <QUrl>
#include <chrono>

namespace lunavel {

inline constexpr const char* kUpdateFetchModule = "lunavel-update-fetch.so";
inline constexpr const char* kFetchVersionTextSymbol = "lunavel_fetch_version_text";

// One GET of `url`: the reply's body, trimmed, or why there is none, in the interface language.
// Waits at most `timeout`, the pointer busy, the windows painting but taking no input. Only a
// successful HTTP status with a short body counts, and a redirect may not leave the server.
using FetchVersionText = Result<QString> (*)(const QUrl& url, std::chrono::milliseconds timeout);

// The texts of both sides, here so that the translations tool reads them with the program's.
class UpdateTexts {
    Q_DECLARE_TR_FUNCTIONS(UpdateCheck)
};

// A failed check, with the reason a person reads.
inline Error<> UpdateFailure(const QString& reason) {
    return Failure(reason.toStdString());
}

inline QString NotAVersionText() {
    return UpdateTexts::tr("The update server's answer is not a version number.");
}

inline QString TimedOutText() {
    return UpdateTexts::tr("The update server did not answer in time.");
}

inline QString RedirectedElsewhereText() {
    return UpdateTexts::tr("The update server sends to another address.");
}

inline QString HttpErrorText(int status) {
    return UpdateTexts::tr("The update server answered with HTTP error %1.").arg(status);
}

inline QString SecureConnectionFailedText() {
    return UpdateTexts::tr("The secure connection to the update server failed.");
}

inline QString UnreachableText() {
    return UpdateTexts::tr("The update server cannot be reached.");
}

inline QString ModuleMissingText() {
    return UpdateTexts::tr("This installation of Lunavel lacks its update check.");
}

} // namespace lunavel
