#include "engine/ui/recording_ui_renderer.h"

namespace carvex {

void RecordingUIRenderer::Draw(const DrawList& list) {
  ++frames_;
  last_.clear();
  last_.reserve(list.Size());
  for (const DrawCommand& c : list) {
    Command& r = last_.emplace_back();
    r.texture = std::string(c.texture);
    r.text = std::string(c.text);
    r.font = std::string(c.font);
    r.command = c;
    // The views would outlive the UI's strings; the copies above stand in for them.
    r.command.texture = {};
    r.command.text = {};
    r.command.font = {};
  }
}

std::vector<std::string> RecordingUIRenderer::Texts() const {
  std::vector<std::string> out;
  for (const Command& c : last_)
    if (c.command.kind == DrawKind::TextRun) out.push_back(c.text);
  return out;
}

}  // namespace carvex
