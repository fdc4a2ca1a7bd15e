// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <sys/types.h>
#include <xcb/res.h>

namespace lunavel {

// The process id that the X server gives in a QueryClientIds reply; nothing when it gives none
// (a remote client, or a server that cannot tell) or none that names a process.
std::optional<pid_t> LocalClientPid(const xcb_res_query_client_ids_reply_t& reply);

} // namespace lunavel
