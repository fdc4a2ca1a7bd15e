# SPDX-License-Identifier: GPL-3.0-or-later
# Warnings for one target; errors too when LUNAVEL_WERROR is on (CI).
function(lunavel_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                             -Wno-sign-conversion)
    if(LUNAVEL_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
