#pragma once
// What the benchmarks share: the engine started headless or in a real window at an output
// size on a data folder, the lock's theme pictures, and test pictures that stand for a user's
// camera photos.
#include <string>
#include <vector>

// A fresh engine: director, application, store and picture cache dropped, a headless view of
// width x height stretched from the 720 x 1200 design area, the application running, English texts.
void startEngine(const std::string& dataDir, int width = 720, int height = 1200);
// The same in a window of width x height pixels on the X display named (opened at once);
// false, with the reason on standard error, when no window can be shown there.
bool startEngineInWindow(const std::string& dataDir, const std::string& display, int width, int height);
void stopEngine();

// The nine Noel node pictures.
std::vector<std::string> themeItems();

// A 4000 x 3000 JPEG with detail everywhere (so that it compresses like a real photo) at
// dataDir/DesiredSubfolderName/camera<i>.jpg, where the picker would have copied it; made once.
std::string cameraPhoto(const std::string& dataDir, int i);
