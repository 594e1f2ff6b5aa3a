// ztinstg without a display: a run with ZTREPLAY set (menu/replay.h).
#pragma once

#include "menu/engine.h"

namespace ztg {

// The whole run: the colour test answers 1 (there is no display to ask),
// the progress screen reports on standard error, and every other menu is
// answered from the response file.  The exit status.
int replay_run(const char* menu, const char* replay);

// The progress screen as lines on `sink`'s standard error: the percentage
// whenever it changes and the name of each picture as it would be shown,
// at the screen's ticks and thresholds, until the counter file passes 100
// bytes.  The exit status (as the screen's).
int replay_progress(MessageSink& sink);

}  // namespace ztg
