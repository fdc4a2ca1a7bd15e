#include "window1.h"

#include "app.h"
#include "controls.h"
#include "item_list.h"
#include "item_list_box.h"
#include "texts.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace lunavel {
namespace {

constexpr Qt::WindowFlags kWindowKind = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                        Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                        Qt::WindowCloseButtonHint;

} // namespace

Window1& Window1::Instance() {
    static QPointer<Window1> instance;
    if (instance.isNull()) {
        instance = new Window1;
        App::Instance().KeepUntilExit(*instance);
    }
    return *instance;
}

Window1::Window1() : QWidget(nullptr, kWindowKind) {
    setObjectName(QStringLiteral("Window1"));
    setWindowTitle(QStringLiteral("Lunavel!"));
    setFixedSize(700, 380);
    BuildLayout();
    PutCatalogueTexts(*this, true);
    Label1_Opening();
    Label3_Opening();

    connect(listBox1_, &QTreeWidget::itemPressed, this, [this](QTreeWidgetItem* item, int column) {
        ListBox1_CellPressed(listBox1_->indexOfTopLevelItem(item), column);
    });
    connect(listBox1_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        // Rows come into the list whole, so a change of a hide cell is the user's toggle.
        if (column == kHideColumn) {
            ListBox1_CellAction(listBox1_->indexOfTopLevelItem(item), column);
        }
    });
    CentreOnScreen();
}

void Window1::BuildLayout() {
    label1_ = Place<QLabel>(*this, "Label1", {20, 20, 169, 20});
    label2_ = Place<QLabel>(*this, "Label2", {20, 40, 560, 20});
    listBox1_ = Place<ItemListBox>(*this, "ListBox1", {20, 79, 660, 200});
    bevelButton1_ = Place<QPushButton>(*this, "BevelButton1", {20, 280, 23, 22});
    bevelButton2_ = Place<QPushButton>(*this, "BevelButton2", {43, 280, 23, 22});
    label3_ = Place<QLabel>(*this, "Label3", {78, 280, 602, 34});
    btnOpenSysPrefs_ = Place<QPushButton>(*this, "Btn_OpenSysPrefs", {20, 340, 200, 20});
    btnSaveItems_ = Place<QPushButton>(*this, "Btn_SaveItems", {500, 340, 180, 20});

    bevelButton1_->setText(QStringLiteral("+"));
    bevelButton2_->setText(QStringLiteral("\u2014"));
    bevelButton2_->setEnabled(false);
    btnSaveItems_->setEnabled(false);
    label3_->setWordWrap(true);
    label3_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void Window1::Label1_Opening() {
    QFont font = label1_->font();
    font.setBold(true);
    label1_->setFont(font);
}

// Positions are logical pixels, so the note's 12 points are 12 of those pixels as well.
void Window1::Label3_Opening() {
    QFont font = label3_->font();
    font.setPixelSize(12);
    label3_->setFont(font);
}

void Window1::CentreOnScreen() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

void Window1::ListBox1_CellPressed(int /*row*/, int /*column*/) {
    if (listBox1_->topLevelItemCount() > 0) {
        bevelButton2_->setEnabled(true);
    }
}

void Window1::ListBox1_CellAction(int /*row*/, int /*column*/) {
    btnSaveItems_->setEnabled(true);
    App::Instance().SavedChange = false;
}

} // namespace lunavel
