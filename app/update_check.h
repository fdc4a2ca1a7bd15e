// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "status.h"

#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>

class QWidget;

namespace lunavel {

// Where the update check asks for the latest version, and how long it waits for the answer.
struct UpdateServer {
    QUrl base; // the version file's fixed path is appended to it
    std::chrono::milliseconds timeout{std::chrono::seconds(10)};
};

// The server that the build was configured with, and the usual 10 s.
UpdateServer BuiltUpdateServer();

// The address of the version file on a server of that base address.
QUrl VersionFileUrl(const QUrl& base);

enum class VersionOrder { Lower, Equal, Higher };

// How `published` compares with `running`, number by number ("1.10" is higher than "1.9", a
// missing number counts as 0). Nothing when either is not a version number: digits joined by
// single dots, at most 32 characters.
std::optional<VersionOrder> ComparePublishedVersion(QStringView published, QStringView running);

// The published version text (the reply's body, trimmed), or why there is none, in French.
// One GET of the version file. Waits at most the server's time-out, the pointer busy, the windows
// painting but taking no input. Only a successful HTTP status with a short body counts, and a
// redirect may not leave the server.
// The version text published, or why there is none.
Result<QString> FetchPublishedVersion(const UpdateServer& server);

// The menu command's whole check: asks the server, compares with `running`, tells the user the
// outcome and offers the web site when a newer version is published. Every text is French.
void CheckForUpdate(const UpdateServer& server, const QString& running, QWidget* parent);

} // namespace lunavel
