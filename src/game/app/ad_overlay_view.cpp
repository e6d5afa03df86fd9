#include "game/app/ad_overlay_view.h"

#include <cmath>
#include <string>

#include "engine/host/desktop_host.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"

namespace carvex {
namespace {

constexpr const char* kFont = "Assets/Project/Fonts/CarvexUI.otf";

/// A child placed by anchors, with a pivot at its anchor and a size in canvas units.
SceneObject& Place(World& world, const char* name, SceneObject& parent, Vec2 anchor, Vec2 position,
                   Vec2 size) {
  SceneObject& o = world.CreateObject(name, &parent);
  UIRect& r = UIRect::Ensure(o);
  r.SetAnchors(anchor, anchor);
  r.pivot = anchor;
  r.SetAnchoredPosition(position);
  r.sizeDelta = size;
  return o;
}

// `key`: the label's words in the string tables (empty: none yet).
Text& Label(SceneObject& o, const char* key, float size, Color color) {
  auto& t = o.AddComponent<Text>();
  if (*key) t.SetKey(key);
  t.font = kFont;
  t.fontSize = size;
  t.color = color;
  t.alignment = TextAlignment::MiddleCenter;
  t.raycastTarget = false;
  return t;
}

Image& Panel(SceneObject& o, Color color, float corner) {
  auto& img = o.AddComponent<Image>();
  img.color = color;
  if (corner > 0.0f) {
    img.shape = DrawShape::RoundedRect;
    img.cornerRadius = corner;
  }
  return img;
}

}  // namespace

AdOverlayView::AdOverlayView(DesktopHost& host) : host_(host) {}

void AdOverlayView::Build(World& world) {
  SceneObject& root = world.CreateObject("DesktopAdOverlay");
  auto& canvas = root.AddComponent<Canvas>();
  canvas.sortingOrder = kSortingOrder;
  // Scaled as the forms are (the whole portrait canvas fits the window): matched to the width, a
  // landscape window made the banner a quarter of the screen, over the shop button and cells.
  root.AddComponent<CanvasScaler>().uiScaleMode = CanvasScaleMode::Expand;
  root_.Reset(&root);

  // The banner: a strip along the bottom edge that leaves the game playable above it.
  SceneObject& banner = world.CreateObject("Banner", &root);
  UIRect& br = UIRect::Ensure(banner);
  br.SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
  br.pivot = {0.5f, 0.0f};
  br.sizeDelta = {0.0f, 150.0f};
  Panel(banner, Color::FromBytes(34, 40, 58, 235), 0.0f);
  SceneObject& bannerText = world.CreateObject("Text", &banner);
  UIRect::Ensure(bannerText).StretchToParent();
  Label(bannerText, "ad.banner", 44.0f, Color::FromBytes(236, 240, 248));
  banner_.Reset(&banner);

  // The full-window ad: an opaque panel that takes every tap, a title, the placement and the
  // countdown, and its close and skip buttons.
  SceneObject& screen = world.CreateObject("FullScreenAd", &root);
  UIRect::Ensure(screen).StretchToParent();
  Panel(screen, Color::FromBytes(20, 22, 34, 245), 0.0f);
  screen_.Reset(&screen);
  SceneObject& title = Place(world, "Title", screen, {0.5f, 0.5f}, {0.0f, 220.0f}, {900.0f, 140.0f});
  title_.Reset(&Label(title, "ad.interstitial", 96.0f, Color::White()));
  SceneObject& count = Place(world, "Countdown", screen, {0.5f, 0.5f}, {0.0f, 20.0f}, {900.0f, 120.0f});
  countdown_.Reset(&Label(count, "", 64.0f, Color::FromBytes(255, 205, 80)));

  SceneObject& close = Place(world, "Close", screen, {1.0f, 1.0f}, {-40.0f, -80.0f}, {220.0f, 110.0f});
  Panel(close, Color::FromBytes(255, 255, 255, 60), 55.0f);
  close.AddComponent<Button>().AddClickHandler([this] { host_.Close(); });
  SceneObject& closeText = world.CreateObject("Text", &close);
  UIRect::Ensure(closeText).StretchToParent();
  Label(closeText, "ad.close", 48.0f, Color::White());
  close_.Reset(&close);

  SceneObject& skip = Place(world, "Skip", screen, {0.5f, 0.0f}, {0.0f, 240.0f}, {420.0f, 130.0f});
  Panel(skip, Color::FromBytes(255, 122, 89), 65.0f);
  skip.AddComponent<Button>().AddClickHandler([this] { host_.Skip(); });
  SceneObject& skipText = world.CreateObject("Text", &skip);
  UIRect::Ensure(skipText).StretchToParent();
  Label(skipText, "ad.skip", 56.0f, Color::White());
  skip_.Reset(&skip);
}

void AdOverlayView::PollEvents(World& world) {
  const DesktopAdOverlay& o = host_.Overlay();
  if (!root_) {
    // Built only once the host shows an ad: a host without an ad network never puts a canvas,
    // a strip or a tap-catching panel over the game.
    if (!o.bannerVisible && o.screen == DesktopAdScreen::None) return;
    Build(world);
  }
  banner_->SetActive(o.bannerVisible && o.screen == DesktopAdScreen::None);
  const bool full = o.screen != DesktopAdScreen::None;
  screen_->SetActive(full);
  if (!full) {
    shownSeconds_ = -1;
    return;
  }
  const bool video = o.screen == DesktopAdScreen::RewardedVideo;
  if (const char* key = video ? "ad.rewarded" : "ad.interstitial"; title_->key != key) title_->SetKey(key);
  // A running video can be skipped; anything else (an interstitial, a watched video) closes.
  skip_->SetActive(video && !o.watched);
  close_->SetActive(!video || o.watched);
  int seconds = static_cast<int>(std::ceil(std::max(0.0f, o.remaining)));
  if (seconds != shownSeconds_) {  // the text changes once a second, not every frame
    shownSeconds_ = seconds;
    if (video && o.watched)
      countdown_->SetKey("ad.rewarded_done");
    else
      countdown_->SetKey("ad.seconds", {std::to_string(seconds)});
  }
}

}  // namespace carvex
