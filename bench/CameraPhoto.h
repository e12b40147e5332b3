#pragma once
// Test pictures for the benchmarks that stand for a user's camera photos.
#include <string>

// A 4000 x 3000 JPEG with detail everywhere (so that it compresses like a real photo) at
// dataDir/DesiredSubfolderName/camera<i>.jpg, where the picker would have copied it; made once.
std::string cameraPhoto(const std::string& dataDir, int i);
