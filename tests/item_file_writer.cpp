// SPDX-License-Identifier: GPL-3.0-or-later
// Saves two lists in turn, forever, until it is killed: the writer of the crash test.
#include "support/writer_lists.h"

#include <iostream>

int main() {
    const std::vector<lunavel::ItemRecord> lists[2] = {lunavel::test::WriterList(0),
                                                       lunavel::test::WriterList(1)};
    for (unsigned round = 0;; ++round) {
        if (const auto written = lunavel::WriteItemFile(lists[round % 2]); !written) {
            std::cerr << written.error().detail << '\n';
            return 1;
        }
    }
}
