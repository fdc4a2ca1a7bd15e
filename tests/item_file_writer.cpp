// SPDX-License-Identifier: GPL-3.0-or-later
// The writer of the crash tests: without arguments, saves two lists in turn, forever, until it is
// killed; with a file and a text, replaces that file by the text once.
#include "file_io.h"
#include "support/writer_lists.h"

#include <iostream>

int main(int argc, char** argv) {
    if (argc == 3) {
        const auto written = lunavel::ReplaceFileAtomically(argv[1], argv[2]);
        if (!written) {
            std::cerr << written.error().detail << '\n';
        }
        return written ? 0 : 1;
    }
    const std::vector<lunavel::ItemRecord> lists[2] = {lunavel::test::WriterList(0),
                                                       lunavel::test::WriterList(1)};
    for (unsigned round = 0;; ++round) {
        if (const auto written = lunavel::WriteItemFile(lists[round % 2]); !written) {
            std::cerr << written.error().detail << '\n';
            return 1;
        }
    }
}
