#include "file_icon.h"
#include "mainwindow/item_list.h"
#include "pictures.h"
#include "support/fixtures.h"

#include <QIcon>
#include <QImage>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace lunavel {
namespace {

using namespace lunavel::test;

QColor CentreColour(const QIcon& icon) {
    return icon.pixmap(16, 16).toImage().pixelColor(8, 8);
}

void WritePng(const std::filesystem::path& path, const QColor& colour) {
    std::filesystem::create_directories(path.parent_path());
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(path.string())));
}

TEST(ItemList, RowsGiveBackTheRecordsTheyWereMadeFrom) {
    const std::vector<ItemRecord> records{
        {"Éditeur de texte", "/usr/share/applications/org.example.Editor.desktop", true},
        {"My Tool", "/opt/My\\ Tools/My\\ Tool.AppImage", false},
        {"", "", false},
    };
    QTreeWidget list;
    QList<ItemRow> rows;
    for (const ItemRecord& record : records) {
        rows.append(RowForLoadedItem(record));
    }

    AppendItemRows(list, rows);

    EXPECT_EQ(ItemRecordsFromRows(list), records);
    EXPECT_EQ(StoredPathOfRow(*list.topLevelItem(1)),
              QStringLiteral("/opt/My\\ Tools/My\\ Tool.AppImage"));
    EXPECT_TRUE(list.topLevelItem(0)->flags().testFlag(Qt::ItemIsUserCheckable));
    EXPECT_FALSE(list.topLevelItem(0)->flags().testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(list.topLevelItem(0)->flags().testFlag(Qt::ItemIsDragEnabled));
}

TEST(ItemList, AppendingKeepsTheRowsAlreadyThereAndTheSelection) {
    QTreeWidget list;
    AppendItemRows(list,
                   {{QStringLiteral("A"), kApplicationType, QStringLiteral("/a"), false, {}}});
    list.setCurrentItem(list.topLevelItem(0));

    AppendItemRows(list,
                   {{QStringLiteral("B"), QString(), QStringLiteral("/b"), true, {}},
                    {QStringLiteral("C"), kApplicationType, QStringLiteral("/c"), false, {}}});

    EXPECT_EQ(ItemRecordsFromRows(list),
              (std::vector<ItemRecord>{{"A", "/a", false}, {"B", "/b", true}, {"C", "/c", false}}));
    EXPECT_EQ(list.currentItem(), list.topLevelItem(0));
    EXPECT_EQ(list.topLevelItem(1)->text(kTypeColumn), QString());
}

class FileIconTest : public ::testing::Test {
protected:
    FileIconTest() {
        // A theme of our own, so that the test sees the icons it wrote and no others.
        const auto theme = home_.root() / "icons" / "lunaveltest";
        WriteFile(theme / "index.theme", "[Icon Theme]\nName=lunaveltest\nDirectories=16x16/apps\n"
                                         "\n[16x16/apps]\nSize=16\nType=Fixed\n");
        WritePng(theme / "16x16/apps/lunavel-test-green.png", Qt::green);
        savedPaths_ = QIcon::themeSearchPaths();
        savedTheme_ = QIcon::themeName();
        QIcon::setThemeSearchPaths({QString::fromStdString((home_.root() / "icons").string())});
        QIcon::setThemeName(QStringLiteral("lunaveltest"));
    }
    ~FileIconTest() override {
        QIcon::setThemeSearchPaths(savedPaths_);
        QIcon::setThemeName(savedTheme_);
    }

    std::filesystem::path apps() const { return home_.root() / "apps"; }

    TempHome home_;
    QStringList savedPaths_;
    QString savedTheme_;
};

TEST_F(FileIconTest, DesktopEntryShowsItsThemeIcon) {
    WriteDesktopEntry(apps() / "green.desktop", "true", "Icon=lunavel-test-green\n");
    WriteDesktopEntry(apps() / "legacy.desktop", "true", "Icon=lunavel-test-green.png\n");

    EXPECT_EQ(CentreColour(FileIcon(apps() / "green.desktop")), QColor(Qt::green));
    EXPECT_EQ(CentreColour(FileIcon(apps() / "legacy.desktop")), QColor(Qt::green));
}

TEST_F(FileIconTest, RowsOfTheSameIconShareOneLookUp) {
    const std::string iconFile = (home_.root() / "pictures" / "shared.png").string();
    WritePng(iconFile, Qt::blue);
    for (const char* name : {"one", "two"}) {
        WriteDesktopEntry(apps() / (std::string(name) + ".desktop"), "true",
                          "Icon=" + iconFile + "\n");
        WriteDesktopEntry(apps() / (std::string(name) + "-themed.desktop"), "true",
                          "Icon=lunavel-test-green\n");
    }

    EXPECT_EQ(FileIcon(apps() / "one.desktop").cacheKey(),
              FileIcon(apps() / "two.desktop").cacheKey());
    EXPECT_EQ(FileIcon(apps() / "one-themed.desktop").cacheKey(),
              FileIcon(apps() / "two-themed.desktop").cacheKey());
    EXPECT_NE(FileIcon(apps() / "one.desktop").cacheKey(),
              FileIcon(apps() / "one-themed.desktop").cacheKey());
}

TEST_F(FileIconTest, AbsoluteIconPathIsLoadedFromItsFile) {
    WritePng(home_.root() / "pictures" / "blue.png", Qt::blue);
    WriteDesktopEntry(apps() / "blue.desktop", "true",
                      "Icon=" + (home_.root() / "pictures" / "blue.png").string() + "\n");

    EXPECT_EQ(CentreColour(FileIcon(apps() / "blue.desktop")), QColor(Qt::blue));
}

TEST_F(FileIconTest, EveryExistingItemGetsAPicture) {
    WriteScript(apps() / "tool.AppImage", "exit 0");
    WriteDesktopEntry(apps() / "no-icon.desktop", "true");
    WriteDesktopEntry(apps() / "unknown-icon.desktop", "true", "Icon=lunavel-test-nothing\n");
    WriteDesktopEntry(apps() / "missing-file.desktop", "true",
                      "Icon=" + (home_.root() / "nothing.png").string() + "\n");

    for (const char* item :
         {"tool.AppImage", "no-icon.desktop", "unknown-icon.desktop", "missing-file.desktop", ""}) {
        SCOPED_TRACE(item);
        const QIcon icon = FileIcon(apps() / item);
        EXPECT_FALSE(icon.pixmap(16, 16).isNull());
        EXPECT_NE(icon.cacheKey(), NamedPicture(QStringLiteral("cross")).cacheKey());
    }
}

TEST_F(FileIconTest, NothingAtThePathGivesNoIcon) {
    for (const char* item : {"gone.desktop", "gone.AppImage", "gone/inner.desktop"}) {
        SCOPED_TRACE(item);
        EXPECT_TRUE(FileIcon(apps() / item).isNull());
    }
}

} // namespace
} // namespace lunavel
