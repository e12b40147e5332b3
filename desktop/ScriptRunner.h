#pragma once
// Replays a script of input, one command a line, in design points with the origin at the
// bottom left: wait S, down X Y, move X Y, up X Y, tap X Y, drag X1 Y1 X2 Y2 [STEPS],
// key back, pick PATH, shot FILE.png, dump FILE.json, background, foreground, quit. Blank lines and lines starting
// with # are ignored.
#include <string>
#include <vector>

#include "engine/base/Types.h"

class ScriptRunner {
 public:
  struct Command {
    enum Kind { Wait, Down, Move, Up, Tap, Drag, KeyBack, Pick, Shot, Dump, Background, Foreground, Quit } kind;
    std::vector<float> numbers;
    std::string argument;
    int line = 0;
  };

  // Parses the whole script first; false with a message naming the line on the first error.
  bool load(const std::string& text, std::string& error);
  // Only a regular file of at most kMaxScriptBytes, read as a stream; "-" reads standard input
  // under the same cap.
  bool loadFile(const std::string& path, std::string& error);

  static constexpr std::size_t kMaxScriptBytes = 16u << 20;
  // What a line's numbers may be: points well off the 720 x 1200 design area, up to a day of
  // waiting, and drags of up to a minute of frames.
  static constexpr float kMaxCoordinate = 100000;
  static constexpr float kMaxWaitSeconds = 86400;
  static constexpr int kMaxDragSteps = 3600;

  // Called before every frame: runs commands until one needs frames to pass. False when the
  // script has run out or said quit.
  bool beforeFrame();
  // Failures while running (a screenshot that could not be written...).
  const std::string& runtimeError() const { return mRuntimeError; }
  static constexpr int kFrameRate = 60;
  static constexpr int kTouchId = 1;

 private:
  bool parseLine(std::string line, int number, std::string& error);
  bool runInstant(const Command& c);  // false: this command needs frames, set up in mPending
  void touch(int phase, float x, float y);
  // The host's pause and resume (as minimising and restoring the window do).
  void goToBackground(int line);
  void comeToForeground(int line);

  std::vector<Command> mCommands;
  std::size_t mNext = 0;
  // Frames still to pass, and what happens after each of them (a drag's next move).
  int mFramesLeft = 0;
  std::vector<std::pair<int, std::pair<float, float>>> mSteps;  // phase, point; one per frame
  std::size_t mStep = 0;
  std::string mRuntimeError;
  bool mTouchDown = false;  // a script touch has begun and not ended
  eng::Vec2 mTouchAt;
};
