#pragma once
// Makes the lock screens known to the start-up, which picks one of them by name in lock mode.
void registerLockScreens();
