/*
 * Turns a text script into a list of commands and plays them into the running program between
 * frames. loadFile or load sends each line through parseLine, which checks it and appends to
 * mCommands, so a bad line stops the script before anything has run. beforeFrame, called ahead of
 * each frame, first plays the next step of a wait, tap or drag, then runs commands through
 * runInstant until one needs frames to pass. Touches go through touch, which remembers whether the
 * finger is down for goToBackground.
 */
#include "desktop/ScriptRunner.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "desktop/DesktopHost.h"
#include "desktop/SceneDump.h"
#include "engine/base/Log.h"
#include "engine/base/RegularFile.h"
#include "engine/platform/Application.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Renderer.h"

namespace {
using Phase = eng::EventDispatcher::TouchPhase;
constexpr int kNoTouch = -1;

// Every number of a line within [low, high]; a number out of range would be converted into
// an int or a frame count that does not fit.
bool parseNumbers(std::istringstream& in, std::vector<float>& out, std::size_t min, std::size_t max, float low,
                  float high) {
  // strtof must use up the whole word, so 12x is refused, and isfinite refuses nan, inf and a
  // number too large for a float. The count is checked at the end, once every word has been read
  // as a number.
  std::string word;
  while (in >> word) {
    char* end = nullptr;
    float v = std::strtof(word.c_str(), &end);
    if (end == word.c_str() || *end != '\0' || !std::isfinite(v) || v < low || v > high) return false;
    out.push_back(v);
  }
  return out.size() >= min && out.size() <= max;
}

const std::string kRange = " (" + std::to_string(int(ScriptRunner::kMaxCoordinate)) + " at most either way)";
}  // namespace

bool ScriptRunner::loadFile(const std::string& path, std::string& error) {
  // "-" is standard input (a pipe, say), under the same cap on its size.
  const bool standardInput = path == "-";
  std::string why;
  std::FILE* file = standardInput ? stdin : eng::RegularFile::openStream(path, why);
  if (!file) {
    error = "cannot read script " + why;
    return false;
  }
  const std::string name = standardInput ? "on standard input" : path;
  // Read line by line: the text is never held whole, and a file that grows past the cap while
  // it is read stops there.
  mCommands.clear();
  mNext = 0;
  std::size_t total = 0;
  int number = 0;
  std::string line;
  bool ok = true;
  // c stays an int so that the byte 0xFF is not taken for EOF. A script of exactly kMaxScriptBytes
  // passes; one byte more is refused.
  for (int c; ok && (c = std::fgetc(file)) != EOF;) {
    if (++total > kMaxScriptBytes) {
      error = "script " + name + " is larger than " + std::to_string(kMaxScriptBytes) + " bytes";
      ok = false;
      break;
    }
    if (c != '\n') {
      line.push_back(char(c));
      continue;
    }
    ok = parseLine(line, ++number, error);
    line.clear();
  }
  // fgetc gives EOF for a read error as well as for the end, and only ferror tells them apart;
  // without this a half-read script would run.
  if (ok && std::ferror(file)) {
    error = "cannot read script " + name;
    ok = false;
  }
  if (ok && !line.empty()) ok = parseLine(line, ++number, error);
  if (!standardInput) std::fclose(file);
  if (!ok) mCommands.clear();
  return ok;
}

bool ScriptRunner::load(const std::string& text, std::string& error) {
  mCommands.clear();
  mNext = 0;
  std::size_t start = 0;
  int number = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (!parseLine(text.substr(start, end - start), ++number, error)) {
      mCommands.clear();
      return false;
    }
    start = end + 1;
  }
  return true;
}

bool ScriptRunner::parseLine(std::string line, int number, std::string& error) {
  {
    // pick, shot and dump take the rest of the line as their argument, so a carriage return from a
    // CRLF script would end up in the path.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find('\0') != std::string::npos) {
      error = "script line " + std::to_string(number) + ": a NUL byte in the line";
      return false;
    }
    std::istringstream in(line);
    std::string word;
    if (!(in >> word) || word[0] == '#') return true;
    Command c;
    c.line = number;
    auto fail = [&](const std::string& what) {
      error = "script line " + std::to_string(number) + ": " + what + ": " +
              (line.size() > 80 ? line.substr(0, 80) + "..." : line);
      return false;
    };
    if (word == "wait") {
      c.kind = Command::Wait;
      if (!parseNumbers(in, c.numbers, 1, 1, 0, kMaxWaitSeconds))
        return fail("wait takes seconds (0.." + std::to_string(int(kMaxWaitSeconds)) + ")");
    } else if (word == "down" || word == "move" || word == "up" || word == "tap") {
      c.kind = word == "down"   ? Command::Down
               : word == "move" ? Command::Move
               : word == "up"   ? Command::Up
                                : Command::Tap;
      if (!parseNumbers(in, c.numbers, 2, 2, -kMaxCoordinate, kMaxCoordinate))
        return fail(word + " takes X Y" + kRange);
    } else if (word == "drag") {
      c.kind = Command::Drag;
      if (!parseNumbers(in, c.numbers, 4, 5, -kMaxCoordinate, kMaxCoordinate))
        return fail("drag takes X1 Y1 X2 Y2 [STEPS]" + kRange);
      // STEPS first passes the wider coordinate range with the other numbers, so 5000 gets as far
      // as here and is refused, as is 2.5.
      if (c.numbers.size() == 5 &&
          (c.numbers[4] < 1 || c.numbers[4] > kMaxDragSteps || c.numbers[4] != std::floor(c.numbers[4])))
        return fail("drag STEPS must be a whole number 1.." + std::to_string(kMaxDragSteps));
    } else if (word == "key") {
      std::string which, extra;
      if (!(in >> which) || which != "back" || (in >> extra)) return fail("only 'key back' is known");
      c.kind = Command::KeyBack;
    } else if (word == "pick" || word == "shot" || word == "dump") {
      c.kind = word == "pick" ? Command::Pick : word == "shot" ? Command::Shot : Command::Dump;
      std::getline(in >> std::ws, c.argument);
      // A bare pick is the user choosing nothing usable: the host answers "".
      if (c.argument.empty() && c.kind != Command::Pick) return fail(word + " takes a path");
    } else if (word == "background" || word == "foreground") {
      c.kind = word == "background" ? Command::Background : Command::Foreground;
      std::string extra;
      if (in >> extra) return fail(word + " takes nothing");
    } else if (word == "quit") {
      c.kind = Command::Quit;
      std::string extra;
      if (in >> extra) return fail("quit takes nothing");
    } else {
      return fail("unknown command '" + word + "'");
    }
    mCommands.push_back(std::move(c));
  }
  return true;
}

void ScriptRunner::touch(int phase, float x, float y) {
  // A move counts as down only after a began, and an end or a cancel clears the flag. The point is
  // kept for the cancel that goToBackground may send.
  mTouchDown = phase == int(Phase::BEGAN) || (mTouchDown && phase == int(Phase::MOVED));
  mTouchAt = eng::Vec2(x, y);
  eng::Director::getInstance()->getEventDispatcher()->dispatchTouch(Phase(phase), kTouchId, eng::Vec2(x, y));
}

// Runs one command. True means the next may follow before the same frame; false means mFramesLeft,
// and for a tap or drag mSteps, has been set for beforeFrame to work off.
bool ScriptRunner::runInstant(const Command& c) {
  auto* director = eng::Director::getInstance();
  const auto& n = c.numbers;
  switch (c.kind) {
    case Command::Wait:
      // wait 0.5 gives 30 frames. A wait under half a frame, such as 0.008 (0.48 frames), rounds
      // to 0 and counts as instant.
      mFramesLeft = int(std::lround(n[0] * kFrameRate));
      return mFramesLeft == 0;
    case Command::Down:
      touch(int(Phase::BEGAN), n[0], n[1]);
      return true;
    case Command::Move:
      touch(int(Phase::MOVED), n[0], n[1]);
      return true;
    case Command::Up:
      touch(int(Phase::ENDED), n[0], n[1]);
      return true;
    case Command::Tap:
      touch(int(Phase::BEGAN), n[0], n[1]);
      // The finger goes down now and comes up one frame later; the empty step then gives the
      // release a frame of its own before the next command runs.
      mSteps = {{int(Phase::ENDED), {n[0], n[1]}}, {kNoTouch, {0, 0}}};
      mStep = 0;
      mFramesLeft = 2;
      return false;
    case Command::Drag: {
      int steps = n.size() == 5 ? int(n[4]) : 10;
      touch(int(Phase::BEGAN), n[0], n[1]);
      mSteps.clear();
      // drag 0 0 100 0 begins at 0, moves to about 10, 20 and so on up to 100 in ten steps, then
      // ends at 100. With the empty step that makes 12 entries, one a frame.
      for (int i = 1; i <= steps; ++i) {
        float t = float(i) / steps;
        mSteps.push_back({int(Phase::MOVED), {n[0] + (n[2] - n[0]) * t, n[1] + (n[3] - n[1]) * t}});
      }
      mSteps.push_back({int(Phase::ENDED), {n[2], n[3]}});
      mSteps.push_back({kNoTouch, {0, 0}});
      mStep = 0;
      mFramesLeft = int(mSteps.size());
      return false;
    }
    case Command::KeyBack:
      director->getEventDispatcher()->dispatchKey(eng::KeyCode::KEY_BACK, true);
      director->getEventDispatcher()->dispatchKey(eng::KeyCode::KEY_BACK, false);
      return true;
    case Command::Pick:
      if (!DesktopHost::isPickerOpen())
        eng::logWarning("script line %d: no photo picker is open; answering anyway", c.line);
      DesktopHost::answerPicker(c.argument);
      return true;
    case Command::Shot:
      // Instant commands just before this one have had no frame yet, so one is drawn here ahead of
      // the picture.
      director->renderFrame();
      if (!director->getRenderer()->writePng(c.argument.c_str()))
        mRuntimeError = "script line " + std::to_string(c.line) + ": cannot write " + c.argument;
      return true;
    case Command::Dump:
      if (!SceneDump::writeFile(director->getRunningScene(), c.argument))
        mRuntimeError = "script line " + std::to_string(c.line) + ": cannot write " + c.argument;
      return true;
    case Command::Background:
      goToBackground(c.line);
      return true;
    case Command::Foreground:
      comeToForeground(c.line);
      return true;
    case Command::Quit:
      mNext = mCommands.size();
      return true;
  }
  return true;
}

// The cancel goes out before the application is told, and at the last point touched: after down 5
// 5 and move 8 9 it is sent at 8 9.
void ScriptRunner::goToBackground(int line) {
  auto* director = eng::Director::getInstance();
  if (!director->isAnimating()) {
    eng::logWarning("script line %d: already in the background", line);
    return;
  }
  // The system takes the finger away from a program that leaves the screen.
  if (mTouchDown) touch(int(Phase::CANCELLED), mTouchAt.x, mTouchAt.y);
  if (auto* app = eng::Application::getInstance()) app->applicationDidEnterBackground();
}

void ScriptRunner::comeToForeground(int line) {
  if (eng::Director::getInstance()->isAnimating()) {
    eng::logWarning("script line %d: not in the background", line);
    return;
  }
  if (auto* app = eng::Application::getInstance()) app->applicationWillEnterForeground();
}

bool ScriptRunner::beforeFrame() {
  auto* director = eng::Director::getInstance();
  // A frame passed since the last call: the next step of a tap or drag happens now.
  if (mFramesLeft > 0) {
    // A wait has no steps, so for it this test fails and the call only counts a frame down.
    if (mStep < mSteps.size()) {
      auto [phase, point] = mSteps[mStep++];
      if (phase != kNoTouch) touch(phase, point.first, point.second);
      if (director->isEnded() || director->isEndRequested()) return false;
    }
    --mFramesLeft;
    // When the last frame has been counted the call goes on to the next command, so a wait of one
    // frame lets exactly one pass.
    if (mFramesLeft > 0) return true;
    mSteps.clear();
    mStep = 0;
  }
  while (mNext < mCommands.size()) {
    // A failed shot or dump stops the script here, before the next command. The caller gets false
    // as at a normal end, and tells the two apart by runtimeError.
    if (!mRuntimeError.empty()) return false;
    const Command& c = mCommands[mNext++];
    if (c.kind == Command::Quit) return false;
    bool instant = runInstant(c);
    if (director->isEnded() || director->isEndRequested()) return true;  // let the frame end it
    if (!instant) return true;
  }
  return false;
}
