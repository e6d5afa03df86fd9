#pragma once
// RecordingUIRenderer: keeps a copy of each drawn list, for tests and tools. It owns its strings,
// so a recorded frame stays readable after the UI changes (and so it allocates: not for a
// real frame loop).

#include <string>
#include <vector>

#include "engine/ui/ui_renderer.h"

namespace carvex {

class RecordingUIRenderer : public UIRenderer {
 public:
  /// A draw command with its strings copied.
  struct Command {
    DrawCommand command;  ///< its string views are empty: read the strings below
    std::string texture, text, font;
  };

  void Draw(const DrawList& list) override;

  /// The commands of the last frame drawn.
  const std::vector<Command>& Last() const { return last_; }
  /// Number of frames drawn.
  int Frames() const { return frames_; }
  /// Texts of the last frame's text runs, in draw order.
  std::vector<std::string> Texts() const;

 private:
  std::vector<Command> last_;
  int frames_ = 0;
};

}  // namespace carvex
