// SPDX-License-Identifier: GPL-3.0-or-later
// Editing the list in the main window: adding, removing, opening, saving and quitting.
#include "app.h"
#include "item_file.h"
#include "mainwindow/application_chooser.h"
#include "mainwindow/application_picker.h"
#include "mainwindow/item_list_box.h"
#include "support/interface_language.h"
#include "support/window1_fixture.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <functional>
#include <sys/stat.h>

namespace lunavel {
namespace {

using namespace lunavel::test;

// One row of the list as the tests compare it: the shown name and type, the path as stored with
// its escapes, and whether the hide box is ticked. The on box is not part of it, so a test about
// that box reads the check state or the item records instead.
struct Row {
    std::string name;
    std::string type;
    std::string storedPath;
    bool masked = false;

    // Lets whole vectors of rows be compared in one EXPECT_EQ, so a missing row, an extra row or a
    // changed order fails just as a wrong field does.
    bool operator==(const Row&) const = default;
};

// GoogleTest prints the rows of a failed comparison with this operator. It has to stay in the same
// namespace as Row, because argument-dependent lookup is how the test library finds it.
std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << "{" << row.name << ", " << row.type << ", " << row.storedPath << ", "
               << row.masked << "}";
}

QUrl Url(const std::filesystem::path& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path.string()));
}

// The first text of each answered modal: its message.
std::vector<std::string> Messages(const ModalAnswerer& answer) {
    // One entry is kept for each modal, in the order they were answered. value(0) gives an empty
    // string for a modal without texts, so positions here match those in answered(); the "+" test
    // relies on that when it drops the first two entries.
    std::vector<std::string> messages;
    for (const ModalRecord& record : answer.answered()) {
        messages.push_back(record.texts.value(0).toStdString());
    }
    return messages;
}

// Answers the "+" dialog with that file, or cancels it when the file is empty.
ModalAnswerer::Answer Choose(const std::filesystem::path& file) {
    // The path is captured by copy because the answer runs later, when the dialog is up, and the
    // argument given to Choose may be gone by then.
    return [file](QWidget& modal) {
        auto* chooser = qobject_cast<QFileDialog*>(&modal);
        // Some other modal came up where the file dialog was expected. It is closed so that it
        // does not stay open and block the test, and the answer reports failure.
        if (chooser == nullptr) {
            modal.close();
            return false;
        }
        if (file.empty()) {
            // The button is found by the label the dialog itself carries, so the same answer works
            // in French and in English.
            return PressButton(*chooser, chooser->labelText(QFileDialog::Reject));
        }
        // Typed into the name field, as a person who knows the path does.
        auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // The field is looked up by the object name it has inside Qt's own file dialog. A native
        // dialog would have no such child, and would be closed here as a failure.
        if (name == nullptr) {
            chooser->close();
            return false;
        }
        // The whole path is entered, so the folder the dialog is showing at that moment does not
        // matter.
        name->setText(QString::fromStdString(file.string()));
        return PressButton(*chooser, chooser->labelText(QFileDialog::Accept));
    };
}

// Gives the permission bits as four octal digits, following symlinks. The mask drops the file
// type: a regular file with st_mode 0100640 becomes 0640 and is returned as "0640".
std::string ModeOf(const std::filesystem::path& path) {
    // Zeroed first because the result of stat is not looked at: for a file that is not there the
    // answer is then "0000", which matches none of the modes the tests expect.
    struct stat info {};
    ::stat(path.c_str(), &info);
    // Room enough: the mask leaves at most four octal digits, and the terminating null makes five.
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", info.st_mode & 07777);
    return mode;
}

// Fixture for the tests that edit the list. A test writes its entries under apps_, calls StartWith
// to get a window showing a given list, sets up a ModalAnswerer before the step that may bring up
// a dialog, acts through the list or a button, then checks the rows, the saved state and the item
// file.
class Editing : public Window1Test {
protected:
    // apps_ is declared further down but is already set here: the base class, which supplies
    // home_, is built first, then the members, and the constructor's body runs last.
    Editing() { std::filesystem::create_directories(apps_); }

    // A person's double click: Qt sends the second press before the double click.
    static void DoubleClick(QPoint where) {
        // Item views receive their mouse events on the viewport, not on the view itself, so
        // positions are in the viewport's coordinates, as CellCentre gives them.
        QWidget& viewport = *List().viewport();
        QTest::mousePress(&viewport, Qt::LeftButton, {}, where);
        QTest::mouseRelease(&viewport, Qt::LeftButton, {}, where);
        QTest::mousePress(&viewport, Qt::LeftButton, {}, where);
        QTest::mouseDClick(&viewport, Qt::LeftButton, {}, where);
    }

    // Reads what the window shows from top to bottom, not what the item file holds, so it sees
    // edits that are not yet saved. An empty list gives an empty vector.
    static std::vector<Row> Rows() {
        std::vector<Row> rows;
        for (int index = 0; index < List().topLevelItemCount(); ++index) {
            const QTreeWidgetItem& row = *List().topLevelItem(index);
            rows.push_back({row.text(kNameColumn).toStdString(),
                            row.text(kTypeColumn).toStdString(), StoredPathOfRow(row).toStdString(),
                            row.checkState(kHideColumn) == Qt::Checked});
        }
        return rows;
    }

    // Drops the files on the list as a file manager does, and lets the drop's handler run.
    static void Drop(const QList<QUrl>& files) {
        // The mime data belongs to this function and both events merely point to it. It stays
        // alive until after processEvents below, so work put off by the drop still finds it.
        QMimeData data;
        data.setUrls(files);
        QWidget& target = *List().viewport();
        QDragEnterEvent enter(target.rect().center(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(&target, &enter);
        // The enter event has to be accepted before a drop makes sense. A failed ASSERT returns
        // from this helper alone: the calling test goes on and fails on its own checks.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(target.rect().center()), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(&target, &drop);
        ASSERT_TRUE(drop.isAccepted());
        // Messages may come up while these events are handled, which is why the tests create their
        // ModalAnswerer before calling Drop.
        QApplication::processEvents();
    }

    // The order matters: the locale and the item file must be in place before Start, which reads
    // them, and the window must be shown before a test can click at a position in it. The elements
    // go inside the list's root element, and an empty string gives an empty list. Without a locale
    // the interface is French, hence the French messages in many tests.
    void StartWith(const std::string& appsElements, const char* locale = "fr_FR.UTF-8") {
        SetLocale(locale);
        WriteItems(appsElements);
        Start();
        ShowWindow();
    }

    // An application whose Exec leaves a marker when it runs.
    std::filesystem::path MarkerApplication(const std::string& name) {
        const auto script = apps_ / (name + ".sh");
        WriteMarkerScript(script, marker_);
        const auto entry = apps_ / (name + ".desktop");
        // The quotes are needed because the script lies under "my apps": without them the Exec
        // line would be split at the space and name a program that does not exist.
        WriteDesktopEntry(entry, "\"" + script.string() + "\"");
        return entry;
    }

    // A file of the applications folder as the list stores it, given with its spaces escaped.
    std::string Stored(const std::string& storedName) const {
        return home_.root().string() + "/my\\ apps/" + storedName;
    }

    // The space in this name means that every file below it has a stored path that differs from
    // its real one, so the tests here exercise the escaping in both directions.
    const std::filesystem::path apps_ = home_.root() / "my apps";
    const std::filesystem::path marker_ = home_.root() / "marker";
};

// Each dropped file is weighed on its own: against the list, whatever escapes or letter case its
// stored path uses, and against the files of the same drop already added.
// An application's name and its comment, the row's tooltip, follow the person's locale.
TEST_F(Editing, NamesAndCommentsAreInThePersonsLanguage) {
    WriteDesktopEntry(apps_ / "editor.desktop", "true",
                      "Name=Text Editor\nName[fr]=Éditeur de texte\n"
                      "Comment=Edit text files\nComment[fr]=Modifier des fichiers texte\n");
    // This entry has no Comment key, so its row must have an empty tooltip rather than a borrowed
    // text such as its name or path.
    WriteDesktopEntry(apps_ / "plain.desktop", "true", "Name=Plain\n");
    // Name[fr] serves both fr_FR and fr_BE, as the language alone is enough to match a key without
    // a country. English has no key of its own here and falls back to the plain Name and Comment.
    const struct {
        const char* locale;
        const char* name;
        const char* comment;
    } cases[] = {
        {"fr_FR.UTF-8", "Éditeur de texte", "Modifier des fichiers texte"},
        {"fr_BE.UTF-8", "Éditeur de texte", "Modifier des fichiers texte"},
        {"en_GB.UTF-8", "Text Editor", "Edit text files"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        // The previous window goes before the next start, so each pass builds its window, its
        // texts and its rows afresh in the locale being tried. The other tests that loop over
        // languages do the same.
        delete &Window1::Instance();
        StartWith("", c.locale);
        Drop({Url(apps_ / "editor.desktop"), Url(apps_ / "plain.desktop")});
        ASSERT_EQ(List().topLevelItemCount(), 2);
        // Rows follow the order of the dropped files: the editor was first in the list of URLs, so
        // it is row 0 and the plain entry is row 1.
        EXPECT_EQ(List().topLevelItem(0)->text(kNameColumn), QString::fromUtf8(c.name));
        EXPECT_EQ(List().topLevelItem(0)->toolTip(kNameColumn), QString::fromUtf8(c.comment));
        EXPECT_EQ(List().topLevelItem(1)->toolTip(kNameColumn), QString());
    }
}

// A comment that looks like markup is shown as the text it is: it can draw no picture.
TEST_F(Editing, ACommentThatLooksLikeMarkupIsShownAsText) {
    // A named pipe takes the place of the picture. Opening a pipe to read it waits for a writer,
    // so code that tried to load this image would hang instead of quietly finding nothing.
    const auto fifo = home_.root() / "picture";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    WriteDesktopEntry(apps_ / "odd.desktop", "true",
                      "Name=Odd\nComment=<b>Bold</b> <img src=\"" + fifo.string() + "\">\n");
    StartWith("");
    Drop({Url(apps_ / "odd.desktop")});
    const QString tooltip = List().topLevelItem(0)->toolTip(kNameColumn);
    // Qt tooltips switch to rich text when the string looks like markup, so the tags must be
    // escaped in the tooltip itself. Finding either raw tag would mean that Qt renders it.
    EXPECT_FALSE(tooltip.contains(QStringLiteral("<img"))) << tooltip.toStdString();
    EXPECT_FALSE(tooltip.contains(QStringLiteral("<b>"))) << tooltip.toStdString();
    // The expected text stops before the quotation mark after src=, so the test does not depend on
    // whether quotation marks are escaped as well.
    EXPECT_TRUE(tooltip.contains(QStringLiteral("&lt;b&gt;Bold&lt;/b&gt; &lt;img src=")))
        << tooltip.toStdString();
}

// Seven files are dropped at once. Two are added, the editor and the AppImage. Five are refused
// for three reasons: two duplicates, a text file and a folder that are not applications, and a
// path with a backslash. One drop thus has to bring three messages, not five.
TEST_F(Editing, ADropAddsEachNewApplicationOnceAndSaysWhyTheOthersAreNot) {
    WriteDesktopEntry(apps_ / "Some App.desktop", "true");
    WriteDesktopEntry(apps_ / "editor.desktop", "true", "Name=Text Editor\n");
    WriteScript(apps_ / "tool.AppImage", "exit 0");
    WriteFile(apps_ / "notes.txt", "text");
    WriteDesktopEntry(apps_ / "back\\slash.desktop", "true");
    // The listed entry in the shell form, a backslash before the space and before the S.
    auto listed = apps_.string();
    // The folder's path holds its space in "my apps", and replacing that one character with a
    // backslash and a space gives the escaped form.
    listed.replace(listed.find(' '), 1, "\\ ");
    // The backslash before the S escapes a character that needs no escape. Comparing stored texts
    // directly would miss this duplicate, so the path has to be unescaped before it is compared.
    listed += "/\\Some\\ App.desktop";

    const struct {
        const char* locale;
        std::string duplicate;
        std::string onlyApps;
        std::string backslash;
        const char* folder; // the reason the details give for a folder
    } languages[] = {
        {"fr_FR.UTF-8", "Désolé, un élément identique est déjà présent !",
         "Désolé, seules les applications sont acceptées !",
         "Désolé, le chemin de cet élément contient une barre oblique inversée (\\), qui ne peut "
         "pas être enregistrée.",
         "c'est un dossier"},
        {"en_GB.UTF-8", "Sorry, an identical item is already present!",
         "Sorry, only apps are accepted!",
         "Sorry, the path of this item holds a backslash (\\), which cannot be saved.",
         "it is a folder"},
    };
    for (const auto& language : languages) {
        SCOPED_TRACE(language.locale);
        delete &Window1::Instance();
        StartWith("<app appname=\"Some App\" path=\"" + listed + "\" />\n", language.locale);
        // Three answers of OK, one for each reason a file is refused. wait() then tells whether
        // all of them were used.
        ModalAnswerer answer(QStringLiteral("OK"), 3);

        // No file is named "SOME APP.desktop" in capitals, so a match with the listed entry has to
        // come from comparing the paths without regard to case. The editor is given twice: its
        // first copy is added and its second is a duplicate of that one, not of anything in the
        // original list.
        Drop({Url(apps_ / "SOME APP.desktop"), Url(apps_ / "editor.desktop"),
              Url(apps_ / "notes.txt"), Url(apps_ / "tool.AppImage"), Url(apps_ / "editor.desktop"),
              Url(apps_), Url(apps_ / "back\\slash.desktop")});

        // One message for each reason, naming every file it refused.
        ASSERT_TRUE(answer.wait());
        EXPECT_EQ(Messages(answer), (std::vector<std::string>{language.duplicate, language.onlyApps,
                                                              language.backslash}));
        // The second text of a message holds the details, here one refused path on each line,
        // written in its real form without escapes.
        const QStringList duplicates = answer.answered().at(0).texts.value(1).split(u'\n');
        EXPECT_EQ(duplicates,
                  (QStringList{QString::fromStdString((apps_ / "SOME APP.desktop").string()),
                               QString::fromStdString((apps_ / "editor.desktop").string())}));
        const QString notApplications = answer.answered().at(1).texts.value(1);
        // One line break means two lines: the text file and the folder. The folder's line must
        // also give its own reason, in the interface language.
        EXPECT_EQ(notApplications.count(u'\n'), 1) << notApplications.toStdString();
        EXPECT_TRUE(notApplications.contains(QStringLiteral("notes.txt")));
        EXPECT_TRUE(notApplications.contains(QString::fromUtf8(language.folder)))
            << notApplications.toStdString();
        // File names come from outside the program, so each message must show its text as plain
        // text; a name with tags in it would otherwise be drawn as markup.
        EXPECT_TRUE(std::ranges::all_of(answer.answered(), &ModalRecord::plainText));
        // The listed row keeps its stored path exactly as it was, needless backslash included; the
        // added rows get the form that Stored gives. The tool has no Name key to read, so its row
        // is named after the file without its extension.
        EXPECT_EQ(Rows(),
                  (std::vector<Row>{{"Some App", "Application", listed, false},
                                    {"Text Editor", "Application", Stored("editor.desktop"), false},
                                    {"tool", "Application", Stored("tool.AppImage"), false}}));
        // SavedChange() is true while the list has no unsaved edits, so false is what an edit
        // leaves behind. The checks throughout these tests read it that way round.
        EXPECT_FALSE(App::Instance().SavedChange());
        EXPECT_TRUE(Button("Btn_SaveItems").isEnabled());
        // Adding rows selects none of them, so the remove button has nothing to act on and stays
        // disabled.
        EXPECT_FALSE(Button("BevelButton2").isEnabled());
        EXPECT_EQ(List().selectedItems().size(), 0);
    }
}

// An application is the same whichever of its files the list holds: the copy kept of its startup
// entry, or its entry among the applications.
TEST_F(Editing, ADropOfAnApplicationListedByAnotherOfItsFilesIsADuplicate) {
    // The person's own data folder. The copy under lunavel/autostart and the entry under
    // applications are two files for one application because they share a file name within these
    // known places.
    const auto data = home_.home() / ".local" / "share";
    const auto copy = data / "lunavel" / "autostart" / "chat.desktop";
    WriteDesktopEntry(copy, "true", "Name=Chat\n");
    WriteDesktopEntry(data / "applications" / "chat.desktop", "true", "Name=Chat\n");
    // It shares its file name with the listed application but lies in an ordinary folder, so it
    // must be added. This keeps the duplicate check from going by file name alone.
    WriteDesktopEntry(apps_ / "chat.desktop", "true", "Name=Other Chat\n");
    StartWith("<app appname=\"Chat\" path=\"" + copy.string() + "\" />\n");
    ModalAnswerer answer(QStringLiteral("OK"));

    // The first file is the same application as the listed copy and is refused; the second is a
    // different one and is added. One message is therefore expected.
    Drop({Url(data / "applications" / "chat.desktop"), Url(apps_ / "chat.desktop")});

    ASSERT_TRUE(answer.wait());
    EXPECT_EQ(answer.answered().front().texts.front(),
              QStringLiteral("Désolé, un élément identique est déjà présent !"));
    // A file of the same name outside the applications folders is another application.
    EXPECT_EQ(Rows(),
              (std::vector<Row>{{"Chat", "Application", copy.string(), false},
                                {"Other Chat", "Application", Stored("chat.desktop"), false}}));
}

// The list would hold it as a character that no reader accepts: nothing could start at login.
TEST_F(Editing, ADroppedApplicationWhosePathHoldsAControlCharacterIsRefused) {
    // The hexadecimal escape ends at the dot, which is not a hexadecimal digit. A name that went
    // on with a letter from a to f would be taken into the escape and change the character.
    const auto file = apps_ / "chat\x01.desktop";
    WriteDesktopEntry(file, "true");
    const struct {
        const char* locale;
        std::string message;
    } languages[] = {
        {"fr_FR.UTF-8", "Désolé, le chemin de cet élément contient un caractère qui ne peut pas "
                        "être enregistré, comme un caractère de contrôle."},
        {"en_GB.UTF-8", "Sorry, the path of this item holds a character that cannot be saved, "
                        "such as a control character."},
    };
    for (const auto& language : languages) {
        SCOPED_TRACE(language.locale);
        delete &Window1::Instance();
        StartWith("", language.locale);
        ModalAnswerer answer(QStringLiteral("OK"));

        Drop({Url(file)});

        ASSERT_TRUE(answer.wait());
        EXPECT_EQ(Messages(answer), std::vector<std::string>{language.message});
        // The message shows the control character as the four visible characters \x01, so the
        // person can see what is wrong with the name and nothing unprintable reaches the dialog.
        EXPECT_EQ(answer.answered().front().texts.value(1).toStdString(),
                  (apps_ / "chat\\x01.desktop").string());
        EXPECT_TRUE(answer.answered().front().plainText);
        EXPECT_TRUE(Rows().empty());
    }
}

// However many files are refused for one reason, the message stays short: of 30 files, the first 8
// lines name one each and the ninth counts the other 22.
TEST_F(Editing, ADropOfManyRefusedFilesBringsOneMessage) {
    QList<QUrl> files;
    for (int index = 0; index < 30; ++index) {
        const auto file = apps_ / ("note " + std::to_string(index) + ".txt");
        WriteFile(file, "text");
        files.append(Url(file));
    }
    StartWith("");
    // Two answers are prepared although one message is expected. The wait below must therefore run
    // out of time, which shows that no second message came.
    ModalAnswerer answer(QStringLiteral("OK"), 2);

    Drop(files);

    EXPECT_FALSE(answer.wait(std::chrono::milliseconds(500)));
    ASSERT_EQ(answer.answered().size(), 1);
    const QStringList lines = answer.answered().front().texts.value(1).split(u'\n');
    // 8 named files and the counting line make 9 lines, and 30 - 8 = 22 gives the number in it.
    EXPECT_EQ(lines.size(), 9);
    EXPECT_EQ(lines.back(), QStringLiteral("(+22)"));
    EXPECT_TRUE(Rows().empty());
}

// The same listed application is dropped twice. Both copies are refused in one message with two
// lines, and since no row was added the list must not count as edited.
TEST_F(Editing, ADropOfListedApplicationsOnlyLeavesTheSaveButtonAsItWas) {
    WriteDesktopEntry(apps_ / "editor.desktop", "true");
    StartWith("<app appname=\"editor\" path=\"" + Stored("editor.desktop") + "\" />\n");
    ModalAnswerer answer(QStringLiteral("OK"));

    Drop({Url(apps_ / "editor.desktop"), Url(apps_ / "editor.desktop")});

    ASSERT_TRUE(answer.wait());
    EXPECT_EQ(answer.answered().front().texts.value(1).count(u'\n'), 1);
    EXPECT_EQ(Rows().size(), 1u);
    EXPECT_FALSE(Button("Btn_SaveItems").isEnabled());
    EXPECT_FALSE(App::Instance().SavedChange());
}

TEST_F(Editing, ThePlusDialogOffersApplicationsAndFoldersInTheUsersLanguage) {
    WriteDesktopEntry(apps_ / "editor.desktop", "true");
    // A script with no extension. It is offered below because it can be run, while notes.txt, a
    // plain text file, is filtered out.
    WriteScript(apps_ / "tool", "exit 0");
    WriteFile(apps_ / "notes.txt", "text");
    std::filesystem::create_directory(apps_ / "more");
    const struct {
        bool french;
        const char* title;
        const char* accept;
        const char* reject;
    } languages[] = {
        {true, "Sélectionnez une de ces applications...", "Ajouter", "Annuler"},
        {false, "Select one of these applications...", "Add", "Cancel"},
    };
    for (const auto& language : languages) {
        // The dialog is built after the language is set, as its title and labels are read from a
        // new dialog on each pass.
        SetInterfaceFrench(language.french);
        ApplicationChooser chooser(nullptr);
        EXPECT_EQ(chooser.windowTitle(), QString::fromUtf8(language.title));
        EXPECT_EQ(chooser.labelText(QFileDialog::Accept), QString::fromUtf8(language.accept));
        EXPECT_EQ(chooser.labelText(QFileDialog::Reject), QString::fromUtf8(language.reject));
        EXPECT_EQ(chooser.directory().absolutePath(), QStringLiteral("/usr/share/applications"));
        EXPECT_EQ(chooser.fileMode(), QFileDialog::ExistingFile);
        // Qt's own dialog is required: the tests reach into it by the object names of its parts,
        // which a dialog supplied by the desktop does not have.
        EXPECT_TRUE(chooser.testOption(QFileDialog::DontUseNativeDialog));
    }

    SetInterfaceFrench(true);
    ApplicationChooser chooser(nullptr);
    chooser.setDirectory(QString::fromStdString(apps_.string()));
    chooser.show();
    auto* view = chooser.findChild<QListView*>(QStringLiteral("listView"));
    ASSERT_NE(view, nullptr);
    QStringList shown;
    // Qt's file dialog fills its view in the background, so the names are collected anew on each
    // try. The condition is at least three rows, not exactly three, so that a fourth one already
    // shown is caught by the comparison below.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        shown.clear();
        for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
            shown.append(view->model()->index(row, 0, view->rootIndex()).data().toString());
        }
        // Sorted so that the comparison does not depend on the order in which the view holds files
        // and folders.
        shown.sort();
        return shown.size() >= 3;
    }));
    EXPECT_EQ(shown, (QStringList{"editor.desktop", "more", "tool"}));
}

// "+" lists the installed applications by name, those in the list marked, finds them by part of
// their name whatever its letter case, and adds the one chosen.
TEST_F(Editing, ThePlusListFindsInstalledApplicationsByName) {
    // Entries in the person's own applications folder count as installed, so the picker finds them
    // without being given a path.
    const auto own = home_.home() / ".local/share/applications";
    WriteDesktopEntry(own / "zeta.desktop", "true", "Name=Zeta player\n");
    WriteDesktopEntry(own / "alpha.desktop", "true", "Name=alpha editor\n");
    WriteDesktopEntry(own / "beta.desktop", "true", "Name=Beta mail\n");
    StartWith("<app appname=\"Beta mail\" path=\"" + (own / "beta.desktop").string() + "\" />\n");
    {
        // This picker lives in a block of its own and is gone before the "+" button opens another.
        // The identities of the listed rows are what let it mark Beta mail as already in the list.
        ApplicationPicker picker(&Window1::Instance(), ListedIdentities(List()));
        auto& list = *picker.findChild<QListWidget*>(QStringLiteral("ApplicationList"));
        auto& search = *picker.findChild<QLineEdit*>(QStringLiteral("SearchField"));
        auto& add = *picker.findChild<QPushButton*>(QStringLiteral("Btn_Add"));
        // Reads the rows a person can see, in order. Rows that a search rules out stay in the
        // widget but are hidden, so count() alone would include them.
        const auto shown = [&list] {
            QStringList texts;
            for (int row = 0; row < list.count(); ++row) {
                if (!list.item(row)->isHidden()) {
                    texts.append(list.item(row)->text());
                }
            }
            return texts;
        };
        // The order ignores letter case: "alpha editor" comes before "Beta mail", whereas
        // comparing the bytes would put the capital B first.
        EXPECT_EQ(shown(),
                  (QStringList{"alpha editor", "Beta mail (dans la liste)", "Zeta player"}));
        EXPECT_EQ(list.currentItem()->text(), QStringLiteral("alpha editor"));
        QTest::keyClicks(&search, QStringLiteral("PLAY"));
        EXPECT_EQ(shown(), QStringList{"Zeta player"});
        EXPECT_EQ(list.currentItem()->text(), QStringLiteral("Zeta player"));
        EXPECT_TRUE(add.isEnabled());
        // The letter is added to what is already typed, so the search is now "PLAYx" and matches
        // nothing. With no row to choose, the Add button must be disabled.
        QTest::keyClicks(&search, QStringLiteral("x"));
        EXPECT_TRUE(shown().isEmpty());
        EXPECT_FALSE(add.isEnabled());
    }

    // Return in the search field adds the current row, so an application can be added without
    // touching the list or the Add button. If the search field is missing, the modal is closed so
    // that the test does not hang.
    ModalAnswerer answer(std::vector<ModalAnswerer::Answer>{[](QWidget& modal) {
        auto* search = modal.findChild<QLineEdit*>(QStringLiteral("SearchField"));
        if (search == nullptr) {
            modal.close();
            return false;
        }
        QTest::keyClicks(search, QStringLiteral("edit"));
        QTest::keyClick(search, Qt::Key_Return);
        return true;
    }});
    Button("BevelButton1").click();
    ASSERT_TRUE(answer.wait());
    // The new row goes below the existing one. The list keeps the person's order and is not sorted
    // by name, unlike the picker.
    EXPECT_EQ(Rows(), (std::vector<Row>{
                          {"Beta mail", "Application", (own / "beta.desktop").string(), false},
                          {"alpha editor", "Application", (own / "alpha.desktop").string(), false},
                      }));
    EXPECT_FALSE(App::Instance().SavedChange());
}

// What "+" shows for a search, in its order: the application of that very name first, then those
// whose name starts with it, then the other matches, each group in the list's order.
TEST_F(Editing, ThePlusListPutsTheNameTypedFirstThenNamesStartingWithIt) {
    const auto installed = home_.root() / "usr-share" / "applications";
    // The names all contain "term" but at different places: as the whole name, at its start and
    // further in. That is what separates the three groups of matches.
    for (const auto& [file, name] :
         std::vector<std::pair<std::string, std::string>>{{"uxterm", "UXTerm"},
                                                          {"xterm", "XTerm"},
                                                          {"xterm-like", "xterm-like Tool"},
                                                          {"my-xterm", "My xterm"},
                                                          {"terminal", "Terminal"}}) {
        WriteDesktopEntry(installed / (file + ".desktop"), "true", "Name=" + name + "\n");
    }
    StartWith("");
    ModalAnswerer answer(std::vector<ModalAnswerer::Answer>{[](QWidget& modal) {
        auto* search = modal.findChild<QLineEdit*>(QStringLiteral("SearchField"));
        if (search == nullptr) {
            modal.close();
            return false;
        }
        // In name order "My xterm" would come first. Return must nevertheless take XTerm, the name
        // that equals the search once letter case is ignored.
        QTest::keyClicks(search, QStringLiteral("xterm"));
        QTest::keyClick(search, Qt::Key_Return);
        return true;
    }});
    Button("BevelButton1").click();
    ASSERT_TRUE(answer.wait());
    EXPECT_EQ(Rows(), (std::vector<Row>{
                          {"XTerm", "Application", (installed / "xterm.desktop").string(), false},
                      }));

    // XTerm is in the list now: its name, not its row's text, is what matches whole.
    const struct {
        const char* typed;
        // The rows expected in view, top to bottom. For "term", Terminal starts with it and comes
        // first, and the other four follow in name order. For "xterm", XTerm equals it,
        // "xterm-like Tool" starts with it, then come "My xterm" and "UXTerm". Spaces around the
        // search are ignored.
        QStringList shown;
    } searches[] = {
        {"", {"My xterm", "Terminal", "UXTerm", "XTerm (dans la liste)", "xterm-like Tool"}},
        {"xterm", {"XTerm (dans la liste)", "xterm-like Tool", "My xterm", "UXTerm"}},
        {" XTERM ", {"XTerm (dans la liste)", "xterm-like Tool", "My xterm", "UXTerm"}},
        {"xterm-", {"xterm-like Tool"}},
        {"term", {"Terminal", "My xterm", "UXTerm", "XTerm (dans la liste)", "xterm-like Tool"}},
        {"uxterm", {"UXTerm"}},
        {"t", {"Terminal", "My xterm", "UXTerm", "XTerm (dans la liste)", "xterm-like Tool"}},
        {"x", {"XTerm (dans la liste)", "xterm-like Tool", "My xterm", "UXTerm"}},
    };
    ApplicationPicker picker(&Window1::Instance(), ListedIdentities(List()));
    auto& list = *picker.findChild<QListWidget*>(QStringLiteral("ApplicationList"));
    auto& search = *picker.findChild<QLineEdit*>(QStringLiteral("SearchField"));
    for (const auto& [typed, expected] : searches) {
        SCOPED_TRACE(typed);
        // The field is cleared before each search because typing adds to its contents. For the
        // empty search no key is sent, so what is checked is the full list in name order.
        search.clear();
        QTest::keyClicks(&search, QString::fromUtf8(typed));
        QStringList shown;
        for (int row = 0; row < list.count(); ++row) {
            if (!list.item(row)->isHidden()) {
                shown.append(list.item(row)->text());
            }
        }
        // Each list is joined into one string so that a failure prints both orders in full.
        EXPECT_EQ(shown.join(u'|').toStdString(), expected.join(u'|').toStdString());
        ASSERT_NE(list.currentItem(), nullptr);
        // The first row in view must be the current one after each search, since that is the row
        // Return adds.
        EXPECT_EQ(list.currentItem()->text().toStdString(), expected.front().toStdString());
    }
}

// Each case goes through two dialogs, the list of installed applications and then the file dialog
// behind "Other file…", and may end with a message. Every case starts with one listed application,
// so the expected rows are that one plus whatever the case adds.
TEST_F(Editing, ThePlusButtonAddsOneApplicationAndRefusesTheRest) {
    WriteDesktopEntry(apps_ / "listed.desktop", "true");
    WriteDesktopEntry(apps_ / "new app.desktop", "true", "Name=New\n");
    WriteDesktopEntry(apps_ / "chat\x1b[0m.desktop", "true");
    WriteFile(apps_ / "notes.txt", "text");
    const std::vector<Row> listedRow{{"listed", "Application", Stored("listed.desktop"), false}};
    const struct {
        const char* what;
        const char* locale;
        std::filesystem::path file; // empty: the dialog is cancelled
        std::vector<std::string> messages;
        std::vector<Row> rowsAdded;
        // What the Save button and, the other way round, SavedChange() must say afterwards. It is
        // given for each case and not worked out from rowsAdded.
        bool edited;
    } cases[] = {
        {"cancelled", "fr_FR.UTF-8", {}, {}, {}, false},
        {"listed",
         "fr_FR.UTF-8",
         apps_ / "listed.desktop",
         {"Désolé, un élément identique est déjà présent !"},
         {},
         false},
        {"listed, English",
         "en_GB.UTF-8",
         apps_ / "listed.desktop",
         {"Sorry, an identical item is already present!"},
         {},
         false},
        {"not an application, English",
         "en_GB.UTF-8",
         apps_ / "notes.txt",
         {"Sorry, this item is not an application!"},
         {},
         true},
        {"a control character in its path, English",
         "en_GB.UTF-8",
         apps_ / "chat\x1b[0m.desktop",
         {"Sorry, the path of this item holds a character that cannot be saved, such as a "
          "control character."},
         {},
         true},
        {"an application",
         "fr_FR.UTF-8",
         apps_ / "new app.desktop",
         {},
         {{"New", "Application", Stored("new\\ app.desktop"), false}},
         true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        delete &Window1::Instance();
        StartWith("<app appname=\"listed\" path=\"" + Stored("listed.desktop") + "\" />\n",
                  test.locale);
        const bool french = std::string(test.locale).starts_with("fr");
        // The first answer leaves the picker for the file dialog and the second one deals with
        // that dialog. Their order is the order in which the modals appear.
        std::vector<ModalAnswerer::Answer> answers{
            Press(french ? QStringLiteral("Autre fichier…") : QStringLiteral("Other file…")),
            Choose(test.file)};
        // Adds one press of OK for each expected message: a case with one message has 3 answers, a
        // case with none keeps its 2.
        answers.resize(2 + test.messages.size(), Press(QStringLiteral("OK")));
        ModalAnswerer answer(answers);

        Button("BevelButton1").click();

        ASSERT_TRUE(answer.wait());
        // At least two modals must have been answered before the second is read by its index
        // below.
        ASSERT_GE(answer.answered().size(), 2);
        EXPECT_EQ(answer.answered().front().objectName, QStringLiteral("ApplicationPicker"));
        // Qt's own texts of the dialog follow the interface language too.
        const QString chooserTexts = answer.answered()[1].texts.join(u' ');
        EXPECT_EQ(chooserTexts.contains(QStringLiteral("Nom de fichier")), french)
            << chooserTexts.toStdString();
        std::vector<std::string> messages = Messages(answer);
        // The first two modals are the picker and the file dialog; their first texts are not
        // messages. What is left is compared with the messages of the case.
        messages.erase(messages.begin(), messages.begin() + 2);
        EXPECT_EQ(messages, test.messages);
        std::vector<Row> rows = listedRow;
        rows.insert(rows.end(), test.rowsAdded.begin(), test.rowsAdded.end());
        EXPECT_EQ(Rows(), rows);
        EXPECT_EQ(Button("Btn_SaveItems").isEnabled(), test.edited);
        EXPECT_EQ(App::Instance().SavedChange(), !test.edited);
    }
}

TEST_F(Editing, RemovingTakesTheSelectedRowAndAsksForOneWhenNoneIs) {
    const struct {
        const char* locale;
        const char* message;
    } languages[] = {{"fr_FR.UTF-8", "Veuillez préalablement sélectionner un élément."},
                     {"en_GB.UTF-8", "Please select an item first."}};
    for (const auto& language : languages) {
        SCOPED_TRACE(language.locale);
        delete &Window1::Instance();
        StartWith("<app appname=\"A\" path=\"/nowhere/A\" />\n"
                  "<app appname=\"B\" path=\"/nowhere/B\" />\n",
                  language.locale);
        QPushButton& remove = Button("BevelButton2");
        // The click on a row comes first because it enables the remove button, and click() on a
        // disabled button does nothing. Clearing the selection afterwards gives an enabled button
        // with no row selected, the case in which the message is due.
        QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, CellCentre(0, kTypeColumn));
        List().clearSelection();

        ModalAnswerer answer(QStringLiteral("OK"));
        remove.click();
        ASSERT_TRUE(answer.wait());
        EXPECT_EQ(Messages(answer), std::vector<std::string>{language.message});
        // Asking for a selection is not an edit: both rows are still there and the list still
        // counts as saved.
        EXPECT_EQ(Rows().size(), 2u);
        EXPECT_TRUE(App::Instance().SavedChange());
        EXPECT_FALSE(Button("Btn_SaveItems").isEnabled());

        // With a row selected the same button removes it without asking. B moves up to row 0, so
        // the next click at the same place selects B.
        QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, CellCentre(0, kTypeColumn));
        remove.click();
        EXPECT_EQ(Rows(), (std::vector<Row>{{"B", "Application", "/nowhere/B", false}}));
        EXPECT_TRUE(remove.isEnabled());
        EXPECT_FALSE(App::Instance().SavedChange());
        EXPECT_TRUE(Button("Btn_SaveItems").isEnabled());

        QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, CellCentre(0, kTypeColumn));
        remove.click();
        EXPECT_TRUE(Rows().empty());
        // Taking the last row leaves nothing to remove, so the button is disabled again; after the
        // first removal it stayed enabled.
        EXPECT_FALSE(remove.isEnabled());
    }
}

// Alt+Up, Alt+Down and the arrow buttons move the current row; a move is an edit, saved in the
// new order with each row's hide box. A row at an end goes no further, and that is no edit.
TEST_F(Editing, RowsMoveWithAltArrowsAndTheArrowButtons) {
    StartWith("<app appname=\"A\" path=\"/a\" masked=\"True\" />\n"
              "<app appname=\"B\" path=\"/b\" />\n"
              "<app appname=\"C\" path=\"/c\" />\n");
    QTreeWidget& list = List();
    QPushButton& up = Button("BevelButton3");
    QPushButton& down = Button("BevelButton4");
    // Shows the order and the hide boxes in one short string, a star after each hidden row: "A*BC"
    // is A hidden, then B and C. It shows at once whether A kept its hide box when it moved.
    const auto names = [] {
        std::string shown;
        for (const Row& row : Rows()) {
            shown += row.name + (row.masked ? "*" : "");
        }
        return shown;
    };
    // With no current row neither arrow has anything to move, although the list has three rows.
    EXPECT_FALSE(up.isEnabled());
    EXPECT_FALSE(down.isEnabled());

    list.setFocus();
    list.setCurrentItem(list.topLevelItem(0));
    EXPECT_FALSE(up.isEnabled());
    EXPECT_TRUE(down.isEnabled());
    // A is already at the top, so the key must change neither the order nor the saved state.
    QTest::keyClick(&list, Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(names(), "A*BC");
    EXPECT_TRUE(App::Instance().SavedChange());
    EXPECT_FALSE(Button("Btn_SaveItems").isEnabled());

    // The moves build on one another, each starting from the order the one before left: A goes
    // down to the middle, then to the end, stays there on a further press, and comes back up one
    // place.
    const struct {
        std::function<void()> move;
        const char* order;
        bool upEnabled;
        bool downEnabled;
    } moves[] = {
        {[&] { QTest::keyClick(&list, Qt::Key_Down, Qt::AltModifier); }, "BA*C", true, true},
        {[&] { down.click(); }, "BCA*", true, false},
        {[&] { QTest::keyClick(&list, Qt::Key_Down, Qt::AltModifier); }, "BCA*", true, false},
        {[&] { up.click(); }, "BA*C", true, true},
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(move.order);
        move.move();
        EXPECT_EQ(names(), move.order);
        // The moved row stays the current one, so pressing again goes on moving the same
        // application.
        EXPECT_EQ(list.currentItem()->text(kNameColumn), QStringLiteral("A"));
        EXPECT_EQ(up.isEnabled(), move.upEnabled);
        EXPECT_EQ(down.isEnabled(), move.downEnabled);
    }
    EXPECT_FALSE(App::Instance().SavedChange());
    ASSERT_TRUE(Button("Btn_SaveItems").isEnabled());

    Button("Btn_SaveItems").click();
    EXPECT_EQ(ReadItemFile().records.value(),
              (std::vector<ItemRecord>{{"B", "/b", false}, {"A", "/a", true}, {"C", "/c", false}}));
    EXPECT_TRUE(App::Instance().SavedChange());
}

// With the keyboard alone: the arrow keys choose a row, which "—" can then remove; Delete removes
// it and Ctrl+S saves.
TEST_F(Editing, TheKeyboardAloneChoosesRemovesAndSaves) {
    StartWith("<app appname=\"A\" path=\"/a\" />\n<app appname=\"B\" path=\"/b\" />\n");
    QTreeWidget& list = List();
    // The focus is given as the Tab key would give it. The list has no chosen row at this point,
    // so the remove button is still disabled.
    list.setFocus(Qt::TabFocusReason);
    ASSERT_FALSE(Button("BevelButton2").isEnabled());

    // With no current row, the first press of Down chooses the first one. The saved file at the
    // end, which holds B alone, shows that A was the row removed.
    QTest::keyClick(&list, Qt::Key_Down);
    ASSERT_NE(list.currentItem(), nullptr);
    EXPECT_TRUE(Button("BevelButton2").isEnabled());
    QTest::keyClick(&list, Qt::Key_Delete);
    EXPECT_EQ(Rows().size(), 1U);
    EXPECT_FALSE(App::Instance().SavedChange());

    // The key is sent to the window and not to the list, so it is the window's own shortcut that
    // saves.
    QTest::keyClick(&Window1::Instance(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(App::Instance().SavedChange());
    EXPECT_EQ(ReadItemFile().records.value(), (std::vector<ItemRecord>{{"B", "/b", false}}));
}

TEST_F(Editing, ADoubleClickOpensTheRowsApplicationOrSaysItIsGone) {
    MarkerApplication("present app");
    const auto stored = Stored("present\\ app.desktop");
    // The first row is hidden at login, but a double click must open it all the same. The second
    // row points to a file that does not exist.
    StartWith("<app appname=\"Present\" path=\"" + stored +
              "\" masked=\"True\" />\n"
              "<app appname=\"Gone\" path=\"/nowhere/Gone\\ App.desktop\" />\n");

    DoubleClick(CellCentre(0, kNameColumn));
    ASSERT_TRUE(WaitForFile(marker_));
    // Opening an application leaves the list as it was, so it must not count as an edit.
    EXPECT_TRUE(App::Instance().SavedChange());

    for (const auto& [french, message] :
         {std::pair{true, "Application non trouvée !"}, {false, "Application not found!"}}) {
        // The language is changed while the window stays open, so the message has to be put
        // together when it is shown, not when the window is built.
        SetInterfaceFrench(french);
        ModalAnswerer answer(QStringLiteral("OK"));
        DoubleClick(CellCentre(1, kNameColumn));
        ASSERT_TRUE(answer.wait());
        EXPECT_EQ(Messages(answer), std::vector<std::string>{message});
        // The row stores the path with a backslash before the space; the message shows the real
        // path, without it.
        EXPECT_EQ(answer.answered().front().texts.value(1), "/nowhere/Gone App.desktop");
    }
    // Below the last row nothing is chosen, so nothing opens and nothing is said.
    List().clearSelection();
    ModalAnswerer none(QStringLiteral("OK"));
    // Near the bottom edge of the viewport, well below the two rows. The selection was cleared
    // first so that no earlier choice could be opened instead.
    DoubleClick(QPoint(10, List().viewport()->height() - 5));
    EXPECT_FALSE(none.wait(std::chrono::milliseconds(300)));
    EXPECT_TRUE(App::Instance().SavedChange());
}

// A terminal entry opens in the person's terminal, as at login, and a missing terminal is named.
TEST_F(Editing, ADoubleClickOpensATerminalEntryInTheTerminalOrSaysThereIsNone) {
    const auto bin = home_.root() / "bin";
    // The script writes each argument it gets followed by a bar, so the marker shows exactly how
    // the command line was split and passed on, and not just that a terminal was started.
    WriteScript(bin / "x-terminal-emulator", "printf '%s|' \"$@\" > '" + marker_.string() + "'");
    WriteDesktopEntry(apps_ / "top.desktop", "/bin/true --once", "Terminal=true\n");
    // PATH holds this one folder, so no terminal installed on the machine running the test can be
    // found in it. Once the script is removed, the search comes up empty.
    home_.setEnv("PATH", bin.string());
    StartWith("<app appname=\"Top\" path=\"" + Stored("top.desktop") + "\" />\n");

    DoubleClick(CellCentre(0, kNameColumn));
    ASSERT_TRUE(WaitForFile(marker_));
    // The Exec line is handed on as separate arguments after -e, the program and then its option,
    // not as one string.
    EXPECT_EQ(ReadFile(marker_), "-e|/bin/true|--once|");

    std::filesystem::remove(bin / "x-terminal-emulator");
    ModalAnswerer answer(QStringLiteral("OK"));
    DoubleClick(CellCentre(0, kNameColumn));
    ASSERT_TRUE(answer.wait());
    EXPECT_EQ(Messages(answer), std::vector<std::string>{"L'application n'a pas pu être ouverte."});
    // The details name the entry by its real path and say what the person can do about it: set the
    // TERMINAL variable or install a terminal.
    EXPECT_EQ(answer.answered().front().texts.value(1).toStdString(),
              "\"" + (apps_ / "top.desktop").string() +
                  "\" s'exécute dans un terminal, et aucun programme de terminal n'a été trouvé : "
                  "indiquez-en un dans la variable TERMINAL, ou installez-en un, comme xterm.");
}

TEST_F(Editing, SavingWritesTheRowsInOrderAndKeepsTheFilesSetup) {
    StartWith("<app appname=\"A\" path=\"/apps/A\\ 1.desktop\" />\n"
              "<app appname=\"B\" path=\"/apps/B.desktop\" />\n");
    // Ticks the hide box of the second row, so the save has an edit to write and the records below
    // can show that it went to B and not to A.
    QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, HideBoxCentre(1));
    ::chmod(home_.itemFile().c_str(), 0640);

    Button("Btn_SaveItems").click();

    EXPECT_TRUE(App::Instance().SavedChange());
    EXPECT_TRUE(Button("Btn_SaveItems").isEnabled());
    EXPECT_EQ(ReadItemFile().records.value(),
              (std::vector<ItemRecord>{{"A", "/apps/A\\ 1.desktop", false},
                                       {"B", "/apps/B.desktop", true}}));
    // The mode was changed before the save, and the save must keep it instead of giving the file
    // the mode of a new one.
    EXPECT_EQ(ModeOf(home_.itemFile()), "0640");

    // Through a symlink the target is replaced and the link stays.
    const auto target = home_.root() / "kept" / "list.xql";
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::rename(home_.itemFile(), target);
    // The item file becomes a link to the same contents in another folder. Since what is read
    // through it is still what was last saved, this save asks no question.
    std::filesystem::create_symlink(target, home_.itemFile());
    List().clear();
    Button("Btn_SaveItems").click();
    EXPECT_TRUE(std::filesystem::is_symlink(home_.itemFile()));
    const auto read = ReadItemFile().records;
    // An empty list must be saved as a readable file without items. A read that fails stops the
    // test here and prints its reason, before the result is used.
    ASSERT_TRUE(read) << read.error().detail;
    EXPECT_TRUE(read->empty());

    // A new file is the user's alone. The file went away since the last save: that is asked first.
    std::filesystem::remove(home_.itemFile());
    // remove() takes away the link and not the file it points to, so nothing is left at the item
    // file's path. A missing file counts as a change from outside and brings the overwrite
    // question.
    ModalAnswerer overwrite(QStringLiteral("Écraser"));
    Button("Btn_SaveItems").click();
    ASSERT_TRUE(overwrite.wait());
    EXPECT_EQ(ModeOf(home_.itemFile()), "0600");
}

TEST_F(Editing, ASaveThatCannotWriteSaysWhyAndKeepsTheEditsUnsaved) {
    // An ordinary file where a folder is needed: nothing can be created below it, whoever runs the
    // test, so saving there must fail.
    WriteFile(home_.root() / "a file", "");
    const struct {
        const char* what;
        const char* locale;
        // Without a value the variable is removed from the environment. With neither this one nor
        // HOME set, there is no place to save to.
        std::optional<std::string> configHome;
        std::optional<std::string> home;
        // A file in the way hides the list read at the start: the save asks first.
        QStringList answers;
        const char* message;
    } cases[] = {
        {"a file in the way", "fr_FR.UTF-8", (home_.root() / "a file" / "config").string(),
         home_.home().string(), QStringList{QStringLiteral("Écraser"), QStringLiteral("OK")},
         "Les éléments n'ont pas pu être enregistrés dans le fichier lunavel.xql."},
        {"no location", "en_GB.UTF-8", std::nullopt, std::nullopt,
         QStringList{QStringLiteral("OK")},
         "The items could not be saved to the file lunavel.xql."},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        delete &Window1::Instance();
        StartWith("<app appname=\"A\" path=\"/apps/A.desktop\" />\n", test.locale);
        QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, HideBoxCentre(0));
        // The environment is changed only after the list was read, so the start succeeds and it is
        // the save that meets the bad location.
        home_.setEnv("XDG_CONFIG_HOME", test.configHome);
        home_.setEnv("HOME", test.home);

        ModalAnswerer answer(test.answers);
        Button("Btn_SaveItems").click();

        ASSERT_TRUE(answer.wait());
        // The last message is the one that reports the failure; in the first case the overwrite
        // question comes before it.
        EXPECT_EQ(Messages(answer).back(), test.message);
        EXPECT_FALSE(answer.answered().back().texts.value(1).isEmpty());
        // A failed save must leave the edits marked as unsaved and the Save button enabled, so
        // that the person can try again.
        EXPECT_FALSE(App::Instance().SavedChange());
        EXPECT_TRUE(Button("Btn_SaveItems").isEnabled());
        // Put back before the next pass, whose StartWith writes the item file again and needs a
        // location that works.
        home_.setEnv("XDG_CONFIG_HOME", std::nullopt);
        home_.setEnv("HOME", home_.home().string());
    }
}

// Ctrl+Q and closing the main window both end the program, asking first about unsaved edits.
TEST_F(Editing, QuittingWithUnsavedEditsAsksToSaveThem) {
    enum class Way { CtrlQ, CloseWindow };
    const struct {
        const char* locale;
        std::vector<std::string> texts;
        QStringList buttons;
    } languages[] = {
        {"fr_FR.UTF-8",
         {"Voulez-vous enregistrer les modifications avant de quitter ?",
          "Si vous ne les enregistrez pas, vos modifications seront perdues."},
         {"Oui", "Non"}},
        {"en_GB.UTF-8",
         {"Do you want to save changes before exiting?",
          "If you do not save them, your changes will be lost."},
         {"Yes", "No"}},
    };
    for (const auto& language : languages) {
        for (const Way way : {Way::CtrlQ, Way::CloseWindow}) {
            // The index picks the button, 0 for yes and 1 for no, and also decides the check at
            // the end of the loop. With two languages and two ways to quit, this makes 8 runs,
            // each with a new window.
            for (const int answerIndex : {0, 1}) {
                const QString button = language.buttons.at(answerIndex);
                SCOPED_TRACE(std::string(language.locale) +
                             (way == Way::CtrlQ ? " Ctrl+Q " : " close ") + button.toStdString());
                delete &Window1::Instance();
                StartWith("<app appname=\"A\" path=\"/apps/A.desktop\" />\n", language.locale);
                // A keyboard shortcut is acted on in the active window, so the test waits until
                // this one is active before it sends Ctrl+Q.
                Window1::Instance().activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&Window1::Instance()));
                QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, HideBoxCentre(0));

                ModalAnswerer answer(button);
                if (way == Way::CtrlQ) {
                    QTest::keyClick(&Window1::Instance(), Qt::Key_Q, Qt::ControlModifier);
                } else {
                    Window1::Instance().close();
                }

                ASSERT_TRUE(answer.wait());
                const ModalRecord& question = answer.answered().front();
                std::vector<std::string> texts;
                for (const QString& text : question.texts) {
                    texts.push_back(text.toStdString());
                }
                EXPECT_EQ(texts, language.texts);
                EXPECT_EQ(question.buttons, language.buttons);
                // Both answers end in quitting; they differ in what the file holds. The box that
                // was ticked is in the file after yes, and is not after no.
                EXPECT_FALSE(Window1::Instance().isVisible());
                EXPECT_EQ(ReadItemFile().records.value().at(0).masked, answerIndex == 0);
            }
        }
    }
}

// Escape and the window's close button used to answer "No" and throw the edits away: the question
// now stays until Yes or No is pressed, and the quit then goes on.
TEST_F(Editing, TheQuitQuestionStaysUntilYesOrNoIsPressed) {
    enum class Attempt { Escape, CloseButton };
    const struct {
        const char* locale;
        Attempt attempt;
        const char* answer;
        bool saved;
    } cases[] = {
        {"fr_FR.UTF-8", Attempt::Escape, "Non", false},
        {"fr_FR.UTF-8", Attempt::CloseButton, "Oui", true},
        {"en_GB.UTF-8", Attempt::Escape, "Yes", true},
        {"en_GB.UTF-8", Attempt::CloseButton, "No", false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(test.locale) + " " + test.answer);
        delete &Window1::Instance();
        StartWith("<app appname=\"A\" path=\"/apps/A.desktop\" />\n", test.locale);
        QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, HideBoxCentre(0));

        bool stayed = false;
        // The answer first tries to get rid of the question, notes whether it stayed, and only
        // then presses the button. It writes to a local variable by reference, which is sound
        // because the test waits for the answer before it leaves the scope.
        ModalAnswerer answer({[&](QWidget& question) {
            if (test.attempt == Attempt::Escape) {
                // A key press goes to the widget that has the focus, often a button, so Escape is
                // sent there and to the dialog itself only if nothing has the focus.
                QWidget* focus = question.focusWidget();
                QTest::keyClick(focus != nullptr ? focus : &question, Qt::Key_Escape);
            } else {
                // What the window manager's close button asks for.
                question.close();
            }
            // Gives a dialog that accepted the attempt the time to close before it is looked at;
            // without this a closing question could still seem to be there.
            QApplication::processEvents();
            stayed = question.isVisible() && QApplication::activeModalWidget() == &question;
            return PressButton(question, QString::fromUtf8(test.answer));
        }});
        Window1::Instance().close();

        ASSERT_TRUE(answer.wait());
        EXPECT_EQ(answer.answered().front().objectName, QStringLiteral("QuitConfirmation"));
        EXPECT_TRUE(stayed);
        EXPECT_FALSE(Window1::Instance().isVisible());
        EXPECT_EQ(ReadItemFile().records.value().at(0).masked, test.saved);
    }
}

// Another program wrote the list after Lunavel had read it: a save asks before overwriting it, and
// does what the person chose.
TEST_F(Editing, ASaveAfterAnotherProgramChangedTheListAsksFirst) {
    enum class Way { SaveButton, QuitQuestion };
    // An unscoped enum, so that an answer can be used directly as an index into the buttons of a
    // Language. The two must keep the same order.
    enum Answer : int { Reload, Overwrite, Cancel };
    struct Language {
        const char* locale;
        std::vector<std::string> texts;
        QStringList buttons; // in the order of Answer
        QString yes;
    };
    const Language french{
        "fr_FR.UTF-8",
        {"La liste a été modifiée en dehors de Lunavel depuis son ouverture ou son dernier "
         "enregistrement.",
         "Recharger affiche la liste telle qu'elle est maintenant et abandonne vos modifications. "
         "Écraser enregistre votre liste à sa place. Annuler garde vos modifications sans les "
         "enregistrer."},
        {"Recharger", "Écraser", "Annuler"},
        "Oui"};
    const Language english{
        "en_GB.UTF-8",
        {"The list was changed outside Lunavel since it was opened or last saved.",
         "Reload shows the list as it is now and drops your changes. Overwrite saves your list in "
         "its place. Cancel keeps your changes without saving them."},
        {"Reload", "Overwrite", "Cancel"},
        "Yes"};
    // The two lists a case can end with. Ours is what StartWith loads with the hide box of A
    // ticked by the click in the loop; theirs is what the other program writes.
    const std::vector<ItemRecord> ours{{"A", "/apps/A.desktop", true}};
    const std::vector<ItemRecord> theirs{{"B", "/apps/B.desktop", false}};
    const struct {
        // A reference to one of the two constants above, which outlive the table and the loop.
        const Language& language;
        Way way;
        Answer answer;
        std::vector<ItemRecord> file; // what the item file then holds
        std::vector<ItemRecord> rows;
        // Whether edits are still unsaved afterwards. Of the three answers only Cancel leaves them
        // so: the file holds their list, the rows hold ours. After Reload both are theirs, after
        // Overwrite both are ours.
        bool unsaved;
    } cases[] = {
        {french, Way::SaveButton, Reload, theirs, theirs, false},
        {french, Way::SaveButton, Overwrite, ours, ours, false},
        {french, Way::SaveButton, Cancel, theirs, ours, true},
        {english, Way::SaveButton, Reload, theirs, theirs, false},
        {english, Way::SaveButton, Overwrite, ours, ours, false},
        {english, Way::SaveButton, Cancel, theirs, ours, true},
        {french, Way::QuitQuestion, Reload, theirs, theirs, false},
        {english, Way::QuitQuestion, Overwrite, ours, ours, false},
        {french, Way::QuitQuestion, Cancel, theirs, ours, true},
    };
    for (const auto& test : cases) {
        const QString button = test.language.buttons.at(test.answer);
        SCOPED_TRACE(std::string(test.language.locale) +
                     (test.way == Way::SaveButton ? " Save " : " quit ") + button.toStdString());
        delete &Window1::Instance();
        StartWith("<app appname=\"A\" path=\"/apps/A.desktop\" />\n", test.language.locale);
        QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, HideBoxCentre(0));
        // Plays the part of the other program: it writes to the file directly, without the window
        // knowing, after the list was read and edited.
        ASSERT_TRUE(WriteItemFile(theirs));

        std::vector<ModalAnswerer::Answer> answers{Press(button)};
        if (test.way == Way::QuitQuestion) {
            // When quitting, the question about unsaved edits comes first and must be answered
            // with yes, otherwise nothing is saved and the second question has no reason to
            // appear.
            answers.insert(answers.begin(), Press(test.language.yes));
        }
        ModalAnswerer answer(answers);
        if (test.way == Way::SaveButton) {
            Button("Btn_SaveItems").click();
        } else {
            Window1::Instance().close();
        }

        ASSERT_TRUE(answer.wait());
        // The question about the outside change is the last modal in both ways: the only one after
        // the Save button, the second one when quitting.
        const ModalRecord& question = answer.answered().back();
        EXPECT_EQ(question.objectName, QStringLiteral("OutsideChangeQuestion"));
        std::vector<std::string> texts;
        for (const QString& text : question.texts) {
            texts.push_back(text.toStdString());
        }
        EXPECT_EQ(texts, test.language.texts);
        EXPECT_EQ(question.buttons, test.language.buttons);
        EXPECT_TRUE(question.plainText);
        EXPECT_EQ(ReadItemFile().records.value(), test.file);
        EXPECT_EQ(ItemRecordsFromRows(List()), test.rows);
        EXPECT_EQ(App::Instance().SavedChange(), !test.unsaved);
        EXPECT_TRUE(Button("Btn_SaveItems").isEnabled());
        // A quit goes on unless the edits were kept.
        EXPECT_EQ(Window1::Instance().isVisible(), test.way == Way::SaveButton || test.unsaved);

        // Once the person has seen the other list or replaced it, the next save no longer asks.
        if (Window1::Instance().isVisible()) {
            ModalAnswerer again(test.language.buttons.at(Cancel));
            Button("Btn_SaveItems").click();
            // The question is expected once more only after Cancel, when the file still differs
            // from what Lunavel last read or wrote. Answering it with Cancel again leaves the file
            // alone; in the other cases the wait has to run out.
            EXPECT_EQ(again.wait(std::chrono::milliseconds(300)), test.unsaved);
        }
    }
}

TEST_F(Editing, QuittingWithoutUnsavedEditsAsksNothing) {
    StartWith("<app appname=\"A\" path=\"/apps/A.desktop\" />\n");
    QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, HideBoxCentre(0));
    Button("Btn_SaveItems").click();
    // It would answer yes if the question came up by mistake, so the test would fail on the check
    // below and not hang on an open dialog.
    ModalAnswerer none(QStringLiteral("Oui"));

    Window1::Instance().close();

    EXPECT_FALSE(none.wait(std::chrono::milliseconds(300)));
    EXPECT_FALSE(Window1::Instance().isVisible());
}

// Saying yes to a save that then fails would lose the edits: the program stays open instead.
TEST_F(Editing, AQuitWhoseSaveFailsKeepsTheProgramOpenWithItsEdits) {
    WriteFile(home_.root() / "a file", "");
    StartWith("<app appname=\"A\" path=\"/apps/A.desktop\" />\n");
    QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, HideBoxCentre(0));
    home_.setEnv("XDG_CONFIG_HOME", (home_.root() / "a file" / "config").string());

    // The folder in the way hides the list read at the start, so the save asks first.
    ModalAnswerer answer({Press(QStringLiteral("Oui")), Press(QStringLiteral("Écraser")),
                          Press(QStringLiteral("OK"))});
    Window1::Instance().close();

    ASSERT_TRUE(answer.wait());
    // Three modals are answered: yes to saving, overwrite, and OK to this message. It is not the
    // one shown when the Save button fails, as it also says that the program stays open.
    EXPECT_EQ(Messages(answer).back(),
              "Les modifications n'ont pas pu être enregistrées. Lunavel reste ouvert pour que "
              "vous puissiez les enregistrer à nouveau.");
    EXPECT_TRUE(Window1::Instance().isVisible());
    EXPECT_FALSE(App::Instance().SavedChange());
    // The hide box ticked before the quit is still ticked, so the edit itself survived along with
    // its unsaved mark.
    EXPECT_EQ(Rows().at(0).masked, true);
}

// Space ticks or unticks the on box of the current row, Shift+Space its hide box.
TEST_F(Editing, SpaceTogglesTheOnBoxAndShiftSpaceTheHideBoxOfTheCurrentRow) {
    StartWith("<app appname=\"A\" path=\"/apps/A.desktop\" />\n"
              "<app appname=\"B\" path=\"/apps/B.desktop\" />\n");
    Window1::Instance().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window1::Instance()));
    List().setFocus(Qt::ActiveWindowFocusReason);
    // Nothing looks chosen before the person moves in the list.
    EXPECT_FALSE(List().currentIndex().isValid());
    EXPECT_TRUE(List().selectedItems().isEmpty());

    // The first press chooses row A and the second row B, so the toggles below must change B and
    // leave A as it is.
    QTest::keyClick(&List(), Qt::Key_Down);
    QTest::keyClick(&List(), Qt::Key_Down);
    // Writes each row as "on" or "off", with "+hide" when its hide box is ticked, and a space
    // after each: "on off+hide " is A on and B off and hidden.
    const auto boxes = [] {
        std::string ticked;
        for (const ItemRecord& record : ItemRecordsFromRows(List())) {
            ticked += std::string(record.enabled ? "on" : "off") + (record.masked ? "+hide " : " ");
        }
        return ticked;
    };
    // The presses add up, each starting from the boxes the one before left. Two presses of each
    // kind show that a key both sets and clears its box and does not touch the other one.
    const struct {
        Qt::KeyboardModifiers modifiers;
        const char* boxes;
    } presses[] = {
        {Qt::NoModifier, "on off "},
        {Qt::ShiftModifier, "on off+hide "},
        {Qt::NoModifier, "on on+hide "},
        {Qt::ShiftModifier, "on on "},
    };
    for (const auto& press : presses) {
        QTest::keyClick(&List(), Qt::Key_Space, press.modifiers);
        EXPECT_EQ(boxes(), press.boxes);
    }
    EXPECT_FALSE(App::Instance().SavedChange());
}

// A click on the box before a name switches the item off: an edit, saved as enabled="False" and
// read back unticked.
TEST_F(Editing, ClickingTheOnBoxSwitchesAnItemOffUntilSavedAndReloaded) {
    StartWith("<app appname=\"A\" path=\"/a\" masked=\"False\" />\n"
              "<app appname=\"B\" path=\"/b\" masked=\"True\" enabled=\"False\" />\n");
    // The first item has no enabled attribute and counts as on; only enabled="False" switches an
    // item off.
    EXPECT_EQ(List().topLevelItem(0)->checkState(kNameColumn), Qt::Checked);
    EXPECT_EQ(List().topLevelItem(1)->checkState(kNameColumn), Qt::Unchecked);

    QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, BoxCentre(0, kNameColumn));
    EXPECT_FALSE(App::Instance().SavedChange());
    ASSERT_TRUE(Button("Btn_SaveItems").isEnabled());
    Button("Btn_SaveItems").click();

    EXPECT_TRUE(App::Instance().SavedChange());
    // The whole file is compared, so the order of the attributes and the indentation count too.
    // The hide value of each item is unchanged by switching it off.
    EXPECT_EQ(ReadFile(home_.itemFile()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<apps>\n"
              "  <app appname=\"A\" path=\"/a\" masked=\"False\" enabled=\"False\" />\n"
              "  <app appname=\"B\" path=\"/b\" masked=\"True\" enabled=\"False\" />\n</apps>\n");
    // Reads the saved file back into the same window, which shows that the off state comes from
    // the file and not from boxes left over from the click.
    App::Instance().Document().ShowRead(ReadItemFile());
    EXPECT_EQ(List().topLevelItem(0)->checkState(kNameColumn), Qt::Unchecked);
    EXPECT_EQ(List().topLevelItem(1)->checkState(kHideColumn), Qt::Checked);

    // Ticked again, the list is written as it was before any item was off.
    QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, BoxCentre(0, kNameColumn));
    QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, BoxCentre(1, kNameColumn));
    Button("Btn_SaveItems").click();
    // With both items on again, the enabled attribute is left out altogether rather than written
    // as "True".
    EXPECT_EQ(ReadFile(home_.itemFile()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<apps>\n"
              "  <app appname=\"A\" path=\"/a\" masked=\"False\" />\n"
              "  <app appname=\"B\" path=\"/b\" masked=\"True\" />\n</apps>\n");
}

// Here no desktop tool is installed, so the autostart folder opens in the file manager.
TEST_F(Editing, TheStartupApplicationsButtonOpensTheDesktopsTool) {
    const auto bin = home_.root() / "bin";
    // The script adds a line for each call instead of replacing the file, so a second call would
    // show up as a second line in the comparison below.
    WriteScript(bin / "xdg-open", "echo \"xdg-open $*\" >> '" + marker_.string() + "'");
    // With this folder as the whole PATH, none of the desktop's own settings tools can be found,
    // which leads to the folder being opened through xdg-open.
    home_.setEnv("PATH", bin.string());
    StartWith("");

    Button("Btn_OpenSysPrefs").click();

    ASSERT_TRUE(WaitForFile(marker_));
    EXPECT_EQ(ReadFile(marker_), "xdg-open " + (home_.configHome() / "autostart").string() + "\n");
    // Opening the desktop's tool does not touch the list, so it must not count as an edit.
    EXPECT_TRUE(App::Instance().SavedChange());
}

} // namespace
} // namespace lunavel
