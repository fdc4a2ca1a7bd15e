#include "window1.h"

#include "app.h"
#include "controls.h"
#include "item_list.h"
#include "item_list_box.h"
#include "main_menu_bar.h"
#include "texts.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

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
    BuildMenuBarAndContent();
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

// The window is as tall as the menu bar and the content together, and cannot be resized.
void Window1::BuildMenuBarAndContent() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setMenuBar(App::Instance().MenuBar().NewBarFor(*this));
    content_ = new QWidget(this);
    content_->setFixedSize(700, 380);
    layout->addWidget(content_);
}

void Window1::BuildLayout() {
    QWidget& content = *content_;
    label1_ = Place<QLabel>(content, "Label1", {20, 20, 169, 20});
    label2_ = Place<QLabel>(content, "Label2", {20, 40, 560, 20});
    listBox1_ = Place<ItemListBox>(content, "ListBox1", {20, 79, 660, 200});
    bevelButton1_ = Place<QPushButton>(content, "BevelButton1", {20, 280, 23, 22});
    bevelButton2_ = Place<QPushButton>(content, "BevelButton2", {43, 280, 23, 22});
    label3_ = Place<QLabel>(content, "Label3", {78, 280, 602, 34});
    btnOpenSysPrefs_ = Place<QPushButton>(content, "Btn_OpenSysPrefs", {20, 340, 200, 20});
    btnSaveItems_ = Place<QPushButton>(content, "Btn_SaveItems", {500, 340, 180, 20});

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
    layout()->activate();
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
