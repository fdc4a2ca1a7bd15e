// SPDX-License-Identifier: GPL-3.0-or-later
// Times ReadItemFile on a large item file against a bare pugixml load of the same file: each
// once in a fresh process, as both programs read the list once at start, and repeatedly in one.
#include "file_io.h"
#include "item_file.h"
#include "process_spawn.h"
#include "system_services.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <pugixml.hpp>
#include <string>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::vector<lunavel::ItemRecord> MakeRecords(long count) {
    std::vector<lunavel::ItemRecord> records;
    records.reserve(static_cast<std::size_t>(count));
    for (long i = 0; i < count; ++i) {
        const auto number = std::to_string(i);
        records.push_back({"Application " + number,
                           R"(/usr/share/applications/My\ Application\ )" + number + ".desktop",
                           i % 3 == 0});
    }
    return records;
}

double Milliseconds(Clock::duration elapsed) {
    return std::chrono::duration<double, std::milli>(elapsed).count();
}

double Median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    const auto middle = samples.size() / 2;
    return samples.size() % 2 == 1 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
}

void Require(bool condition, const char* what) {
    if (!condition) {
        std::cerr << "bench_item_file: " << what << '\n';
        std::exit(1);
    }
}

// Each clock stops when the call returns: what the caller then frees is not the reading's cost.
// A negative count accepts any number of records.
double TimeReadItemFile(long expected) {
    const auto start = Clock::now();
    const auto read = lunavel::ReadItemFile();
    const auto elapsed = Clock::now() - start;
    Require(read.records && (expected < 0 || static_cast<long>(read.records->size()) == expected),
            "ReadItemFile did not read every record");
    return Milliseconds(elapsed);
}

double TimeBareLoad(const std::string& location) {
    pugi::xml_document document;
    const auto start = Clock::now();
    const auto parsed = document.load_file(location.c_str());
    const auto elapsed = Clock::now() - start;
    Require(static_cast<bool>(parsed), "pugixml could not load the file");
    return Milliseconds(elapsed);
}

// Runs this program again to time one call in a fresh process, whose memory is all untouched.
double TimeInFreshProcess(const char* which) {
    int ends[2];
    Require(::pipe2(ends, O_CLOEXEC) == 0, "no pipe");
    const lunavel::UniqueFd output(ends[0]);
    lunavel::UniqueFd input(ends[1]);
    lunavel::SpawnFileActions actions;
    ::posix_spawn_file_actions_adddup2(actions.get(), input.get(), STDOUT_FILENO);
    const std::vector<std::string> words{"/proc/self/exe", "--once", which};
    const auto argv = lunavel::ExecArguments(words);
    pid_t child = -1;
    const int spawned =
        ::posix_spawn(&child, argv[0], actions.get(), nullptr, argv.data(), environ);
    input.reset();
    Require(spawned == 0, "cannot run itself");
    char text[64] = {};
    const auto got = ::read(output.get(), text, sizeof text - 1);
    Require(lunavel::WaitForExit(child) == 0 && got > 0, "a fresh run failed");
    return std::strtod(text, nullptr);
}

int RunOnce(const char* which) {
    const bool bare = std::strcmp(which, "load") == 0;
    const auto location = lunavel::ItemFileLocation()->string();
    std::printf("%f\n", bare ? TimeBareLoad(location) : TimeReadItemFile(-1));
    return 0;
}

struct Medians {
    double itemFile;
    double bare;
};

template <typename ItemFile, typename Bare>
Medians Measure(long repetitions, ItemFile itemFile, Bare bare) {
    std::vector<double> itemFileTimes;
    std::vector<double> bareTimes;
    for (long i = 0; i < repetitions; ++i) {
        // Alternated, so that neither always runs on a warmer cache.
        itemFileTimes.push_back(itemFile());
        bareTimes.push_back(bare());
    }
    return {Median(itemFileTimes), Median(bareTimes)};
}

void Print(const char* prefix, Medians medians) {
    std::cout << prefix << "read_item_file_ms " << medians.itemFile << '\n'
              << prefix << "load_file_ms " << medians.bare << '\n'
              << prefix << "ratio " << medians.itemFile / medians.bare << '\n';
}

} // namespace

// Usage: bench_item_file FOLDER COUNT REPETITIONS. FOLDER becomes XDG_CONFIG_HOME, so the real
// item file is never touched.
int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--once") == 0) {
        return RunOnce(argv[2]);
    }
    if (argc != 4 || argv[1][0] != '/') {
        std::cerr << "usage: bench_item_file ABSOLUTE-FOLDER COUNT REPETITIONS\n";
        return 2;
    }
    ::setenv("XDG_CONFIG_HOME", argv[1], 1);
    ::unsetenv("HOME");
    const long count = std::strtol(argv[2], nullptr, 10);
    const long repetitions = std::strtol(argv[3], nullptr, 10);
    if (const auto written = lunavel::WriteItemFile(MakeRecords(count)); !written) {
        std::cerr << "bench_item_file: " << written.error().detail << '\n';
        return 1;
    }
    const auto location = lunavel::ItemFileLocation()->string();

    Print("", Measure(
                  repetitions, [] { return TimeInFreshProcess("read"); },
                  [] { return TimeInFreshProcess("load"); }));
    Print("warm_", Measure(
                       repetitions, [count] { return TimeReadItemFile(count); },
                       [&location] { return TimeBareLoad(location); }));
    return 0;
}
