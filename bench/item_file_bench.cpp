// Times ReadItemFile on a large item file against a bare pugixml load of the same file.
#include "item_file.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <pugixml.hpp>
#include <string>
#include <vector>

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
double TimeReadItemFile(long count) {
    const auto start = Clock::now();
    const auto outcome = lunavel::ReadItemFile();
    const auto elapsed = Clock::now() - start;
    Require(outcome.kind == lunavel::ItemFileOutcome::Kind::Read &&
                static_cast<long>(outcome.records.size()) == count,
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

} // namespace

// Usage: bench_item_file FOLDER COUNT REPETITIONS. FOLDER becomes XDG_CONFIG_HOME, so the real
// item file is never touched.
int main(int argc, char** argv) {
    if (argc != 4 || argv[1][0] != '/') {
        std::cerr << "usage: bench_item_file ABSOLUTE-FOLDER COUNT REPETITIONS\n";
        return 2;
    }
    ::setenv("XDG_CONFIG_HOME", argv[1], 1);
    ::unsetenv("HOME");
    const long count = std::strtol(argv[2], nullptr, 10);
    const long repetitions = std::strtol(argv[3], nullptr, 10);
    if (const auto written = lunavel::WriteItemFile(MakeRecords(count)); !written) {
        std::cerr << "bench_item_file: " << written.error() << '\n';
        return 1;
    }
    const auto location = lunavel::ItemFileLocation()->string();

    std::vector<double> itemFileTimes;
    std::vector<double> bareTimes;
    for (long i = 0; i < repetitions; ++i) {
        // Alternated, so that neither always runs on a warmer cache.
        itemFileTimes.push_back(TimeReadItemFile(count));
        bareTimes.push_back(TimeBareLoad(location));
    }
    const double itemFile = Median(itemFileTimes);
    const double bare = Median(bareTimes);
    std::cout << "read_item_file_ms " << itemFile << '\n'
              << "load_file_ms " << bare << '\n'
              << "ratio " << itemFile / bare << '\n';
    return 0;
}
