// SPDX-License-Identifier: GPL-3.0-or-later
#include "application_picker.h"

#include "file_icon.h"
#include "item_list.h"
#include "system_services.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <utility>

namespace lunavel {
namespace {

// How a row's application matches the typed text; the better matches come first.
enum class Match { Exact, Start, Within, None };

// An application's row, whose icon is looked up when the list first draws it: a long list opens
// without reading every icon.
class ApplicationRow : public QListWidgetItem {
public:
    ApplicationRow(const InstalledApplication& application, bool listed, std::size_t index)
        : entry_(application.entry), name_(QString::fromStdString(application.name)),
          index_(index) {
        // The marker goes into the shown text only; name_ stays the bare name, so that whole-name
        // and start matches ignore it.
        setText(listed ? ApplicationPicker::tr("%1 (in the list)").arg(name_) : name_);
    }

    QVariant data(int role) const override {
        if (role == Qt::DecorationRole) {
            // A const read fills the cache, hence the mutable field. A null icon is kept too: the
            // optional tells "not looked up yet" from "looked up, nothing found".
            if (!icon_) {
                icon_ = FileIcon(entry_);
            }
            return *icon_;
        }
        return QListWidgetItem::data(role);
    }

    // The typed text as a whole name ranks first: "xterm" finds XTerm before UXTerm.
    void MatchTyped(const QString& typed) {
        // The tests run from strictest to loosest, as a whole name also passes the two below. An
        // empty search passes the start test for any name that isn't empty, so those rows rank
        // alike and keep the list's order.
        if (name_.compare(typed, Qt::CaseInsensitive) == 0) {
            match_ = Match::Exact;
        } else if (name_.startsWith(typed, Qt::CaseInsensitive)) {
            // This looks in the shown text, marker included, so typing part of the marker finds
            // the applications already listed.
            match_ = Match::Start;
        } else if (text().contains(typed, Qt::CaseInsensitive)) {
            match_ = Match::Within;
        } else {
            match_ = Match::None;
        }
    }
    Match match() const { return match_; }
    // Where the row's entry is among the picker's entries.
    std::size_t index() const { return index_; }

    // Better matches first, each kind in the list's own order.
    bool operator<(const QListWidgetItem& other) const override {
        // The cast holds because Fill puts nothing but ApplicationRow objects in the list.
        const auto& row = static_cast<const ApplicationRow&>(other);
        // The match decides and the index breaks ties: (Exact, 7) comes before (Start, 2), which
        // comes before (Start, 5). No two rows share an index, so the order is the same after
        // every search.
        return std::pair(match_, index_) < std::pair(row.match_, row.index_);
    }

private:
    std::filesystem::path entry_;
    QString name_;
    // Fixed when the row is made, while sorting moves the row itself: it leads to the entry and
    // also restores the collated order.
    std::size_t index_;
    Match match_ = Match::Start;
    mutable std::optional<QIcon> icon_;
};

// Every row of the picker's list is an application's.
ApplicationRow& RowAt(const QListWidget& list, int row) {
    return static_cast<ApplicationRow&>(*list.item(row));
}

} // namespace

ApplicationPicker::ApplicationPicker(QWidget* parent, const QSet<QString>& listed)
    : QDialog(parent) {
    setObjectName(QStringLiteral("ApplicationPicker"));
    setWindowTitle(tr("Add an application"));
    resize(420, 480);
    auto* layout = new QVBoxLayout(this);
    searchField_ = new QLineEdit(this);
    searchField_->setObjectName(QStringLiteral("SearchField"));
    searchField_->setPlaceholderText(tr("Search"));
    searchField_->setAccessibleName(tr("Search"));
    searchField_->setClearButtonEnabled(true);
    // Lets eventFilter see the field's key presses before the field does.
    searchField_->installEventFilter(this);
    applicationList_ = new QListWidget(this);
    applicationList_->setObjectName(QStringLiteral("ApplicationList"));
    applicationList_->setAccessibleName(tr("Applications"));
    applicationList_->setIconSize(QSize(24, 24));
    applicationList_->setUniformItemSizes(true);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* other = buttons->addButton(tr("&Other file…"), QDialogButtonBox::ActionRole);
    other->setObjectName(QStringLiteral("Btn_OtherFile"));
    QPushButton* command = buttons->addButton(tr("Co&mmand…"), QDialogButtonBox::ActionRole);
    command->setObjectName(QStringLiteral("Btn_Command"));
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    btnAdd_ = buttons->addButton(tr("Add"), QDialogButtonBox::AcceptRole);
    btnAdd_->setObjectName(QStringLiteral("Btn_Add"));
    // Enter in the search field presses this button, so typing and Enter adds the current row.
    btnAdd_->setDefault(true);
    layout->addWidget(searchField_);
    layout->addWidget(applicationList_);
    layout->addWidget(buttons);

    connect(searchField_, &QLineEdit::textChanged, this, &ApplicationPicker::Search);
    connect(applicationList_, &QListWidget::itemActivated, this,
            &ApplicationPicker::Btn_Add_Pressed);
    connect(applicationList_, &QListWidget::currentItemChanged, this,
            [this](const QListWidgetItem* current) { btnAdd_->setEnabled(current != nullptr); });
    connect(btnAdd_, &QPushButton::clicked, this, &ApplicationPicker::Btn_Add_Pressed);
    connect(other, &QPushButton::clicked, this, &ApplicationPicker::Btn_OtherFile_Pressed);
    connect(command, &QPushButton::clicked, this, &ApplicationPicker::Btn_Command_Pressed);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The rows must exist before the first search, which ranks them, makes the first one current
    // and sets the state of the Add button.
    Fill(listed);
    Search({});
    searchField_->setFocus();
}

void ApplicationPicker::Fill(const QSet<QString>& listed) {
    std::vector<InstalledApplication> applications = InstalledApplications();
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Digits compare as numbers: "Tool 2" comes before "Tool 10".
    collator.setNumericMode(true);
    std::ranges::sort(applications, [&collator](const auto& left, const auto& right) {
        return collator.compare(QString::fromStdString(left.name),
                                QString::fromStdString(right.name)) < 0;
    });
    for (const InstalledApplication& application : applications) {
        // The path is escaped first because ItemIdentity expects the stored form and unescapes it;
        // both sides of the look-up are then identities made the same way.
        const QString stored = QString::fromStdString(EscapeStoredPath(application.entry.string()));
        // The size is read before the entry is appended, so it is the index that entry is about to
        // get: 0 for the first row.
        applicationList_->addItem(new ApplicationRow(
            application, listed.contains(ItemIdentity(stored)), entries_.size()));
        entries_.push_back(application.entry);
    }
}

void ApplicationPicker::Search(const QString& text) {
    // Blanks alone count as an empty search, which shows the whole list.
    const QString typed = text.trimmed();
    // Every row needs its new rank before the sort, which compares ranks. Showing and hiding takes
    // a second pass, since the first visible row is known only in the sorted order.
    for (int row = 0; row < applicationList_->count(); ++row) {
        RowAt(*applicationList_, row).MatchTyped(typed);
    }
    applicationList_->sortItems();
    QListWidgetItem* first = nullptr;
    for (int row = 0; row < applicationList_->count(); ++row) {
        ApplicationRow& item = RowAt(*applicationList_, row);
        const bool shown = item.match() != Match::None;
        item.setHidden(!shown);
        if (shown && first == nullptr) {
            first = &item;
        }
    }
    applicationList_->setCurrentItem(first);
    // Needed besides the currentItemChanged connection, which stays silent when the current row
    // does not change, as with an empty list.
    btnAdd_->setEnabled(first != nullptr);
}

// The arrow keys in the search field move through the applications it shows.
bool ApplicationPicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == searchField_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
            key == Qt::Key_PageDown) {
            // The list handles the key at once while the focus stays in the field, so typing can
            // go on. Returning true keeps the field from handling the same key.
            QCoreApplication::sendEvent(applicationList_, event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ApplicationPicker::Btn_Add_Pressed() {
    const QListWidgetItem* current = applicationList_->currentItem();
    // No row is current when nothing matches; the dialog then stays open.
    if (current == nullptr || current->isHidden()) {
        return;
    }
    // Looked up by the row's own index, not its position in the list, which each search may
    // change.
    chosen_ = entries_.at(static_cast<const ApplicationRow*>(current)->index());
    accept();
}

void ApplicationPicker::Btn_OtherFile_Pressed() {
    // chosen_ stays empty here. The dialog is accepted just as with Add, so the caller has to read
    // instead() to tell them apart.
    instead_ = Instead::OtherFile;
    accept();
}

void ApplicationPicker::Btn_Command_Pressed() {
    instead_ = Instead::Command;
    accept();
}

} // namespace lunavel
