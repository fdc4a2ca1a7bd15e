#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace lunavel {

class ItemListBox;

// The main window: the list of items opened at login. One for the run.
class Window1 : public QWidget {
    Q_OBJECT

public:
    // The main window, created on first use and kept until the application object ends.
    static Window1& Instance();

    ItemListBox& ListBox1() const { return *listBox1_; }
    // The area below the menu bar, 700 by 380, in which the controls sit.
    QWidget& Content() const { return *content_; }

    // A press in a cell of the list: "—" can remove once the list holds rows.
    void ListBox1_CellPressed(int row, int column);
    // A hide box ticked or unticked: the list now differs from the item file.
    void ListBox1_CellAction(int row, int column);

private:
    Window1();

    void BuildMenuBarAndContent();
    void BuildLayout();
    void Label1_Opening();
    void Label3_Opening();
    void CentreOnScreen();

    QWidget* content_ = nullptr;
    QLabel* label1_ = nullptr;
    QLabel* label2_ = nullptr;
    QLabel* label3_ = nullptr;
    ItemListBox* listBox1_ = nullptr;
    QPushButton* bevelButton1_ = nullptr;
    QPushButton* bevelButton2_ = nullptr;
    QPushButton* btnOpenSysPrefs_ = nullptr;
    QPushButton* btnSaveItems_ = nullptr;
};

} // namespace lunavel
