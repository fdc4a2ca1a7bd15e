// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_line.h"

#include "text.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

namespace lunavel {
namespace {

// Decides from the arguments and the environment whether the start goes on to a window.
// AnswerCommandLine decodes the arguments, prints the help or version text when asked, and
// otherwise looks for a sign of a display. It returns an exit status when the run ends here, and
// no value when the start goes on.
QStringList Arguments(int argc, char** argv) {
    QStringList arguments;
    for (int index = 0; index < argc; ++index) {
        arguments.append(QString::fromLocal8Bit(argv[index]));
    }
    return arguments;
}

// A variable that is set but empty counts as not set.
bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

// Qt's own options name the platform and the display too.
bool HasDisplay(const QStringList& arguments) {
    // One setting is enough, and no connection to the display is tried.
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM") ||
           arguments.contains(QStringLiteral("-platform")) ||
           arguments.contains(QStringLiteral("-display"));
}

void Print(std::FILE* to, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), to);
}

} // namespace

std::optional<int> AnswerCommandLine(int argc, char** argv) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Edits the list of applications that lnvlauncher opens at every login."));
    // Qt's options, which the application object reads, are single words: -platform, -display.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // Declared so that the help text lists it; this function does not act on it.
    parser.addOption({QStringLiteral("quit-after-show"),
                      QStringLiteral("Quit right after the window's first paint (for timing a "
                                     "whole start).")});
    const QStringList arguments = Arguments(argc, argv);
    // Unlike process(), parse() does not exit on an option the parser does not know, so -platform
    // cannot stop the start here.
    parser.parse(arguments);
    // Help and version come before the display check, so both work without a display. Given both,
    // help wins.
    if (parser.isSet(help)) {
        // Qt puts this placeholder in the help text while no application object exists to give the
        // program's name.
        Print(stdout, parser.helpText().replace(QStringLiteral("<executable_name>"),
                                                QStringLiteral("lunavel")) +
                          QStringLiteral("\nQt's own options, such as -platform and -display, are "
                                         "taken as well.\n"));
        return 0;
    }
    if (parser.isSet(version)) {
        Print(stdout,
              QStringLiteral("lunavel " LUNAVEL_VERSION "\n") + QString::fromUtf8(kLicenceNotice));
        return 0;
    }
    if (!HasDisplay(arguments)) {
        Print(stderr, QStringLiteral("lunavel: no display to open a window on: neither DISPLAY "
                                     "nor WAYLAND_DISPLAY is set.\n"));
        return 1;
    }
    return std::nullopt;
}

} // namespace lunavel
