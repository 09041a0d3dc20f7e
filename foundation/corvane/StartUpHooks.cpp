/*
 * Defines the start-up and shut-down hooks as empty functions.
 */
#include "foundation/corvane/StartUpHooks.h"

void MainEarlyStartUpHook() {}

void MainStartUpHook() {}

void MainShutDownHook() {}
