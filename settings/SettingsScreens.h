#pragma once
// Makes the settings screens known to the start-up, which opens the main menu by name in
// settings mode.
void registerSettingsScreens();
