// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <pugixml.hpp>

namespace lunavel {

// Calls `visit` with every node below `root`, at any depth, in document order. A loop, not
// recursion: a hostile file may nest elements hundreds of thousands deep.
template <typename Visit> void ForEachNode(const pugi::xml_node& root, Visit visit) {
    auto node = root.first_child();
    while (node) {
        visit(node);
        if (const auto child = node.first_child()) {
            node = child;
            continue;
        }
        while (node != root && !node.next_sibling()) {
            node = node.parent();
        }
        node = node == root ? pugi::xml_node() : node.next_sibling();
    }
}

} // namespace lunavel
