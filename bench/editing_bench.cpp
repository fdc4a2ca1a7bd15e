// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's editing on the offscreen platform, run by bench/editing.sh:
//   bench_editing entries FOLDER N   writes N desktop entries and prints the item file listing them
//   bench_editing start              starts with the item file, paints the list and ends: the start
//                                    of a list of those entries
//   bench_editing drop FOLDER        starts with an empty list, drops every entry of FOLDER on it,
//                                    paints the list and ends
//   bench_editing save FOLDER        the save button with the rows of FOLDER's entries against
//                                    WriteItemFile of the same records, in alternating rounds
//                                    inside this process; prints both and their ratio.
#include "app.h"
#include "item_file.h"
#include "mainwindow/item_list.h"
#include "mainwindow/item_list_box.h"
#include "mainwindow/window1.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace {

using lunavel::App;
using lunavel::ItemRecord;
using lunavel::Window1;

constexpr int kRounds = 21;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Pair {
    const char* name;
    const char* measured;
    const char* baseline;
    double limit;
    std::function<double()> runMeasured;
    std::function<double()> runBaseline;
};

// Runs both sides in alternating order, so that drift falls on both alike.
bool Report(const Pair& pair) {
    std::vector<double> measured;
    std::vector<double> baseline;
    std::vector<double> ratios;
    pair.runMeasured();
    pair.runBaseline();
    for (int round = 0; round < kRounds; ++round) {
        double m = 0;
        double b = 0;
        if (round % 2 == 0) {
            m = pair.runMeasured();
            b = pair.runBaseline();
        } else {
            b = pair.runBaseline();
            m = pair.runMeasured();
        }
        measured.push_back(m);
        baseline.push_back(b);
        ratios.push_back(m / b);
    }
    const double ratio = Median(ratios);
    const bool pass = ratio <= pair.limit;
    std::printf("%-5s %-34s %8.2f ms   %-34s %8.2f ms   %.2fx (target <= %.2fx): %s\n", pair.name,
                pair.measured, Median(measured), pair.baseline, Median(baseline), ratio, pair.limit,
                pass ? "pass" : "FAIL");
    return pass;
}

double Milliseconds(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// Shows the main window and waits for its list to be painted with the icons of its rows in view,
// which come right after the first paint.
void ShowAndPaint() {
    Window1& window = Window1::Instance();
    window.show();
    window.ListBox1().viewport()->repaint();
    QApplication::processEvents();
    window.ListBox1().viewport()->repaint();
}

std::vector<std::filesystem::path> MakeEntries(const std::filesystem::path& folder, int count) {
    static const char* icons[] = {"utilities-terminal", "text-editor", "web-browser",
                                  "accessories-calculator", "system-file-manager"};
    std::filesystem::create_directories(folder);
    std::vector<std::filesystem::path> entries;
    for (int i = 1; i <= count; ++i) {
        const auto path = folder / ("bench " + std::to_string(i) + ".desktop");
        std::ofstream(path) << "[Desktop Entry]\nType=Application\nName=Bench " << i
                            << "\nExec=true\nIcon=" << icons[i % 5] << "\n";
        entries.push_back(path);
    }
    return entries;
}

// The start as lunavel makes it, up to the list painted with its rows.
void Start() {
    App::Instance().Event_Opening();
    ShowAndPaint();
}

int Drop(const std::filesystem::path& folder) {
    QList<QUrl> urls;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        urls.append(QUrl::fromLocalFile(QString::fromStdString(entry.path().string())));
    }
    QMimeData data;
    data.setUrls(urls);
    Start();
    QWidget& target = *Window1::Instance().ListBox1().viewport();
    QDragEnterEvent enter(target.rect().center(), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&target, &enter);
    QDropEvent drop(QPointF(target.rect().center()), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&target, &drop);
    QApplication::processEvents();
    ShowAndPaint();
    if (Window1::Instance().ListBox1().topLevelItemCount() != urls.size()) {
        std::fprintf(stderr, "the drop added %d rows, not %lld\n",
                     Window1::Instance().ListBox1().topLevelItemCount(),
                     static_cast<long long>(urls.size()));
        return 2;
    }
    return 0;
}

double TimeSaveButton(QPushButton& save) {
    QElapsedTimer clock;
    clock.start();
    save.click();
    return Milliseconds(clock);
}

double TimeWriteItemFile(const std::vector<ItemRecord>& records) {
    QElapsedTimer clock;
    clock.start();
    if (!lunavel::WriteItemFile(records)) {
        std::exit(2);
    }
    return Milliseconds(clock);
}

std::vector<ItemRecord> RecordsOf(const std::vector<std::filesystem::path>& entries) {
    std::vector<ItemRecord> records;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        records.push_back({"Bench " + std::to_string(i + 1),
                           lunavel::EscapeStoredPath(entries[i].string()), i % 2 == 0});
    }
    return records;
}

std::vector<std::filesystem::path> EntriesOf(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        entries.push_back(entry.path());
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

int Save(const std::filesystem::path& folder) {
    const auto records = RecordsOf(EntriesOf(folder));
    if (!lunavel::WriteItemFile(records)) {
        return 2;
    }
    Start();
    auto* save = Window1::Instance().findChild<QPushButton*>(QStringLiteral("Btn_SaveItems"));
    save->setEnabled(true);
    const bool pass =
        Report({"save", "save button", "WriteItemFile", 1.5, [&] { return TimeSaveButton(*save); },
                [&] { return TimeWriteItemFile(records); }});
    return pass ? 0 : 1;
}

int PrintItemFile(const std::filesystem::path& folder, int count) {
    const auto records = RecordsOf(MakeEntries(folder, count));
    std::fputs(lunavel::SerializeItemDocument(records).c_str(), stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "entries" && argc == 4) {
        return PrintItemFile(argv[2], std::atoi(argv[3]));
    }
    App app(argc, argv);
    int status = 2;
    if (mode == "start" && argc == 2) {
        Start();
        status = 0;
    } else if (mode == "drop" && argc == 3) {
        status = Drop(argv[2]);
    } else if (mode == "save" && argc == 3) {
        status = Save(argv[2]);
    } else {
        std::fprintf(stderr, "usage: %s entries FOLDER N | start | drop FOLDER | save FOLDER\n",
                     argv[0]);
    }
    delete &Window1::Instance();
    return status;
}
