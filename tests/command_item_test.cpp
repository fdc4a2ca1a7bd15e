// SPDX-License-Identifier: GPL-3.0-or-later
// Commands added to the main window's list through "+": written in the real dialog, refused when
// their line cannot run, saved and launched as any item.
#include "app.h"
#include "item_file.h"
#include "mainwindow/command_dialog.h"
#include "support/interface_language.h"
#include "support/window1_fixture.h"
#include "system_services.h"

#include <QLineEdit>
#include <QMetaObject>

namespace lunavel {
namespace {

using namespace lunavel::test;

struct Typed {
    QString name;
    QString commandLine;

    bool operator==(const Typed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Typed& typed) {
    return out << "{" << typed.name.toStdString() << ", " << typed.commandLine.toStdString() << "}";
}

QLineEdit* Field(QWidget& dialog, const char* name) {
    return dialog.findChild<QLineEdit*>(QString::fromLatin1(name));
}

// Types the command into the dialog and presses Add once the answer has returned: Add may bring a
// message, which the next answer takes.
ModalAnswerer::Answer TypeCommand(Typed typed) {
    return [typed](QWidget& modal) {
        QLineEdit* name = Field(modal, "CommandName");
        QLineEdit* line = Field(modal, "CommandLine");
        auto* add = modal.findChild<QPushButton*>(QStringLiteral("Btn_Add"));
        if (name == nullptr || line == nullptr || add == nullptr) {
            modal.close();
            return false;
        }
        // As typed or pasted: QTest types ASCII alone.
        name->insert(typed.name);
        line->insert(typed.commandLine);
        QMetaObject::invokeMethod(add, &QPushButton::click, Qt::QueuedConnection);
        return true;
    };
}

// Keeps what the dialog's fields hold, then cancels it.
ModalAnswerer::Answer KeepFieldsAndCancel(std::optional<Typed>& kept) {
    return [&kept](QWidget& modal) {
        if (QLineEdit* name = Field(modal, "CommandName")) {
            kept = Typed{name->text(), Field(modal, "CommandLine")->text()};
        }
        return PressButton(modal, QStringLiteral("Btn_Cancel"));
    };
}

class CommandItems : public Window1Test {
protected:
    CommandItems() {
        WriteScript(bin_ / "record", "printf '[%s]\\n' \"$@\" > '" + marker_.string() + "'");
        home_.setEnv("PATH", bin_.string() + ":/usr/bin:/bin");
    }

    std::vector<std::filesystem::path> KeptCommands() const {
        std::vector<std::filesystem::path> kept;
        std::error_code none;
        for (const auto& file : std::filesystem::directory_iterator(commands_, none)) {
            kept.push_back(file.path());
        }
        return kept;
    }

    const std::filesystem::path bin_ = home_.root() / "bin";
    const std::filesystem::path marker_ = home_.root() / "marker";
    const std::filesystem::path commands_ = home_.home() / ".local/share/lunavel/commands";
};

// "+", "Commande…", a name and a line typed into the dialog: the row is a command, which the
// list saves as an item like any other and which opens with each word as it was typed.
TEST_F(CommandItems, ACommandWrittenInTheDialogIsSavedAndLaunches) {
    WriteItems("<app appname=\"A\" path=\"/a\" />\n");
    Start();
    ShowWindow();
    {
        CommandDialog dialog(&Window1::Instance());
        EXPECT_EQ(Field(dialog, "CommandName")->accessibleName(), QStringLiteral("Nom"));
        EXPECT_EQ(Field(dialog, "CommandLine")->accessibleName(),
                  QStringLiteral("Ligne de commande"));
    }
    ModalAnswerer answer(std::vector<ModalAnswerer::Answer>{
        Press(QStringLiteral("Btn_Command")),
        TypeCommand({QStringLiteral("Mon relevé"),
                     QStringLiteral(R"(record "deux mots" $HOME;rm\ -rf "%f" 'q')")})});

    Button("BevelButton1").click();

    ASSERT_TRUE(answer.wait());
    ASSERT_TRUE(QTest::qWaitFor([] { return List().topLevelItemCount() == 2; }));
    EXPECT_EQ(answer.answered()[1].objectName, QStringLiteral("CommandDialog"));
    EXPECT_EQ(answer.answered()[1].title, QStringLiteral("Ajouter une commande"));
    const QTreeWidgetItem& row = *List().topLevelItem(1);
    EXPECT_EQ(row.text(kNameColumn), QStringLiteral("Mon relevé"));
    EXPECT_EQ(row.text(kTypeColumn), QStringLiteral("Commande"));
    const std::vector<std::filesystem::path> kept = KeptCommands();
    ASSERT_EQ(kept.size(), 1U);
    EXPECT_EQ(StoredPathOfRow(row).toStdString(), EscapeStoredPath(kept.front().string()));
    EXPECT_FALSE(App::Instance().SavedChange());

    SetInterfaceFrench(false);
    EXPECT_EQ(row.text(kTypeColumn), QStringLiteral("Command"));
    EXPECT_EQ(List().topLevelItem(0)->text(kTypeColumn), QStringLiteral("Application"));

    Button("Btn_SaveItems").click();
    EXPECT_TRUE(App::Instance().SavedChange());
    EXPECT_EQ(
        ReadItemFile().records.value(),
        (std::vector<ItemRecord>{{"A", "/a", false},
                                 {"Mon relevé", EscapeStoredPath(kept.front().string()), false}}));

    delete &Window1::Instance();
    Start();
    EXPECT_EQ(List().topLevelItem(1)->text(kTypeColumn), QStringLiteral("Commande"));
    const LaunchResult launched = LaunchApplication(kept.front(), LaunchMode::Plain);
    ASSERT_TRUE(launched);
    ASSERT_EQ(WaitForExit(*launched), 0);
    EXPECT_EQ(ReadFile(marker_), "[deux mots]\n[$HOME;rm -rf]\n[%f]\n['q']\n");
}

// A command that cannot run is refused with the reason, and the dialog stays with what was typed;
// nothing is kept and no row is added.
TEST_F(CommandItems, ACommandThatCannotRunIsRefusedAndTheDialogKeepsWhatWasTyped) {
    const struct {
        bool french;
        Typed typed;
        const char* message;
        const char* detail;
    } cases[] = {
        {true, {"", "record"}, "Veuillez donner un nom à la commande.", ""},
        {false, {"  ", "record"}, "Please give the command a name.", ""},
        {true,
         {"Vide", "   "},
         "Veuillez taper la ligne de commande : le programme à lancer, puis ses arguments.",
         ""},
        {false,
         {"Empty", R"("" x)"},
         "Please type the command line: the program to run, then its arguments.",
         ""},
        {true,
         {"Guillemet", R"(record "a b)"},
         "Un guillemet double de la ligne de commande n'est pas fermé.",
         ""},
        {false,
         {"Quote", R"(record "a\")"},
         "A double quote of the command line is not closed.",
         ""},
        {true,
         {"Relatif", "bin/record x"},
         "Veuillez nommer le programme seul, ou par son chemin complet commençant par /.",
         "bin/record"},
        {false, {"Missing", "recrod x"}, "This program cannot be found.", "recrod"},
        {true, {"Absent", "/nowhere/record"}, "Ce programme est introuvable.", "/nowhere/record"},
    };
    WriteItems("");
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        SetInterfaceFrench(c.french);
        std::optional<Typed> kept;
        ModalAnswerer answer(std::vector<ModalAnswerer::Answer>{
            TypeCommand(c.typed), Press(QStringLiteral("OK")), KeepFieldsAndCancel(kept)});

        EXPECT_EQ(AskForCommand(&Window1::Instance()), std::nullopt);

        ASSERT_TRUE(answer.wait());
        const ModalRecord& message = answer.answered()[1];
        EXPECT_EQ(message.texts.value(0).toStdString(), c.message);
        EXPECT_EQ(message.texts.value(1).toStdString(), c.detail);
        EXPECT_TRUE(message.plainText);
        EXPECT_EQ(answer.answered()[2].objectName, QStringLiteral("CommandDialog"));
        EXPECT_EQ(kept, c.typed);
    }
    EXPECT_TRUE(KeptCommands().empty());
    EXPECT_EQ(List().topLevelItemCount(), 0);
}

// Sets the fields of the command's options to what is typed, then presses OK once the answer has
// returned.
ModalAnswerer::Answer RetypeCommand(Typed typed, std::optional<Typed>& shown) {
    return [typed, &shown](QWidget& modal) {
        QLineEdit* name = Field(modal, "CommandName");
        QLineEdit* line = Field(modal, "CommandLine");
        auto* ok = modal.findChild<QPushButton*>(QStringLiteral("Btn_OK"));
        if (name == nullptr || line == nullptr || ok == nullptr) {
            modal.close();
            return false;
        }
        shown = Typed{name->text(), line->text()};
        name->selectAll();
        name->insert(typed.name);
        line->selectAll();
        line->insert(typed.commandLine);
        QMetaObject::invokeMethod(ok, &QPushButton::click, Qt::QueuedConnection);
        return true;
    };
}

// A command's options show its name and line as typed; a changed line is kept as a new command,
// so that the saved list still runs the old one until the list is saved; a line that cannot run
// is refused as when adding.
TEST_F(CommandItems, ACommandsNameAndLineAreEditedInItsOptions) {
    const auto first = SaveCommand("Relevé", {"record", "deux mots", "50%"}).value();
    const std::string stored = EscapeStoredPath(first.string());
    WriteItems("<app appname=\"Relevé\" path=\"" + stored + "\" masked=\"False\" />\n");
    const std::string entry = ReadFile(first);
    Start();
    ShowWindow();
    List().setFocus();
    List().setCurrentItem(List().topLevelItem(0));

    std::optional<Typed> shown;
    std::optional<Typed> refused;
    ModalAnswerer answer(std::vector<ModalAnswerer::Answer>{
        RetypeCommand({"Relevé", "recrod x"}, shown), Press(QStringLiteral("OK")),
        RetypeCommand({"Relevé du soir", R"(record "trois mots ici")"}, refused)});
    QTest::keyClick(&List(), Qt::Key_Return);

    ASSERT_TRUE(answer.wait());
    EXPECT_EQ(shown, (Typed{"Relevé", R"(record "deux mots" 50%)"}));
    EXPECT_EQ(answer.answered()[1].texts.value(0), QStringLiteral("Ce programme est introuvable."));
    EXPECT_EQ(refused, (Typed{"Relevé", "recrod x"}));
    ASSERT_TRUE(QTest::qWaitFor([this] { return KeptCommands().size() == 2; }));
    const ItemRecord& record = RecordOfRow(*List().topLevelItem(0));
    EXPECT_EQ(record.appname, "Relevé du soir");
    EXPECT_NE(record.path, stored);
    EXPECT_EQ(CommandWords(UnescapeStoredPath(record.path)).value(),
              (std::vector<std::string>{"record", "trois mots ici"}));
    EXPECT_EQ(List().topLevelItem(0)->text(kTypeColumn), QStringLiteral("Commande"));
    EXPECT_EQ(ReadFile(first), entry);
    EXPECT_FALSE(App::Instance().SavedChange());
}

} // namespace
} // namespace lunavel
