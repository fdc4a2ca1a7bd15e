// SPDX-License-Identifier: GPL-3.0-or-later
#include "app.h"
#include "controls.h"
#include "mainwindow/window1.h"
#include "support/interface_font.h"
#include "support/interface_language.h"
#include "support/modal.h"
#include "support/wizard_fixture.h"
#include "wizard/picture_canvas.h"
#include "wizard/window2.h"

#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

namespace lunavel {
namespace {

using namespace lunavel::test;

using Wizard = WizardFixture;

// A row holds what one widget of a freshly opened wizard must look like. The kind is compared with
// the meta-object's class name, so a class in a namespace needs its full name, as
// lunavel::PictureCanvas has here. isDefault is read for push buttons alone; in the other rows its
// value has no effect.
struct ControlCase {
    const char* name;
    const char* kind;
    QRect geometry;
    bool enabled;
    bool isDefault;
    const char* french;  // text or caption
    const char* english; // nullptr: the same
};

// The number of rows must equal the number of widgets found under the wizard, so a control added
// to the window needs a row here too. The rows follow the window from top to bottom, but the
// numbers in the names do not: the launcher step at y 207 has Canvas4 and Label4, while the
// turning-off step at y 267 has Canvas3 and Label3.
const std::vector<ControlCase> kControls{
    {"Label5",
     "QLabel",
     {35, 20, 585, 55},
     true,
     false,
     "Veuillez suivre les différentes étapes proposées par cet assistant pour installer "
     "l'application. Sachez que vous pouvez également réaliser ces différentes étapes "
     "manuellement.",
     "Please follow the different steps proposed by this wizard to install the application. "
     "Please note that you can also carry out these different steps manually."},
    {"Canvas1", "lunavel::PictureCanvas", {35, 87, 32, 32}, true, false, "", nullptr},
    {"Label1",
     "QLabel",
     {86, 99, 412, 20},
     true,
     false,
     "Importer les applications au démarrage du bureau.",
     "Import the desktop's startup applications."},
    {"Btn_importItems", "QPushButton", {540, 99, 80, 20}, true, true, "Appliquer", "Apply"},
    {"Canvas2", "lunavel::PictureCanvas", {35, 147, 32, 32}, true, false, "", nullptr},
    {"Label2",
     "QLabel",
     {86, 159, 442, 20},
     true,
     false,
     "Enregistrer les éléments d'ouverture dans le fichier lunavel.xql",
     "Save opening items (lunavel.xql file)"},
    {"Btn_SaveItems", "QPushButton", {540, 159, 80, 20}, false, false, "Appliquer", "Apply"},
    {"Canvas4", "lunavel::PictureCanvas", {35, 207, 32, 32}, true, false, "", nullptr},
    {"Label4",
     "QLabel",
     {86, 219, 412, 20},
     true,
     false,
     "Ajouter le module lanceur aux applications au démarrage de votre session.",
     "Add the launcher module to your session's startup applications."},
    {"Btn_AddItems", "QPushButton", {539, 219, 80, 20}, false, false, "Appliquer", "Apply"},
    {"Canvas3", "lunavel::PictureCanvas", {35, 267, 32, 32}, true, false, "", nullptr},
    {"Label3",
     "QLabel",
     {86, 279, 412, 20},
     true,
     false,
     "Désactiver ces applications au démarrage du bureau.",
     "Turn them off in the desktop's startup applications."},
    {"Btn_DeleteItems", "QPushButton", {540, 279, 80, 20}, false, false, "Appliquer", "Apply"},
    {"Separator1", "QFrame", {20, 360, 636, 20}, true, false, "", nullptr},
    {"Btn_OpenPreferences",
     "QPushButton",
     {35, 392, 200, 20},
     true,
     false,
     "Ouvrir les applications au démarrage",
     "Open Startup Applications"},
    {"Btn_Cancel", "QPushButton", {348, 392, 150, 20}, true, false, "Annuler", "Cancel"},
    {"Btn_Close", "QPushButton", {510, 392, 150, 20}, false, false, "Terminer", "Finish"},
};

// A widget that is neither a label nor a push button gives a null QString. Qt treats that as equal
// to an empty one, so the canvases and the separator match the "" in their rows.
QString TextOf(const QWidget& control) {
    if (const auto* label = qobject_cast<const QLabel*>(&control)) {
        return label->text();
    }
    if (const auto* button = qobject_cast<const QPushButton*>(&control)) {
        return button->text();
    }
    return {};
}

// No language is set first, so the French column also pins down the language the fixture starts
// in.
TEST_F(Wizard, OpensWithEveryControlInPlaceAndOnlyTheImportStepAvailable) {
    // findChildren searches the whole tree below the wizard, so the count catches a widget that
    // has no row, which the loop by name would miss.
    EXPECT_EQ(wizard_->findChildren<QWidget*>().size(), qsizetype(kControls.size()));
    for (const auto& control : kControls) {
        SCOPED_TRACE(control.name);
        const QWidget& widget = Find(control.name);
        EXPECT_STREQ(widget.metaObject()->className(), control.kind);
        EXPECT_EQ(widget.geometry(), control.geometry);
        EXPECT_EQ(widget.isEnabled(), control.enabled);
        EXPECT_EQ(TextOf(widget), QString::fromUtf8(control.french));
        if (const auto* button = qobject_cast<const QPushButton*>(&widget)) {
            EXPECT_EQ(button->isDefault(), control.isDefault);
        }
        if (const auto* canvas = qobject_cast<const PictureCanvas*>(&widget)) {
            EXPECT_EQ(canvas->picture(), "check_grey");
        }
        if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
            EXPECT_EQ(TextColour(*label), QColor(Qt::black));
        }
    }
    // The same opening state in the short form used by the step tests: four dots for four steps
    // without a result, the import button, and black for both colours.
    EXPECT_EQ(State(), ".... | Btn_importItems | Btn_importItems | #000000 #000000");
}

TEST_F(Wizard, EnglishInterfaceShowsTheEnglishTexts) {
    SetInterfaceFrench(false);
    // The language is set before the window is built again, so the texts checked below belong to a
    // wizard opened in English.
    Reopen();
    for (const auto& control : kControls) {
        SCOPED_TRACE(control.name);
        // Rows without an English text fall back to the French one. In this table those are the
        // canvases and the separator, whose text is empty in both languages.
        EXPECT_EQ(TextOf(Find(control.name)),
                  QString::fromUtf8(control.english != nullptr ? control.english : control.french));
    }
    EXPECT_EQ(wizard_->windowTitle(), "Automatic Setup Assistant");
}

// Captions differ in length between the languages while the geometry stays the same, so a text
// that fits in one language proves nothing about the other.
TEST_F(Wizard, EveryCaptionAndOneLineLabelFitsItsControlInBothLanguages) {
    for (const bool french : {true, false}) {
        SCOPED_TRACE(french ? "French" : "English");
        SetInterfaceFrench(french);
        Reopen();
        for (const QWidget* control : wizard_->findChildren<QWidget*>()) {
            const auto* label = qobject_cast<const QLabel*>(control);
            // Buttons and single-line labels go on to the width check. A label with word wrap can
            // use more lines, so its width hint does not tell whether it fits, and widgets without
            // text have nothing to measure.
            if (qobject_cast<const QPushButton*>(control) == nullptr &&
                (label == nullptr || label->wordWrap())) {
                continue;
            }
            EXPECT_LE(control->sizeHint().width(), control->width())
                << control->objectName().toStdString();
            // The lower limit keeps a caption from passing the width check by means of a tiny
            // font. pointSizeF gives -1 for a font sized in pixels, so such a font would fail here
            // as well.
            EXPECT_GE(control->font().pointSizeF(), 7.0) << control->objectName().toStdString();
        }
    }
}

TEST_F(Wizard, IsAFixedSizeToolWindowOverTheMainWindowWithMinimiseButtonOnly) {
    EXPECT_EQ(wizard_->windowTitle(), "Assistant de configuration automatique");
    EXPECT_EQ(wizard_->parentWidget(), &Window1::Instance());
    // Having a parent normally makes a widget part of that parent. Here the window flags keep it a
    // window of its own, although Window1 owns it.
    EXPECT_TRUE(wizard_->isWindow());
    const Qt::WindowFlags flags = wizard_->windowFlags();
    // Qt's window types share bits with one another, so the type has to be masked out and compared
    // whole. Testing for single bits could take another type for Qt::Tool.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(wizard_->size(), QSize(680, 446));
    // A minimum and a maximum equal to the current size are what make the size fixed: neither the
    // user nor a layout can change it.
    EXPECT_EQ(wizard_->minimumSize(), QSize(680, 446));
    EXPECT_EQ(wizard_->maximumSize(), QSize(680, 446));
}

TEST_F(Wizard, IsOneWindowUntilClosedThenANewOne) {
    EXPECT_EQ(&Window2::Instance(), wizard_.data());
    ShowActive();
    // The failure leaves a trace in the old window. If the next Instance() call returned the same
    // wizard, its state would begin with "x..." and not with "....".
    wizard_->ApplyStepResult(WizardStep::Import, StepResult::Failure);
    Find<QPushButton>("Btn_Cancel").click();
    EXPECT_TRUE(Gone());
    wizard_ = &Window2::Instance();
    // Asking for the instance creates the wizard but does not show it; showing is a separate step.
    EXPECT_FALSE(wizard_->isVisible());
    EXPECT_EQ(State(), ".... | Btn_importItems | Btn_importItems | #000000 #000000");
}

TEST_F(Wizard, EscapePressesCancelWhichClosesTheWizard) {
    ShowActive();
    // The spy keeps its own count, so it can still be read after the button it watches has gone
    // with the wizard.
    QSignalSpy pressed(&Find<QPushButton>("Btn_Cancel"), &QPushButton::clicked);
    PressKey(Qt::Key_Escape);
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_TRUE(Gone());
    // The wizard is a child of the main window, so an empty list shows that it was really deleted
    // and not just hidden.
    EXPECT_TRUE(Window1::Instance().findChildren<Window2*>().isEmpty());
}

TEST_F(Wizard, ReturnPressesTheEnabledDefaultButtonOnly) {
    ShowActive();
    // Nothing to import, then nothing to save: each step says so.
    ModalAnswerer answer(QStringLiteral("OK"), 2);
    // The spies count clicks on the buttons themselves, so the test sees which button a key
    // reached, whatever the step then does.
    QSignalSpy import(&Find<QPushButton>("Btn_importItems"), &QPushButton::clicked);
    PressKey(Qt::Key_Return);
    EXPECT_EQ(import.count(), 1);

    // The result is set by hand because the import itself found nothing. Success makes the save
    // button the next one, and the second key press must land there.
    wizard_->ApplyStepResult(WizardStep::Import, StepResult::Success);
    QSignalSpy save(&Find<QPushButton>("Btn_SaveItems"), &QPushButton::clicked);
    // Key_Enter is the key on the number pad and Key_Return the main one; between them the two
    // presses cover both.
    PressKey(Qt::Key_Enter);
    EXPECT_EQ(save.count(), 1);
    // Still one: the second key press did not reach the import button again.
    EXPECT_EQ(import.count(), 1);
    EXPECT_EQ(answer.answered().size(), 2);
}

// Return always takes the next step, also the launcher's after an import that found nothing.
TEST_F(Wizard, ReturnAddsTheLauncherWhenThereWasNothingToImport) {
    ShowActive();
    wizard_->ApplyStepResult(WizardStep::Import, StepResult::NothingImported);
    // With nothing imported there is nothing to save, so the focus jumps over Btn_SaveItems to the
    // launcher's button.
    EXPECT_EQ(wizard_->focusWidget(), &Find("Btn_AddItems"));
    QSignalSpy add(&Find<QPushButton>("Btn_AddItems"), &QPushButton::clicked);
    // No launcher beside the test program: the step says so.
    ModalAnswerer answer(QStringLiteral("OK"));
    PressKey(Qt::Key_Return);
    EXPECT_EQ(add.count(), 1);
    EXPECT_EQ(answer.answered().size(), 1);
    EXPECT_FALSE(Gone());
}

// One path through the wizard, given as results and not as clicks, so that no step has to do its
// real work.
struct StepCase {
    const char* what;
    std::vector<std::pair<WizardStep, StepResult>> results; // applied in order from opening
    // The text State() must return. First come four marks in the order import, save, launcher,
    // turning off: "+" for done, "x" for failed, "." for no result. Then come two button names,
    // which in these cases are the same, and last two text colours. After a good import and a
    // failed save it begins "+x.. | Btn_SaveItems".
    std::string state;
};

TEST_F(Wizard, EachStepShowsItsResultAndOpensTheNextStepOnSuccessOnly) {
    using enum WizardStep;
    using enum StepResult;
    // Shared ending for the cases that imported something. The cases with NothingImported spell
    // out grey, #808080, in its place.
    const std::string black = " | #000000 #000000";
    // A success moves on to the next button, while a failure or a missing result stays on the same
    // one so that the step can be repeated. NothingImported leaves out two steps: the import gets
    // its "+", the launcher comes next, and once that is added the state is "+.+." with Btn_Close,
    // the save and turning-off marks still being dots.
    const std::vector<StepCase> cases{
        {"import succeeds", {{Import, Success}}, "+... | Btn_SaveItems | Btn_SaveItems" + black},
        {"import fails", {{Import, Failure}}, "x... | Btn_importItems | Btn_importItems" + black},
        {"import has no result",
         {{Import, NoResult}},
         ".... | Btn_importItems | Btn_importItems" + black},
        {"import finds nothing",
         {{Import, NothingImported}},
         "+... | Btn_AddItems | Btn_AddItems | #808080 #808080"},
        {"import fails then succeeds",
         {{Import, Failure}, {Import, Success}},
         "+... | Btn_SaveItems | Btn_SaveItems" + black},
        {"save succeeds",
         {{Import, Success}, {Save, Success}},
         "++.. | Btn_AddItems | Btn_AddItems" + black},
        {"save fails",
         {{Import, Success}, {Save, Failure}},
         "+x.. | Btn_SaveItems | Btn_SaveItems" + black},
        {"save of an empty list",
         {{Import, Success}, {Save, NoResult}},
         "+... | Btn_SaveItems | Btn_SaveItems" + black},
        {"save fails then succeeds",
         {{Import, Success}, {Save, Failure}, {Save, Success}},
         "++.. | Btn_AddItems | Btn_AddItems" + black},
        {"launcher added",
         {{Import, Success}, {Save, Success}, {AddLauncher, Success}},
         "+++. | Btn_DeleteItems | Btn_DeleteItems" + black},
        {"launcher fails",
         {{Import, Success}, {Save, Success}, {AddLauncher, Failure}},
         "++x. | Btn_AddItems | Btn_AddItems" + black},
        {"launcher fails then is added",
         {{Import, Success}, {Save, Success}, {AddLauncher, Failure}, {AddLauncher, Success}},
         "+++. | Btn_DeleteItems | Btn_DeleteItems" + black},
        {"turning off succeeds",
         {{Import, Success}, {Save, Success}, {AddLauncher, Success}, {Delete, Success}},
         "++++ | Btn_Close | Btn_Close" + black},
        {"turning off fails",
         {{Import, Success}, {Save, Success}, {AddLauncher, Success}, {Delete, Failure}},
         "+++x | Btn_DeleteItems | Btn_DeleteItems" + black},
        {"launcher added after nothing to import",
         {{Import, NothingImported}, {AddLauncher, Success}},
         "+.+. | Btn_Close | Btn_Close | #808080 #808080"},
        {"launcher fails after nothing to import",
         {{Import, NothingImported}, {AddLauncher, Failure}},
         "+.x. | Btn_AddItems | Btn_AddItems | #808080 #808080"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        // Each case starts from a new window, because marks and colours left by the case before
        // would show up in the state.
        Reopen();
        for (const auto& [step, result] : test.results) {
            wizard_->ApplyStepResult(step, result);
        }
        EXPECT_EQ(State(), test.state);
        // Cancelling and opening the preferences do not depend on the steps, so both must stay
        // available after any of these results, failures included.
        EXPECT_TRUE(Find("Btn_Cancel").isEnabled());
        EXPECT_TRUE(Find("Btn_OpenPreferences").isEnabled());
        // The import and launcher labels stay black even in the cases where the two colours in the
        // state turn grey.
        EXPECT_EQ(TextColour(Find<QLabel>("Label1")), QColor(Qt::black));
        EXPECT_EQ(TextColour(Find<QLabel>("Label4")), QColor(Qt::black));
    }
}

// The icon of the message box shown while it lives.
class IconWatch : public QObject {
public:
    // A filter on the application object sees events before the widgets that receive them, so the
    // box can be caught without having a pointer to it beforehand.
    IconWatch() { QApplication::instance()->installEventFilter(this); }
    ~IconWatch() override { QApplication::instance()->removeEventFilter(this); }
    IconWatch(const IconWatch&) = delete;
    IconWatch& operator=(const IconWatch&) = delete;

    // Returning false lets the event go on to its receiver. Returning true for the Show event
    // would keep it from the box.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Most events belong to other objects, for which the cast gives null. The icon is read at
        // the moment of showing, when the box has already been set up.
        if (auto* box = qobject_cast<QMessageBox*>(watched);
            box != nullptr && event->type() == QEvent::Show) {
            shown = box->icon();
        }
        return false;
    }

    // Stays NoIcon when no message box appears; with several boxes, the last one shown counts.
    QMessageBox::Icon shown = QMessageBox::NoIcon;
};

// The message and the explanation are compared as two separate texts of the box, in that order.
// The button's caption also tells the answerer what to press.
struct FinishCase {
    bool french;
    const char* message;
    const char* explanation;
    const char* button;
};

// The setup's end is good news: the box says so with the information icon, not a warning.
TEST_F(Wizard, FinishShowsTheCompletionMessageInTheUsersLanguageThenCloses) {
    const std::vector<FinishCase> cases{
        {true, "La configuration est maintenant terminée !",
         "Vous pouvez commencer par ajouter ou supprimer des applications avant de redémarrer "
         "votre session.",
         "J'ai compris"},
        {false, "The setup is now complete!",
         "You can start by adding or removing apps before restarting your session.", "I got it"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.button);
        SetInterfaceFrench(test.french);
        Reopen();
        ShowActive();
        // The steps have to be applied in order, as each success opens the next. After the last
        // one Btn_Close is enabled; before that, click() would do nothing, since Qt ignores it on
        // a disabled button.
        for (auto step :
             {WizardStep::Import, WizardStep::Save, WizardStep::AddLauncher, WizardStep::Delete}) {
            wizard_->ApplyStepResult(step, StepResult::Success);
        }
        // Both helpers must exist before the click: the watch to see the box being shown, the
        // answerer to press its button.
        IconWatch icon;
        ModalAnswerer answer(QString::fromUtf8(test.button));
        Find<QPushButton>("Btn_Close").click();
        // This has to be an assertion that ends the test, because front() on an empty list is
        // undefined.
        ASSERT_TRUE(answer.wait());
        const ModalRecord& dialog = answer.answered().front();
        EXPECT_EQ(dialog.className, "QMessageBox");
        EXPECT_EQ(dialog.texts, QStringList({QString::fromUtf8(test.message),
                                             QString::fromUtf8(test.explanation)}));
        EXPECT_EQ(dialog.buttons, QStringList(QString::fromUtf8(test.button)));
        EXPECT_TRUE(dialog.plainText);
        EXPECT_TRUE(dialog.pressed);
        EXPECT_EQ(icon.shown, QMessageBox::Information);
        EXPECT_TRUE(Gone());
    }
}

TEST_F(Wizard, OpenPreferencesStartsTheDesktopsToolAndLeavesTheWizardAsItWas) {
    const auto marker = home_.root() / "marker";
    const auto pid = home_.root() / "pid";
    // The script writes its process number first and the marker second, so once the marker is
    // there the pid file can be read too.
    WriteScript(bin() / "gnome-session-properties",
                "echo $$ > '" + pid.string() + "'; echo \"$0 $*\" > '" + marker.string() + "'");
    home_.setEnv("XDG_CURRENT_DESKTOP", "GNOME");
    ShowActive();
    wizard_->ApplyStepResult(WizardStep::Import, StepResult::Success);
    // Taken after the import so that it differs from the opening state; a wizard that had been
    // reset by the click would not match it.
    const std::string before = State();
    Find<QPushButton>("Btn_OpenPreferences").click();
    ASSERT_TRUE(WaitForFile(marker));
    // The script wrote "$0 $*". With no arguments that is its path and one space, so the space
    // before the line end shows that the tool was started without any.
    EXPECT_EQ(ReadFile(marker), (bin() / "gnome-session-properties").string() + " \n");
    EXPECT_FALSE(Gone());
    EXPECT_TRUE(wizard_->isVisible());
    EXPECT_EQ(State(), before);
    // Once the tool has ended it is waited for: no zombie is left.
    const auto process = "/proc/" + ReadFile(pid).substr(0, ReadFile(pid).find('\n'));
    // A child that has ended keeps its entry in /proc until its parent collects it, so the entry's
    // disappearance is the proof. Events are processed in the loop so that Qt can act on the end
    // of the process.
    EXPECT_TRUE(WaitUntil([&] {
        QCoreApplication::processEvents();
        return !std::filesystem::exists(process);
    })) << process;
}

struct NotOpenedCase {
    bool french;
    const char* message;
};

TEST_F(Wizard, OpenPreferencesSaysSoInTheUsersLanguageWhenNothingCanBeOpened) {
    const std::vector<NotOpenedCase> cases{
        {true, "Les applications au démarrage n'ont pas pu être ouvertes."},
        {false, "Startup Applications could not be opened."},
    };
    // The reason names the autostart folder, and markup in a path is shown as it is.
    const auto config = home_.root() / "<b>config</b>";
    home_.setEnv("XDG_CONFIG_HOME", config.string());
    ShowActive();
    for (const auto& test : cases) {
        SCOPED_TRACE(test.message);
        // The wizard is not reopened here, so the message has to follow the language in force at
        // the click and not the one the window was built in.
        SetInterfaceFrench(test.french);
        ModalAnswerer answer(QStringLiteral("OK"));
        Find<QPushButton>("Btn_OpenPreferences").click();
        ASSERT_TRUE(answer.wait());
        const ModalRecord& message = answer.answered().front();
        // Two texts are needed for the checks on front() and back() to mean different things: what
        // went wrong first, then the reason.
        ASSERT_EQ(message.texts.size(), 2);
        EXPECT_EQ(message.texts.front(), QString::fromUtf8(test.message));
        EXPECT_TRUE(message.texts.back().contains(QStringLiteral("xdg-open")))
            << message.texts.back().toStdString();
        // The path must appear with its <b> tags as written. Were the text taken as rich text, the
        // tags would vanish from what the person reads.
        EXPECT_TRUE(message.texts.back().contains(QString::fromStdString(config.string())));
        EXPECT_TRUE(message.plainText);
        EXPECT_EQ(message.buttons, QStringList(QStringLiteral("OK")));
        EXPECT_TRUE(message.pressed);
        EXPECT_FALSE(Gone());
        EXPECT_TRUE(wizard_->isVisible());
    }
}

// One way the folder opener can behave and what the person is then told. With "exit 3" the script
// records its arguments and ends with 3, and the expected reason names that same status. Where
// message is nullptr, the reason and yourself fields are not read.
struct FolderOpenerCase {
    const char* what;
    const char* xdgOpen; // the script's body after it has left its mark; nullptr: none installed
    bool french;
    const char* message; // nullptr: nothing is said
    const char* reason;  // %1: the autostart folder
    const char* yourself;
};

// Where neither the desktop's tool nor the file manager opens, both buttons say so and give the
// autostart folder's path, to select and open by hand; where xdg-open shows the folder, nothing
// is said.
TEST_F(Wizard, BothStartupApplicationsButtonsGiveTheFolderWhenNothingOpensIt) {
    const std::vector<FolderOpenerCase> cases{
        {"no xdg-open", nullptr, false, "Startup Applications could not be opened.",
         "No startup-applications tool is installed, nor xdg-open to show the autostart folder "
         "\"%1\".",
         "You can open this folder in your file manager yourself:"},
        {"xdg-open fails", "exit 3", false, "Startup Applications could not be opened.",
         "xdg-open could not show the autostart folder \"%1\": it ended with status 3.",
         "You can open this folder in your file manager yourself:"},
        {"xdg-open fails, French", "exit 3", true,
         "Les applications au démarrage n'ont pas pu être ouvertes.",
         "xdg-open n'a pas pu montrer le dossier de démarrage automatique \"%1\" : il s'est "
         "terminé avec le code 3.",
         "Vous pouvez ouvrir vous-même ce dossier dans votre gestionnaire de fichiers :"},
        {"xdg-open shows the folder", "exit 0", false, nullptr, nullptr, nullptr},
    };
    const auto marker = home_.root() / "marker";
    const QString folder = QString::fromStdString((home_.configHome() / "autostart").string());
    home_.setEnv("XDG_CURRENT_DESKTOP", "GNOME");
    ShowActive();
    for (const auto& test : cases) {
        // The wizard and the main window each have a button for this, and both must give the same
        // answer for the same case.
        for (QWidget* window :
             {static_cast<QWidget*>(wizard_.data()), static_cast<QWidget*>(&Window1::Instance())}) {
            const char* button = window == wizard_ ? "Btn_OpenPreferences" : "Btn_OpenSysPrefs";
            SCOPED_TRACE(std::string(test.what) + ", " + button);
            // The folder is emptied so that a script from the round before cannot answer for a
            // case that should have none, and the old marker goes so that WaitForFile below waits
            // for this round's run.
            std::filesystem::remove_all(bin());
            std::filesystem::remove(marker);
            if (test.xdgOpen != nullptr) {
                WriteScript(bin() / "xdg-open",
                            "echo \"$*\" > '" + marker.string() + "'; " + test.xdgOpen);
            }
            SetInterfaceFrench(test.french);
            ModalAnswerer answer(QStringLiteral("OK"));
            FindControl<QPushButton>(*window, QString::fromLatin1(button))->click();
            if (test.xdgOpen != nullptr) {
                ASSERT_TRUE(WaitForFile(marker));
                // The script wrote its arguments, so this shows that xdg-open was given the
                // autostart folder and nothing else.
                EXPECT_EQ(ReadFile(marker), folder.toStdString() + "\n");
            }
            if (test.message == nullptr) {
                // Silence can only be shown by waiting: a full second passes in which no box may
                // appear.
                EXPECT_FALSE(answer.wait(std::chrono::seconds(1)));
                continue;
            }
            ASSERT_TRUE(answer.wait());
            const ModalRecord& message = answer.answered().front();
            // Builds the second text as the box should show it: the reason with the folder in
            // place of %1, an empty line, the invitation to open it by hand, and the bare path on
            // a line of its own.
            const QString detail = QString::fromUtf8(test.reason).arg(folder) +
                                   QStringLiteral("\n\n") + QString::fromUtf8(test.yourself) +
                                   u'\n' + folder;
            // Joining the texts compares their number, order and wording in one go, and a mismatch
            // prints as readable text.
            EXPECT_EQ(message.texts.join(u'|').toStdString(),
                      (QString::fromUtf8(test.message) + u'|' + detail).toStdString());
            // The same text must be selectable, or the path could not be copied from the box.
            EXPECT_TRUE(message.selectable.contains(detail));
            EXPECT_TRUE(message.plainText);
            EXPECT_TRUE(message.pressed);
        }
    }
}

// xdg-open is waited for without holding up the window: the click comes back at once.
TEST_F(Wizard, TheWindowsWorkWhileTheFolderOpenerRuns) {
    const auto pid = home_.root() / "pid";
    // exec puts sleep in the shell's place under the same process number. The number in the file
    // is therefore that of the sleeping process, and the signal sent below reaches it and not just
    // a shell around it.
    WriteScript(bin() / "xdg-open", "echo $$ > '" + pid.string() + "'; exec /bin/sleep 60");
    ShowActive();
    Find<QPushButton>("Btn_OpenPreferences").click();
    ASSERT_TRUE(WaitForFile(pid));
    const auto opener = static_cast<pid_t>(std::stol(ReadFile(pid)));
    {
        // The block ends this answerer before the next one is made. While xdg-open is still
        // running, no message may appear.
        ModalAnswerer none(QStringLiteral("OK"));
        EXPECT_FALSE(none.wait(std::chrono::milliseconds(300)));
    }
    // Signal 0 is not delivered; kill only reports whether the process exists.
    ASSERT_EQ(::kill(opener, 0), 0) << "the click came back while xdg-open still runs";

    // Stopped before it showed the folder: the person is told, in its own words.
    ModalAnswerer told(QStringLiteral("OK"));
    ::kill(opener, SIGTERM);
    // SIGTERM is number 15 on Linux, which is why the reason must speak of "signal 15" and not of
    // an exit status.
    ASSERT_TRUE(told.wait());
    EXPECT_TRUE(told.answered().front().texts.back().contains(QStringLiteral("signal 15")))
        << told.answered().front().texts.back().toStdString();
}

// In a font with taller lines than the layout was drawn for, in either language, every text
// still shows whole.
TEST_F(Wizard, EveryTextShowsWholeInTallerFonts) {
    InEachTallerFont([&](const QString& family) {
        for (const bool french : {true, false}) {
            SCOPED_TRACE(family.toStdString() + (french ? ", French" : ", English"));
            SetInterfaceFrench(french);
            Reopen();
            ShowActive();
            // Makes sure the wizard really uses the font under test, since Qt quietly substitutes
            // another when a family is not found, and the check below would then say nothing about
            // taller lines.
            ASSERT_TRUE(Find<QLabel>("Label5").fontInfo().family().startsWith(family))
                << Find<QLabel>("Label5").fontInfo().family().toStdString();
            EXPECT_EQ(ClippedTexts(*wizard_), std::vector<std::string>());
        }
    });
}

TEST_F(Wizard, ComesToTheFrontWhenThePointerEntersIt) {
    ShowActive();
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // Without this the last check could pass simply because the wizard had never lost its place as
    // the active window.
    ASSERT_FALSE(wizard_->isActiveWindow());
    // The event is made by hand, so the test does not depend on where the real pointer is. The
    // local and scene positions are the same for a top-level window; the global one has to be
    // mapped.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), wizard_->mapToGlobal(QPointF(10, 10)));
    QApplication::sendEvent(wizard_, &enter);
    // Activation is granted by the window system some time after it is asked for, so the result is
    // waited for and not read at once.
    EXPECT_TRUE(QTest::qWaitForWindowActive(wizard_));
}

struct PaletteCase {
    const char* what;
    QPalette palette;
    QColor labels;
};

// The dark case expects the palette's own text colour, #eeeeee. The light case gives #303030 as
// text colour but still expects black, which shows that on a light background the palette's text
// colour is not simply taken over.
TEST_F(Wizard, LabelsAreBlackOnALightBackgroundAndReadableOnADarkOne) {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    QPalette light;
    light.setColor(QPalette::Window, QColor(0xf0, 0xf0, 0xf0));
    light.setColor(QPalette::WindowText, QColor(0x30, 0x30, 0x30));
    // The palette belongs to the whole application, so it is kept here and put back at the end;
    // otherwise later tests would run with the light one.
    const QPalette original = QApplication::palette();
    for (const auto& test : std::vector<PaletteCase>{{"dark", dark, QColor(0xee, 0xee, 0xee)},
                                                     {"light", light, QColor(Qt::black)}}) {
        SCOPED_TRACE(test.what);
        // Set before reopening, so that the labels are made under the palette being tested.
        QApplication::setPalette(test.palette);
        Reopen();
        for (const char* name : {"Label1", "Label2", "Label3", "Label4", "Label5"}) {
            EXPECT_EQ(TextColour(Find<QLabel>(name)), test.labels) << name;
        }
    }
    // The checks in the loop do not end the test when they fail, so a wrong colour does not keep
    // this line from being reached.
    QApplication::setPalette(original);
}

} // namespace
} // namespace lunavel
