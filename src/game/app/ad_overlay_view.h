#pragma once
// AdOverlayView: draws the desktop host's simulated ads over the game — the banner strip along
// the bottom, and the full-window interstitial or rewarded video with its countdown and its
// close or skip button — as a UI canvas above every form. It reads the host's overlay state each
// frame and hands the player's close and skip taps back to the host.

#include "engine/scene/ref.h"
#include "engine/scene/world_system.h"

namespace carvex {

class Button;
class DesktopHost;
class SceneObject;
class Text;

class AdOverlayView : public WorldSystem {
 public:
  /// Canvas sorting order of the overlay: above every form group.
  static constexpr int kSortingOrder = 30000;

  explicit AdOverlayView(DesktopHost& host);

  /// Builds the overlay when the host first shows an ad, then shows what the host shows.
  void PollEvents(World& world) override;

  /// The overlay's objects (tests look at them); none until the host has shown an ad.
  SceneObject* Banner() const { return banner_.Get(); }
  SceneObject* Screen() const { return screen_.Get(); }
  SceneObject* CloseButton() const { return close_.Get(); }
  SceneObject* SkipButton() const { return skip_.Get(); }
  Text* Countdown() const { return countdown_.Get(); }

 private:
  void Build(World& world);

  DesktopHost& host_;
  Ref<SceneObject> root_, banner_, screen_, close_, skip_;
  Ref<Text> title_, countdown_;
  int shownSeconds_ = -1;
};

}  // namespace carvex
