// SPDX-License-Identifier: GPL-3.0-or-later
#include "client_pid.h"

#include <climits>
#include <cstdint>

namespace lunavel {

std::optional<pid_t> LocalClientPid(const xcb_res_query_client_ids_reply_t& reply) {
    for (auto id = xcb_res_query_client_ids_ids_iterator(&reply); id.rem > 0;
         xcb_res_client_id_value_next(&id)) {
        // A pid is one 32-bit value; anything else under that mask is not one.
        if (id.data->spec.mask != XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID ||
            xcb_res_client_id_value_value_length(id.data) != 1) {
            continue;
        }
        const std::uint32_t pid = *xcb_res_client_id_value_value(id.data);
        if (pid > 1 && pid <= INT_MAX) {
            return static_cast<pid_t>(pid);
        }
    }
    return std::nullopt;
}

} // namespace lunavel
