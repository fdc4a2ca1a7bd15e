// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_icon.h"
#include "mainwindow/item_list.h"
#include "pictures.h"
#include "support/fixtures.h"

#include <QBuffer>
#include <QIcon>
#include <QImage>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace lunavel {
namespace {

using namespace lunavel::test;

// Reads one pixel near the middle of the icon drawn at 16 by 16. The test pictures are filled with
// a single colour, so that pixel is enough to tell which picture was served. A null icon draws to
// an empty image, whose pixelColor is an invalid QColor, equal to none of the colours the tests
// expect.
QColor CentreColour(const QIcon& icon) {
    return icon.pixmap(16, 16).toImage().pixelColor(8, 8);
}

// The parent folders are made first because QImage::save does not make them. The image format
// follows from the suffix of the path, so the path must end in .png. A failed ASSERT_TRUE leaves
// this helper only: the calling test is marked as failed but carries on.
void WritePng(const std::filesystem::path& path, const QColor& colour) {
    std::filesystem::create_directories(path.parent_path());
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(path.string())));
}

// Opening a FIFO for reading waits until something opens it for writing, and no test does. Code
// that wrongly opens one therefore hangs instead of failing an expectation. mkfifo also fails when
// the name is already taken, so each path can be used once per test.
void MakeFifo(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
}

// A 16-pixel SVG of one image, with what `prologue` declares before the root.
std::string SvgOfImage(const std::string& imageAttributes, const std::string& prologue = {}) {
    // The XML declaration has to come first in the document, so the prologue goes right after it,
    // where a DOCTYPE or a processing instruction is allowed. The attributes are pasted in as they
    // stand: the caller supplies their quotes and any escaping.
    return "<?xml version=\"1.0\"?>\n" + prologue +
           "<svg xmlns=\"http://www.w3.org/2000/svg\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"16\" height=\"16\">"
           "<image width=\"16\" height=\"16\" " +
           imageAttributes + "/></svg>\n";
}

// The working folder, changed until the object dies.
class WorkingFolder {
public:
    // The old folder is read in the initialiser, before the body changes it. If the change throws,
    // the folder is still the old one and no destructor is needed to put it back.
    explicit WorkingFolder(const std::filesystem::path& folder)
        : saved_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    // The overload with an error code is used because an exception leaving a destructor would end
    // the whole test program.
    ~WorkingFolder() {
        std::error_code ignored;
        std::filesystem::current_path(saved_, ignored);
    }
    // A copy would restore the folder a second time, perhaps in the middle of another object's
    // lifetime.
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    std::filesystem::path saved_;
};

// Stops at the first pixel with full alpha. An empty image has no rows to visit and gives false,
// as does a wholly transparent one.
bool HasOpaquePixel(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).alpha() == 255) {
                return true;
            }
        }
    }
    return false;
}

TEST(ItemList, RowsGiveBackTheRecordsTheyWereMadeFrom) {
    // Fields left out at the end of a record take their defaults, so the last two rows are the
    // ones that set the later fields: "Tray" the fourth and sixth, "Later" the fifth, to 30. The
    // others cover a non-ASCII name, a path with backslashes and a record of empty strings.
    const std::vector<ItemRecord> records{
        {"Éditeur de texte", "/usr/share/applications/org.example.Editor.desktop", true},
        {"My Tool", "/opt/My\\ Tools/My\\ Tool.AppImage", false},
        {"", "", false},
        {"Tray", "/usr/bin/tray", false, true, 0, true},
        {"Later", "/usr/bin/later", true, false, 30},
    };
    QTreeWidget list;
    QList<ItemRow> rows;
    for (const ItemRecord& record : records) {
        rows.append(RowForLoadedItem(record));
    }

    AppendItemRows(list, rows);

    // Compares whole records in order, so a field that a row loses or a row that moves both fail
    // here.
    EXPECT_EQ(ItemRecordsFromRows(list), records);
    // The path must come back with its backslashes still in place: each "\\" in this source is one
    // backslash in the string.
    EXPECT_EQ(StoredPathOfRow(*list.topLevelItem(1)),
              QStringLiteral("/opt/My\\ Tools/My\\ Tool.AppImage"));
    EXPECT_TRUE(list.topLevelItem(0)->flags().testFlag(Qt::ItemIsUserCheckable));
    EXPECT_FALSE(list.topLevelItem(0)->flags().testFlag(Qt::ItemIsEditable));
    // Rows are dragged to another place, never dropped into one another.
    EXPECT_TRUE(list.topLevelItem(0)->flags().testFlag(Qt::ItemIsDragEnabled));
    EXPECT_FALSE(list.topLevelItem(0)->flags().testFlag(Qt::ItemIsDropEnabled));
}

TEST(ItemList, AppendingKeepsTheRowsAlreadyThereAndTheSelection) {
    QTreeWidget list;
    AppendItemRows(list, {{{"A", "/a"}, kApplicationType}});
    // Selected before the second append, so that the end of the test can see whether the selection
    // survived it.
    list.setCurrentItem(list.topLevelItem(0));

    AppendItemRows(list, {{{"B", "/b", true}, QString()}, {{"C", "/c"}, kApplicationType}});

    EXPECT_EQ(ItemRecordsFromRows(list),
              (std::vector<ItemRecord>{{"A", "/a", false}, {"B", "/b", true}, {"C", "/c", false}}));
    // Compares item pointers, and the first assertion has already tied row 0 to record "A".
    EXPECT_EQ(list.currentItem(), list.topLevelItem(0));
    EXPECT_EQ(list.topLevelItem(1)->text(kTypeColumn), QString());
}

// The icon theme and its search paths are settings of the whole process, so the constructor saves
// them and the destructor puts them back, even after a test that changed them again. The home_
// member is built before the constructor body and destroyed after the destructor body, so the
// theme files exist for as long as the settings point at them.
class FileIconTest : public ::testing::Test {
protected:
    FileIconTest() {
        // A theme of our own, so that the test sees the icons it wrote and no others; its hicolor
        // holds the generic icons.
        const auto theme = icons() / "lunaveltest";
        // A theme look-up goes through the folders listed in the index, so a picture in a folder
        // that Directories does not name would not be found.
        WriteFile(theme / "index.theme", "[Icon Theme]\nName=lunaveltest\nDirectories=16x16/apps\n"
                                         "\n[16x16/apps]\nSize=16\nType=Fixed\n");
        WritePng(theme / "16x16/apps/lunavel-test-green.png", Qt::green);
        WriteFile(icons() / "hicolor/index.theme",
                  "[Icon Theme]\nName=Hicolor\nDirectories=16x16/apps,16x16/places\n"
                  "[16x16/apps]\nSize=16\nType=Fixed\n[16x16/places]\nSize=16\nType=Fixed\n");
        // The generic and folder pictures have different colours, and neither is the green or blue
        // of the entries' own icons, so a wrong fallback shows up as a wrong colour.
        WritePng(icons() / "hicolor/16x16/apps/application-x-executable.png", kGenericColour);
        WritePng(icons() / "hicolor/16x16/places/folder.png", kFolderColour);
        // Must come before the two setters below, or the test's own values would be saved and
        // later "restored".
        savedPaths_ = QIcon::themeSearchPaths();
        savedTheme_ = QIcon::themeName();
        QIcon::setThemeSearchPaths({QString::fromStdString(icons().string())});
        QIcon::setThemeName(QStringLiteral("lunaveltest"));
    }
    ~FileIconTest() override {
        QIcon::setThemeSearchPaths(savedPaths_);
        QIcon::setThemeName(savedTheme_);
    }

    std::filesystem::path apps() const { return home_.root() / "apps"; }
    std::filesystem::path icons() const { return home_.root() / "icons"; }

    static inline const QColor kGenericColour{Qt::magenta};
    static inline const QColor kFolderColour{Qt::yellow};

    TempHome home_;
    QStringList savedPaths_;
    QString savedTheme_;
};

TEST_F(FileIconTest, DesktopEntryShowsItsThemeIcon) {
    WriteDesktopEntry(apps() / "green.desktop", "true", "Icon=lunavel-test-green\n");
    // The value is a bare file name, not an absolute path. It must find the same theme icon as the
    // name without the suffix.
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

    // Copies of a QIcon share a cache key, while icons built separately get different ones. Equal
    // keys thus show that the second entry was given the icon already made for the first.
    EXPECT_EQ(FileIcon(apps() / "one.desktop").cacheKey(),
              FileIcon(apps() / "two.desktop").cacheKey());
    EXPECT_EQ(FileIcon(apps() / "one-themed.desktop").cacheKey(),
              FileIcon(apps() / "two-themed.desktop").cacheKey());
    // Guards the two checks above: they would also pass if one icon were handed out for
    // everything.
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

    // The empty name stands for the apps folder itself, since joining an empty path only adds a
    // trailing slash. That is why it expects the folder picture.
    const struct {
        const char* item;
        QColor colour;
    } cases[] = {
        {"tool.AppImage", kGenericColour},
        {"no-icon.desktop", kGenericColour},
        {"unknown-icon.desktop", kGenericColour},
        {"missing-file.desktop", kGenericColour},
        {"", kFolderColour},
    };
    for (const auto& [item, colour] : cases) {
        SCOPED_TRACE(item);
        const QIcon icon = FileIcon(apps() / item);
        EXPECT_FALSE(icon.pixmap(16, 16).isNull());
        EXPECT_EQ(CentreColour(icon), colour);
    }
}

TEST_F(FileIconTest, WithoutThemeIconsTheGenericPicturesAreOurOwn) {
    std::filesystem::create_directories(home_.root() / "no-icons");
    // This replaces the search path that held both the test theme and hicolor, so neither can
    // supply a generic icon. The fixture's destructor restores the real paths.
    QIcon::setThemeSearchPaths({QString::fromStdString((home_.root() / "no-icons").string())});
    WriteScript(apps() / "tool.AppImage", "exit 0");
    WriteDesktopEntry(apps() / "unknown-icon.desktop", "true", "Icon=lunavel-test-nothing\n");
    const struct {
        const char* item;
        QString picture;
    } cases[] = {
        {"tool.AppImage", QStringLiteral("application")},
        {"unknown-icon.desktop", QStringLiteral("application")},
        {"", QStringLiteral("folder")},
    };
    for (const auto& [item, picture] : cases) {
        SCOPED_TRACE(item);
        const QImage shown = FileIcon(apps() / item).pixmap(16, 16).toImage();
        // Without this check two blank pictures would compare equal on the next line and the test
        // would prove nothing.
        EXPECT_TRUE(HasOpaquePixel(shown));
        EXPECT_EQ(shown, NamedPicture(picture).pixmap(16, 16).toImage());
    }
}

TEST_F(FileIconTest, HostileIconsGiveTheGenericIconWithoutBlocking) {
    const auto hostile = home_.root() / "hostile";
    const auto fifo = hostile / "fifo";
    MakeFifo(fifo);
    // The working folder becomes this one, so "#fifo" read as a relative file name would land on
    // this FIFO.
    MakeFifo(hostile / "#fifo");
    // Declared after MakeFifo has created the folder. It is destroyed at the end of the test body,
    // before the fixture removes its members.
    const WorkingFolder inHostile(hostile);
    MakeFifo(icons() / "lunaveltest/16x16/apps/lunavel-test-fifo.png");
    MakeFifo(icons() / "lunavel-fifo-index/index.theme");
    std::filesystem::create_directories(hostile / "folder.png");
    std::filesystem::create_symlink(fifo, hostile / "link.png");
    WritePng(hostile / "huge.png", Qt::blue);
    // Growing the file leaves its start intact, so it still begins with a complete blue PNG. If
    // its 67,108,864 bytes were read and decoded, the icon would come out blue, not generic.
    std::filesystem::resize_file(hostile / "huge.png", 64 * 1024 * 1024);
    // Writes the document and returns its path, so each row of the table below creates its own
    // file while the table is being built.
    const auto svg = [&hostile](const std::string& name, const std::string& text) {
        WriteFile(hostile / name, text);
        return (hostile / name).string();
    };
    const std::string href = "xlink:href=\"" + fifo.string() + "\"";
    const struct {
        const char* hostility;
        std::string icon;
        // Rows that name no theme use the fixture's. The row with the FIFO index asks for an icon
        // that exists in the fixture's theme but not in hicolor, so the generic picture is the
        // expected answer there.
        QString theme = QStringLiteral("lunaveltest");
    } cases[] = {
        {"a FIFO", fifo.string()},
        {"a symbolic link to a FIFO", (hostile / "link.png").string()},
        {"an SVG whose image is a FIFO", svg("image.svg", SvgOfImage(href))},
        {"an SVG whose image is a FIFO through an entity",
         svg("entity.svg",
             SvgOfImage("xlink:href=\"&picture;\"",
                        "<!DOCTYPE svg [<!ENTITY picture \"" + fifo.string() + "\">]>\n"))},
        {"an SVG whose image is a FIFO by a default attribute",
         svg("default.svg", SvgOfImage("", "<!DOCTYPE svg [<!ATTLIST image xlink:href CDATA \"" +
                                               fifo.string() + "\">]>\n"))},
        {"an SVG whose image is a file URL",
         svg("url.svg", SvgOfImage("xlink:href=\"file://" + fifo.string() + "\""))},
        {"an SVG whose image is a fragment, which Qt reads as a file in the working folder",
         svg("fragment.svg", SvgOfImage("xlink:href=\"#fifo\""))},
        {"an SVG whose stylesheet is a FIFO",
         svg("style.svg", SvgOfImage("", "<?xml-stylesheet type=\"text/css\" href=\"" +
                                             fifo.string() + "\"?>\n"))},
        {"an SVG that does not parse",
         svg("broken.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\">")},
        {"a theme icon that is a FIFO", "lunavel-test-fifo"},
        {"a theme whose index is a FIFO", "lunavel-test-green",
         QStringLiteral("lunavel-fifo-index")},
        {"a folder", (hostile / "folder.png").string()},
        {"a file too large to be an icon", (hostile / "huge.png").string()},
    };
    int entry = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hostility);
        // Set on each pass, because one row switches to another theme and the rows after it need
        // the usual one back.
        QIcon::setThemeName(c.theme);
        // Each row gets an entry file of its own, hostile-1.desktop and so on, so no answer can
        // come from an earlier row's path.
        const auto item = apps() / ("hostile-" + std::to_string(++entry) + ".desktop");
        WriteDesktopEntry(item, "true", "Icon=" + c.icon + "\n");

        EXPECT_EQ(CentreColour(FileIcon(item)), kGenericColour);
    }
}

TEST_F(FileIconTest, SvgIconsAreDrawnAtOnceAndTwiceTheListSize) {
    QImage blue(4, 4, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    // The format is named because a buffer has no file suffix to take it from.
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && blue.save(&buffer, "PNG"));
    const std::string dot = "data:image/png;base64," + png.toBase64().toStdString();
    WriteFile(home_.root() / "pictures/embedded.svg", SvgOfImage("xlink:href=\"" + dot + "\""));
    WriteFile(
        home_.root() / "pictures/used.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        "viewBox=\"0 0 16 16\"><defs><rect id=\"r\" width=\"16\" height=\"16\" "
        "fill=\"#0000ff\"/></defs><use xlink:href=\"#r\"/></svg>\n");
    const struct {
        const char* file;
        QColor colour;
    } cases[] = {{"embedded.svg", QColor(0, 0, 255)}, {"used.svg", QColor(0, 0, 255)}};
    for (const auto& [file, colour] : cases) {
        SCOPED_TRACE(file);
        const auto item = apps() / (std::string(file) + ".desktop");
        WriteDesktopEntry(item, "true",
                          "Icon=" + (home_.root() / "pictures" / file).string() + "\n");

        const QIcon icon = FileIcon(item);
        EXPECT_EQ(CentreColour(icon), colour);
        // Both sizes must be present in the icon when it is returned: 16 for the list and 32 for
        // twice that.
        EXPECT_EQ(icon.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32)}));
    }
}

TEST(SvgCheck, OnlyDocumentsThatReferToNothingOutsideAreDrawn) {
    // The same reference can be accepted or refused by its element: '#a' passes on use and fails
    // on image. Entities are judged by what they expand to, '#a' or a file path. The attribute
    // counts in upper case or under another prefix, and a space before "data:" is enough to refuse
    // it. The accepted rows use the xlink prefix without declaring it, so a parser that insists on
    // declared namespaces would break them.
    const struct {
        const char* svg;
        bool drawn;
    } cases[] = {
        {"<svg><rect width='4' height='4'/></svg>", true},
        {"<svg><use xlink:href='#a'/><use href='#b'/></svg>", true},
        {"<svg><image xlink:href='data:image/png;base64,AAAA'/></svg>", true},
        {"<svg><rect style='fill:url(#g)'/></svg>", true},
        {"<svg><use xlink:href='other.svg#a'/></svg>", false},
        {"<svg><a href='https://example.org/'/></svg>", false},
        {"<svg><image HREF='/icons/a.png'/></svg>", false},
        {"<svg><image l:href='/icons/a.png'/></svg>", false},
        {"<svg><image xlink:href=' data:image/png;base64,AAAA'/></svg>", false},
        {"<svg><image xlink:href='#a'/></svg>", false},
        {"<!DOCTYPE svg [<!ENTITY e '/icons/a.png'>]><svg><image href='&e;'/></svg>", false},
        {"<!DOCTYPE svg [<!ENTITY e '#a'>]><svg><use href='&e;'/></svg>", true},
        {"<?xml-stylesheet href='a.css'?><svg/>", false},
        {"<svg><rect></svg>", false},
        {"<svg><image href='&undeclared;'/></svg>", false},
        {"", false},
    };
    for (const auto& [svg, drawn] : cases) {
        SCOPED_TRACE(svg);
        EXPECT_EQ(IsSelfContainedSvg(QByteArray(svg)), drawn);
    }
}

TEST_F(FileIconTest, NothingAtThePathGivesNoIcon) {
    // The last name lies in a folder that does not exist either. A missing item gives a null icon,
    // unlike an existing item with an unknown icon, which gets the generic one.
    for (const char* item : {"gone.desktop", "gone.AppImage", "gone/inner.desktop"}) {
        SCOPED_TRACE(item);
        EXPECT_TRUE(FileIcon(apps() / item).isNull());
    }
}

// An entry whose program is not installed starts nothing: it shows as gone, whatever its icon.
TEST_F(FileIconTest, AnEntryWhoseProgramIsMissingGivesNoIcon) {
    // Each row names a theme icon that exists, so a null result can come only from the program
    // check. The rows cover an absolute path, a bare name to be searched for, and a TryExec that
    // is missing although Exec is found.
    const struct {
        const char* file;
        const char* exec;
        const char* extra;
        bool shown;
    } cases[] = {
        {"installed.desktop", "true", "Icon=lunavel-test-green\n", true},
        {"exec-gone.desktop", "/nowhere/program", "Icon=lunavel-test-green\n", false},
        {"exec-not-on-path.desktop", "no-such-program-here", "Icon=lunavel-test-green\n", false},
        {"tryexec-gone.desktop", "true", "TryExec=/nowhere/program\nIcon=lunavel-test-green\n",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        WriteDesktopEntry(apps() / c.file, c.exec, c.extra);
        EXPECT_EQ(FileIcon(apps() / c.file).isNull(), !c.shown);
    }
}

} // namespace
} // namespace lunavel
