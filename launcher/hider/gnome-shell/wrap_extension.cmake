# SPDX-License-Identifier: GPL-3.0-or-later
# Writes one form's extension.js: the form's template around the window hider, with the paths of
# the programs that it trusts.
# cmake -DCORE=... -DTEMPLATE=... -DOUTPUT=... -DLUNAVEL_TRUSTED_LAUNCHER=... \
#       -DLUNAVEL_TRUSTED_HIDER=... -P wrap_extension.cmake
file(READ "${CORE}" LUNAVEL_WINDOW_HIDER)
string(CONFIGURE "${LUNAVEL_WINDOW_HIDER}" LUNAVEL_WINDOW_HIDER @ONLY)
file(READ "${TEMPLATE}" form)
string(CONFIGURE "${form}" extension @ONLY)
file(WRITE "${OUTPUT}" "${extension}")
