/*
 * Walks a scene tree depth first and turns it into indented JSON text. toJson gives the root to
 * writeNode, which opens an object, writes the node's own fields, then calls itself for a clipping
 * stencil and for each child before it closes the object. writeFile puts the same text in a file.
 */
#include "desktop/SceneDump.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <fstream>

#include "engine/scene/ClippingNode.h"
#include "engine/scene/Node.h"

namespace {
using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

void writeNode(Writer& w, eng::Node* node) {
  w.StartObject();
  w.Key("kind");
  w.String(node->kind());
  if (!node->getName().empty()) {
    w.Key("name");
    w.String(node->getName().c_str());
  }
  w.Key("tag");
  w.Int(node->getTag());
  w.Key("z");
  w.Int(node->getLocalZOrder());
  auto num = [&](const char* key, double v) {
    w.Key(key);
    w.Double(v);
  };
  num("x", node->getPositionX());
  num("y", node->getPositionY());
  num("width", node->getContentSize().width);
  num("height", node->getContentSize().height);
  num("anchorX", node->getAnchorPoint().x);
  num("anchorY", node->getAnchorPoint().y);
  num("scaleX", node->getScaleX());
  num("scaleY", node->getScaleY());
  num("rotation", node->getRotation());
  w.Key("visible");
  w.Bool(node->isVisible());
  w.Key("opacity");
  w.Int(node->getOpacity());
  eng::NodeInfo info;
  node->fillInfo(info);
  // A Label gets its text key even when the text is empty, so an empty label still shows as one;
  // other kinds get it only when they have text.
  if (!info.text.empty() || std::string(node->kind()) == "Label") {
    w.Key("text");
    w.String(info.text.c_str(), rapidjson::SizeType(info.text.size()));
  }
  if (!info.file.empty()) {
    w.Key(std::string(node->kind()) == "Label" ? "font" : "file");
    w.String(info.file.c_str(), rapidjson::SizeType(info.file.size()));
  }
  if (info.hasRect) {
    w.Key("rect");
    w.StartArray();
    w.Double(info.rect.origin.x);
    w.Double(info.rect.origin.y);
    w.Double(info.rect.size.width);
    w.Double(info.rect.size.height);
    w.EndArray();
  }
  if (auto* clip = dynamic_cast<eng::ClippingNode*>(node); clip && clip->getStencil()) {
    w.Key("stencil");
    writeNode(w, clip->getStencil());
  }
  w.Key("children");
  w.StartArray();
  // Sorted before the loop, so that the children come out in the node's sorted order and the list
  // does not change while it is walked.
  node->sortChildren();
  for (eng::Node* child : node->getChildren()) writeNode(w, child);
  w.EndArray();
  w.EndObject();
}
}  // namespace

std::string SceneDump::toJson(eng::Node* root) {
  rapidjson::StringBuffer buffer;
  Writer writer(buffer);
  if (root) {
    writeNode(writer, root);
  } else {
    // A null root gives the text null and a newline, which is still valid JSON.
    writer.Null();
  }
  return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

bool SceneDump::writeFile(eng::Node* root, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  if (!out) return false;
  out << toJson(root);
  return bool(out);
}
