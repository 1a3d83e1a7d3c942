// Makes the windows of this program the ones the container operations and
// the options open: the open-or-save question, the unsent files and the
// own-ID dialog.
#pragma once

void InstallOrvCryptDialogs();
