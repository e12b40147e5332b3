#pragma once
// The running scene as a JSON tree: kind, tag, z, position, size, anchor, scale, rotation,
// visibility, opacity and children of every node, plus text for labels and file for pictures.
#include <string>

namespace eng {
class Node;
}

class SceneDump {
 public:
  static std::string toJson(eng::Node* root);
  static bool writeFile(eng::Node* root, const std::string& path);
};
