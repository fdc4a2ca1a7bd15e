// SPDX-License-Identifier: GPL-3.0-or-later
// The icon theme rules of the backend: theme indexes, directory matching, and the look-up order;
// and the look-up on real folders through the cache that gtk-update-icon-cache writes.
#include "icon_theme.h"
#include "support/fixtures.h"
#include "system_services.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sys/stat.h>

namespace lunavel {
namespace {

using Type = IconDirectory::Type;
using namespace lunavel::test;

// The sample mixes CRLF and LF line ends, blank list entries, a repeated key and entries that must
// be refused, so one parse covers both the tolerant and the strict side of the reader. Of the
// names in Directories, three survive; the one from ScaledDirectories joins them at the end.
TEST(IconThemeIndex, ReadsInheritsAndEachDirectoryWithItsSizes) {
    const auto index = ParseIconThemeIndex("# comment\r\n"
                                           "[Icon Theme]\r\n"
                                           "Name=Test\n"
                                           "Inherits = base , ,other\n"
                                           "Directories=16x16/apps,scalable/apps,,no-group,"
                                           "no-size,../outside,/absolute,threshold\n"
                                           "ScaledDirectories=16x16@2/apps\n"
                                           "[16x16/apps]\n"
                                           "Size=8\n"
                                           "Size=16\n"
                                           "Type=Fixed\n"
                                           "[scalable/apps]\n"
                                           "Size=48\nType=Scalable\nMinSize=8\nMaxSize=512\n"
                                           "[no-size]\nType=Fixed\n"
                                           "[../outside]\nSize=16\n"
                                           "[/absolute]\nSize=16\n"
                                           "[threshold]\nSize=22\nType=Odd\nThreshold=x\n"
                                           "[16x16@2/apps]\nSize=16\nScale=2\nType=Fixed\n");

    // The blank between the two commas is dropped and the spaces around the key and the names are
    // trimmed, so "base , ,other" gives two parents.
    EXPECT_EQ(index.inherits, (std::vector<std::string>{"base", "other"}));
    // The later Size=16 wins over Size=8. MinSize and MaxSize fall back to Size, so threshold gets
    // 22 and 22; the unknown Type=Odd reads as Threshold, and Threshold=x leaves the default of 2.
    // The names no-group and no-size have no usable size, while ../outside and /absolute are
    // refused despite a good Size, because they lead out of the theme folder.
    EXPECT_EQ(index.directories, (std::vector<IconDirectory>{
                                     {"16x16/apps", Type::Fixed, 16, 1, 16, 16, 2},
                                     {"scalable/apps", Type::Scalable, 48, 1, 8, 512, 2},
                                     {"threshold", Type::Threshold, 22, 1, 22, 22, 2},
                                     {"16x16@2/apps", Type::Fixed, 16, 2, 16, 16, 2},
                                 }));
    // Directories counts only inside the [Icon Theme] group; the same key in another group gives
    // nothing, although [a] itself is complete.
    EXPECT_TRUE(ParseIconThemeIndex("[Other]\nDirectories=a\n[a]\nSize=16\n").directories.empty());
}

// A match and a distance are separate answers: a match needs the right scale as well as the right
// size, while the distance compares sizes multiplied by their scale.
TEST(IconThemeIndex, DirectoriesMatchAndNearSizesByTheirType) {
    const struct {
        IconDirectory directory;
        // Whether the directory serves 16 at scale 1. The threshold type accepts Size plus or
        // minus its threshold, edges included: 18 - 2 = 16 matches, and so does 22 - 6 = 16.
        bool matches16;
        // The distance runs from 16 to the nearest edge of the directory's range, and is 0 inside
        // it. For fixed-16@2 it is 16 * 2 - 16 = 16; for scalable-4-12 it is 16 - 12 = 4; for
        // threshold-22 it is (22 - 2) - 16 = 4, not the 6 that Size alone would give. The entry
        // fixed-8@2 has distance 0, since 8 * 2 = 16, and still does not match because its scale
        // is 2.
        int distance16;
    } cases[] = {
        {{"fixed-16", Type::Fixed, 16, 1, 16, 16, 2}, true, 0},
        {{"fixed-22", Type::Fixed, 22, 1, 22, 22, 2}, false, 6},
        {{"fixed-8", Type::Fixed, 8, 1, 8, 8, 2}, false, 8},
        {{"fixed-16@2", Type::Fixed, 16, 2, 16, 16, 2}, false, 16},
        {{"fixed-8@2", Type::Fixed, 8, 2, 8, 8, 2}, false, 0},
        {{"scalable-8-512", Type::Scalable, 48, 1, 8, 512, 2}, true, 0},
        {{"scalable-32-512", Type::Scalable, 48, 1, 32, 512, 2}, false, 16},
        {{"scalable-4-12", Type::Scalable, 8, 1, 4, 12, 2}, false, 4},
        {{"threshold-18", Type::Threshold, 18, 1, 18, 18, 2}, true, 0},
        {{"threshold-22", Type::Threshold, 22, 1, 22, 22, 2}, false, 4},
        {{"threshold-22-by-6", Type::Threshold, 22, 1, 22, 22, 6}, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.directory.path);
        EXPECT_EQ(DirectoryMatchesSize(c.directory, 16), c.matches16);
        EXPECT_EQ(DirectorySizeDistance(c.directory, 16), c.distance16);
    }
}

// The sort has two keys, matches first and then distance, and equal entries keep the order of the
// index. The directories are listed out of size order so that an unsorted result cannot pass.
TEST(IconThemeIndex, DirectoriesThatMatchComeFirstThenTheClosest) {
    const auto index = ParseIconThemeIndex("[Icon Theme]\n"
                                           "Directories=48,22,16@2,scalable,32,16,24\n"
                                           "[48]\nSize=48\nType=Fixed\n"
                                           "[22]\nSize=22\nType=Fixed\n"
                                           "[16@2]\nSize=16\nScale=2\nType=Fixed\n"
                                           "[scalable]\nSize=64\nType=Scalable\nMinSize=8\n"
                                           "[32]\nSize=32\nType=Fixed\n"
                                           "[16]\nSize=16\nType=Fixed\n"
                                           "[24]\nSize=24\nType=Fixed\n");
    std::vector<std::string> order;
    for (const IconDirectory* directory : DirectoriesBySize(index, 16)) {
        order.push_back(directory->path);
    }
    // Both scalable (8 to 64, its MaxSize taken from Size) and 16 match, and scalable leads
    // because the index lists it first. Then come 22 at distance 6 and 24 at 8. Next are 16@2 and
    // 32, both at 16 and again in index order, and last 48 at 32.
    EXPECT_EQ(order, (std::vector<std::string>{"scalable", "16", "22", "24", "16@2", "32", "48"}));
}

// An Icon value in a desktop file may carry an extension, which is cut off so that any format can
// be found. Just .png, .svg and .xpm in lower case are cut: org.example.Editor keeps its last
// part, and firefox.PNG stays whole.
TEST(IconThemeIndex, IconValuesNameFilesWithoutTheirExtension) {
    const struct {
        const char* value;
        // No value means that the text cannot name an icon file: it is empty, becomes empty once
        // the extension is gone, as ".png" does, is "..", or holds a slash that would lead into
        // another folder.
        std::optional<std::string> stem;
    } cases[] = {
        {"firefox", "firefox"},
        {"firefox.png", "firefox"},
        {"firefox.svg", "firefox"},
        {"firefox.xpm", "firefox"},
        {"org.example.Editor", "org.example.Editor"},
        {"firefox.PNG", "firefox.PNG"},
        {"", std::nullopt},
        {".png", std::nullopt},
        {"..", std::nullopt},
        {"../firefox", std::nullopt},
        {"apps/firefox.png", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(IconFileStem(c.value), c.stem);
    }
}

// Themes and files held in memory: the look-up's rules without a file system.
class MemoryIconStore : public IconStore {
public:
    // Each theme gets a folder under every base, in the order of the bases, whether or not a file
    // lies there. That order is what decides between two base folders that hold the same icon, so
    // it must not change here.
    MemoryIconStore(const std::map<std::string, std::string>& indexes,
                    const std::vector<std::filesystem::path>& bases,
                    std::set<std::filesystem::path> files)
        : files_(std::move(files)) {
        for (const auto& [name, text] : indexes) {
            IconTheme& theme = themes_[name];
            theme.index = ParseIconThemeIndex(text);
            for (const auto& base : bases) {
                theme.folders.push_back(base / name);
            }
        }
    }

    // The pointer leads into themes_, which does not change after the constructor, so it stays
    // good as long as the store lives. Null stands for a theme that is not installed.
    const IconTheme* Theme(const std::string& name) override {
        const auto found = themes_.find(name);
        return found == themes_.end() ? nullptr : &found->second;
    }
    bool HasFile(const std::filesystem::path& folder, const std::string& directory,
                 const std::string& fileName) override {
        // An empty directory asks for a file straight in the folder, as an unthemed icon needs:
        // "/icons", "" and "a.png" look for "/icons/a.png". The path must equal one in files_ as
        // written, since nothing here resolves links or dots.
        return files_.contains((directory.empty() ? folder : folder / directory) / fileName);
    }

private:
    std::map<std::string, IconTheme> themes_;
    std::set<std::filesystem::path> files_;
};

// The themes hold the awkward shapes on purpose. The theme grandparent inherits current again,
// which closes a circle; no theme names hicolor as a parent; and current lists 32x32 before 16x16,
// so a look-up that took the first listed directory would fail the size cases.
const std::map<std::string, std::string> kThemeIndexes = {
    {"current", "[Icon Theme]\nInherits=parent-a,parent-b\n"
                "Directories=32x32/apps,22x22/apps,16x16/apps,scalable/apps\n"
                "[16x16/apps]\nSize=16\nType=Fixed\n[22x22/apps]\nSize=22\nType=Fixed\n"
                "[32x32/apps]\nSize=32\nType=Fixed\n"
                "[scalable/apps]\nSize=48\nType=Scalable\nMinSize=8\nMaxSize=512\n"},
    {"parent-a", "[Icon Theme]\nInherits=grandparent\nDirectories=16x16/apps\n"
                 "[16x16/apps]\nSize=16\nType=Fixed\n"},
    {"parent-b", "[Icon Theme]\nDirectories=16x16/apps\n[16x16/apps]\nSize=16\nType=Fixed\n"},
    {"grandparent", "[Icon Theme]\nInherits=current\nDirectories=16x16/apps\n"
                    "[16x16/apps]\nSize=16\nType=Fixed\n"},
    {"hicolor", "[Icon Theme]\nDirectories=16x16/apps,48x48/apps\n"
                "[16x16/apps]\nSize=16\nType=Fixed\n[48x48/apps]\nSize=48\nType=Fixed\n"},
};

// Each parent is followed to its end before the next one, so grandparent comes before parent-b.
// The circle back to current is cut because a theme enters the chain once, and hicolor closes the
// chain without being repeated when it is the theme itself.
TEST(IconLookup, ThemesComeInheritedDepthFirstThenHicolor) {
    MemoryIconStore store(kThemeIndexes, {"/icons"}, {});
    const struct {
        std::string theme;
        std::vector<std::string> chain;
    } cases[] = {
        {"current", {"current", "parent-a", "grandparent", "parent-b", "hicolor"}},
        {"parent-b", {"parent-b", "hicolor"}},
        {"hicolor", {"hicolor"}},
        {"not-installed", {"not-installed", "hicolor"}},
        {"", {"hicolor"}},
        {"../current", {"hicolor"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.theme);
        EXPECT_EQ(ThemeChain(c.theme, store), c.chain);
    }
}

// A relative path and ":/icons", which is a Qt resource path, are not absolute and drop out. A
// repeated folder keeps its first place.
TEST(IconLookup, BaseFoldersAreTheAbsoluteSearchPathsThenPixmaps) {
    EXPECT_EQ(IconBaseFolders(
                  {"/home/u/.icons", ":/icons", "relative", "/usr/share/icons", "/home/u/.icons"}),
              (std::vector<std::filesystem::path>{"/home/u/.icons", "/usr/share/icons",
                                                  "/usr/share/pixmaps"}));
    // When the pixmaps folder is among the search paths already, it keeps the place it was given
    // and is not added a second time at the end.
    EXPECT_EQ(IconBaseFolders({"/usr/share/pixmaps", "/usr/share/icons"}),
              (std::vector<std::filesystem::path>{"/usr/share/pixmaps", "/usr/share/icons"}));
}

TEST(IconLookup, FindsTheFileByTheThemeSizeAndFallbackRules) {
    // The list becomes /home/.icons, /icons and then /usr/share/pixmaps, so the cases can set one
    // base folder against another and against the last resort.
    const std::vector<std::filesystem::path> bases = IconBaseFolders({"/home/.icons", "/icons"});
    const struct {
        const char* rule;
        std::string theme;
        std::string icon;
        std::set<std::filesystem::path> files;
        // An empty value is the expected answer when no file may be found.
        std::optional<std::filesystem::path> found;
    } cases[] = {
        {"the exact size",
         "current",
         "a",
         {"/icons/current/32x32/apps/a.png", "/icons/current/16x16/apps/a.png"},
         "/icons/current/16x16/apps/a.png"},
        {"a scalable directory that covers the size",
         "current",
         "a",
         {"/icons/current/scalable/apps/a.svg", "/icons/current/22x22/apps/a.png"},
         "/icons/current/scalable/apps/a.svg"},
        {"the closest size",
         "current",
         "a",
         {"/icons/current/32x32/apps/a.png", "/icons/current/22x22/apps/a.png"},
         "/icons/current/22x22/apps/a.png"},
        {"the best directory in any base folder before a worse one in the first",
         "current",
         "a",
         {"/home/.icons/current/32x32/apps/a.png", "/icons/current/16x16/apps/a.png"},
         "/icons/current/16x16/apps/a.png"},
        {"the first base folder for the same directory",
         "current",
         "a",
         {"/home/.icons/current/16x16/apps/a.png", "/icons/current/16x16/apps/a.png"},
         "/home/.icons/current/16x16/apps/a.png"},
        {"png, then svg, then xpm",
         "current",
         "a",
         {"/icons/current/16x16/apps/a.xpm", "/icons/current/16x16/apps/a.svg",
          "/icons/current/16x16/apps/a.png"},
         "/icons/current/16x16/apps/a.png"},
        {"the theme's own icon of any size before an inherited one",
         "current",
         "a",
         {"/icons/current/32x32/apps/a.png", "/icons/parent-a/16x16/apps/a.png"},
         "/icons/current/32x32/apps/a.png"},
        {"the first inherited theme",
         "current",
         "a",
         {"/icons/parent-b/16x16/apps/a.png", "/icons/parent-a/16x16/apps/a.png"},
         "/icons/parent-a/16x16/apps/a.png"},
        {"an inherited theme's parents before the next inherited theme",
         "current",
         "a",
         {"/icons/parent-b/16x16/apps/a.png", "/icons/grandparent/16x16/apps/a.png"},
         "/icons/grandparent/16x16/apps/a.png"},
        {"hicolor, which no theme inherits",
         "current",
         "a",
         {"/icons/hicolor/48x48/apps/a.png"},
         "/icons/hicolor/48x48/apps/a.png"},
        {"hicolor without a theme",
         "",
         "a",
         {"/icons/current/16x16/apps/a.png", "/icons/hicolor/16x16/apps/a.png"},
         "/icons/hicolor/16x16/apps/a.png"},
        {"an unthemed icon after every theme",
         "current",
         "a",
         {"/usr/share/pixmaps/a.xpm", "/icons/a.png"},
         "/icons/a.png"},
        {"the pixmaps folder last",
         "current",
         "a",
         {"/usr/share/pixmaps/a.xpm"},
         "/usr/share/pixmaps/a.xpm"},
        {"themes before unthemed icons",
         "current",
         "a",
         {"/usr/share/pixmaps/a.png", "/icons/hicolor/48x48/apps/a.png"},
         "/icons/hicolor/48x48/apps/a.png"},
        {"an older entry's file name",
         "current",
         "a.png",
         {"/icons/current/16x16/apps/a.svg"},
         "/icons/current/16x16/apps/a.svg"},
        {"nothing of that name", "current", "b", {"/icons/current/16x16/apps/a.png"}, {}},
        {"no path as a name", "current", "16x16/apps/a", {"/icons/current/16x16/apps/a.png"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        MemoryIconStore store(kThemeIndexes, bases, c.files);
        // At size 16 the directories of current are tried in the order 16x16, scalable, 22x22,
        // 32x32, and each one in every base folder before the next. So
        // /icons/current/16x16/apps/a.png beats /home/.icons/current/32x32/apps/a.png, although
        // /home/.icons is the earlier base.
        EXPECT_EQ(FindIconFile(c.icon, 16, c.theme, bases, store), c.found);
    }
}

// A theme on disk, indexed by gtk-update-icon-cache as a distribution's package installs it.
class CachedTheme : public ::testing::Test {
protected:
    std::filesystem::path Icons() const { return home_.root() / "icons"; }
    std::filesystem::path Theme() const { return Icons() / "cached"; }
    std::filesystem::path Cache() const { return Theme() / "icon-theme.cache"; }

    // The order matters: the pictures and the FIFO must be in place before the cache is made,
    // because the tests compare what the cache says with what the folders hold.
    void SetUp() override {
        WriteFile(Theme() / "index.theme",
                  "[Icon Theme]\nDirectories=16x16/apps,48x48/apps,scalable/apps\n"
                  "[16x16/apps]\nSize=16\nType=Fixed\n[48x48/apps]\nSize=48\nType=Fixed\n"
                  "[scalable/apps]\nSize=48\nType=Scalable\nMinSize=8\nMaxSize=512\n");
        for (const char* file : {"16x16/apps/png.png", "16x16/apps/xpm.xpm", "48x48/apps/far.png",
                                 "scalable/apps/svg.svg", "48x48/apps/fifo.png"}) {
            WriteFile(Theme() / file, "picture");
        }
        // The FIFO takes the name of an icon in the directory that fits size 16 best, while a
        // regular file of the same name waits in 48x48. It comes after the loop, which has created
        // 16x16/apps by then.
        ASSERT_EQ(::mkfifo((Theme() / "16x16/apps/fifo.png").c_str(), 0600), 0);
        UpdateCache();
    }

    // The option --force rebuilds a cache that looks current, and --index-only leaves the picture
    // data out, so the dummy pictures need not be real ones.
    void UpdateCache() {
        const ProgramOutput run = RunProgram({"/usr/bin/gtk-update-icon-cache", "--force",
                                              "--index-only", "--quiet", Theme().string()});
        ASSERT_EQ(run.status, 0) << run.err;
        // Without this check a missing cache would go unnoticed, since the look-up then reads the
        // folders and can still find the icons.
        ASSERT_TRUE(std::filesystem::is_regular_file(Cache()));
    }

    // A look-up of its own, which reads the cache afresh.
    std::optional<std::filesystem::path> Find(const std::string& name) {
        IconFinder finder({"cached", {Icons()}});
        return finder.Find(name, 16);
    }

    // GoogleTest builds a new fixture for each test, so every test gets its own theme and cache
    // and may damage them freely.
    TempHome home_;
};

TEST_F(CachedTheme, FindsEachFormatAndSizeAsTheFoldersHoldThem) {
    EXPECT_EQ(Find("png"), Theme() / "16x16/apps/png.png");
    EXPECT_EQ(Find("xpm"), Theme() / "16x16/apps/xpm.xpm");
    EXPECT_EQ(Find("svg"), Theme() / "scalable/apps/svg.svg");
    EXPECT_EQ(Find("far"), Theme() / "48x48/apps/far.png");
    // The FIFO in 16x16 fits the size exactly and is passed over, so the answer is the regular
    // file in 48x48, at distance 32.
    EXPECT_EQ(Find("fifo"), Theme() / "48x48/apps/fifo.png") << "a FIFO is never an icon";
    EXPECT_EQ(Find("none"), std::nullopt);
}

TEST_F(CachedTheme, TheCacheAnswersUntilTheThemeFolderIsNewer) {
    // Adding a file to 16x16/apps changes the time of that folder, not of the theme folder above
    // it, so the cache still counts as current and its answer stands.
    WriteFile(Theme() / "16x16/apps/added.png", "picture");
    EXPECT_EQ(Find("added"), std::nullopt) << "the current cache, not the folder, was read";

    const auto cacheTime = std::filesystem::last_write_time(Cache());
    // The time is set outright, ten seconds past the cache's, so the outcome does not hang on how
    // fast the test runs or how finely the file system keeps time.
    std::filesystem::last_write_time(Theme(), cacheTime + std::chrono::seconds(10));
    EXPECT_EQ(Find("added"), Theme() / "16x16/apps/added.png");
}

TEST_F(CachedTheme, ADamagedCacheLeavesTheLookUpToTheFolders) {
    const std::string cache = ReadFile(Cache());
    // One damaged cache starts well and breaks off halfway; the other has the right length but
    // 0xFF in every byte, so offsets and counts read from it are far out of range. In both cases
    // the icons must still be found in the folders.
    for (const std::string& damaged :
         {cache.substr(0, cache.size() / 2), std::string(cache.size(), '\xff')}) {
        WriteFile(Cache(), damaged);
        EXPECT_EQ(Find("png"), Theme() / "16x16/apps/png.png");
        EXPECT_EQ(Find("far"), Theme() / "48x48/apps/far.png");
    }
}

TEST_F(CachedTheme, EveryTruncationIsReadWithinItsBounds) {
    const std::string cache = ReadFile(Cache());
    ASSERT_TRUE(IconThemeCache::Parse(cache));
    // The full cache is checked first, with one hit and two near misses: the right name with
    // another extension, and the right file in another directory. This shows that Has really reads
    // entries before the shortened caches are tried.
    EXPECT_TRUE(IconThemeCache::Parse(cache)->Has("16x16/apps", "png.png"));
    EXPECT_FALSE(IconThemeCache::Parse(cache)->Has("16x16/apps", "png.svg"));
    EXPECT_FALSE(IconThemeCache::Parse(cache)->Has("48x48/apps", "png.png"));
    // Every length from 0 up to one byte short of the whole is tried. A prefix may be refused or
    // accepted; when accepted, its answers are ignored, because the point is that following
    // offsets beyond the cut must not read out of bounds.
    for (std::size_t size = 0; size < cache.size(); ++size) {
        if (const auto truncated = IconThemeCache::Parse(cache.substr(0, size))) {
            (void)truncated->Has("16x16/apps", "png.png");
            (void)truncated->Has("scalable/apps", "svg.svg");
        }
    }
}

} // namespace
} // namespace lunavel
