// Places where the platform could prepare itself around the application's
// run; the entry calls each once. They have nothing to do here.
#pragma once

void MainEarlyStartUpHook();  // right after the exception-body storage is installed
void MainStartUpHook();       // after the shell library is open
void MainShutDownHook();      // during shut-down
