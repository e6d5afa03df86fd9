#include "engine/render/gl/gl_renderer.h"

#include <SDL.h>
#include "engine/render/gl/image_library.h"
#include <epoxy/gl.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/core/log.h"
#include "engine/mesh/material.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/render/quality_settings.h"
#include "engine/render/gl/font_text_measurer.h"
#include "engine/render/gl/gl_program.h"
#include "engine/render/gl/mesh_cache.h"
#include "engine/render/gl/render_targets.h"
#include "engine/render/gl/scene_pass.h"
#include "engine/render/gl/texture_cache.h"
#include "engine/render/gl/ui_pass.h"
#include "engine/scene/world.h"
#include "engine/ui/image.h"

namespace carvex {
namespace {

// Time a frame may spend making textures ready ahead of their first draw; what is left waits
// for the next frame (a texture still waiting when it is first drawn loads then, as before).
constexpr double kPrewarmBudgetMs = 4.0;
// Frames in a row the loading may wait for a frame that makes no objects.
constexpr int kPrewarmMaxDeferredFrames = 30;

}  // namespace

struct GlRenderer::Impl {
  explicit Impl(GlRendererOptions o)
      : options(o),
        scene(meshes, textures, targets),
        ui(textures, measurer, [this](int& w, int& h) { return OpenForUi(w, h); }) {}

  bool OpenForUi(int& w, int& h) {
    if (!inFrame) return false;
    if (!worldDrawn) DrawWorld(*frameWorld);
    targets.BindScene();
    uiDrawn = true;
    w = width;
    h = height;
    return true;
  }

  void DrawWorld(World& world) {
    worldDrawn = true;
    targets.BindScene();
    scene.Render(world, *environment, width, height, building);
  }

  void Queue(std::string_view path) {
    if (!textures.Known(path)) pendingTextures.emplace_back(path);
  }

  // The prewarm pass: every texture the world's renderers and images (hidden ones too, such as
  // the flying "+N" and coin items) and every loaded material (cut faces) name is loaded before
  // it is first drawn. The world is walked again whenever its objects were made or removed (a
  // scene loaded, a level built, a form opened). Such a frame has work enough of its own (what
  // it shows loads as it is drawn), so the loading waits for the next quiet frame and then runs
  // within a time budget.
  void Prewarm(World& world) {
    const size_t pendingBefore = pendingTextures.size();
    for (; notedMaterials < NotedMaterialTextureCount(); ++notedMaterials)
      Queue(NotedMaterialTexture(notedMaterials));
    const size_t components = world.ComponentCount();
    const bool changed = components != walkedComponents || &world != walkedWorld;
    if (changed) {
      walkedComponents = components;
      walkedWorld = &world;
      walkRenderers.clear();
      world.FindComponents<MeshRenderer>(walkRenderers, true);
      for (const MeshRenderer* r : walkRenderers)
        for (const auto& material : r->Materials())
          if (material) Queue(material->mainTexture);
      walkImages.clear();
      world.FindComponents<Image>(walkImages, true);
      for (const Image* image : walkImages) {
        if (const Sprite* sprite = image->sprite.Get()) Queue(sprite->texture);
        else Queue(image->sprite.Path());
      }
    }
    if (pendingTextures.empty()) return;
    const bool busy = changed || pendingTextures.size() != pendingBefore;
    if (busy && deferredFrames < kPrewarmMaxDeferredFrames) {
      ++deferredFrames;
      return;
    }
    deferredFrames = 0;
    const auto start = std::chrono::steady_clock::now();
    while (!pendingTextures.empty()) {
      textures.Get(pendingTextures.front());
      pendingTextures.pop_front();
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      if (ms >= kPrewarmBudgetMs) break;
    }
  }

  GlRendererOptions options;
  gl::ShaderDialect dialect = gl::ShaderDialect::Glsl330;
  const RenderEnvironment* environment = nullptr;
  FontTextMeasurer measurer;
  gl::TextureCache textures;
  gl::MeshCache meshes;
  gl::RenderTargets targets;
  gl::ScenePass scene;
  gl::UiPass ui;
  bool prepared = false, unusable = false;
  bool inFrame = false, worldDrawn = false, uiDrawn = false;
  World* frameWorld = nullptr;
  int width = 0, height = 0;
  RenderStats building, stats;
  std::vector<uint8_t> readback;
  size_t notedMaterials = 0, walkedComponents = 0;
  int deferredFrames = 0;
  size_t loadsAtBegin = 0;
  const World* walkedWorld = nullptr;
  std::vector<MeshRenderer*> walkRenderers;
  std::vector<Image*> walkImages;
  std::deque<std::string> pendingTextures;
  /// The quality generation last applied; 1 is the level every process starts with, so a level
  /// set before this renderer was made is applied on its first frame.
  uint64_t qualityGeneration = 1;
};

GlRenderer::GlRenderer(GlRendererOptions options) : impl_(std::make_unique<Impl>(options)) {
  impl_->environment = &environment_;
  if (!gl::InitPngSupport())
    Log::Warning(Str("[render] SDL_image has no PNG support: ", gl::ImageError()));
  impl_->dialect = gl::CurrentDialect();
}

GlRenderer::~GlRenderer() = default;

const char* GlRenderer::Name() const {
  return impl_->dialect == gl::ShaderDialect::Glsl330 ? "gl33" : "gles30";
}

std::string GlRenderer::ContextDescription() const {
  const auto text = [](GLenum name) {
    const GLubyte* s = glGetString(name);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
  };
  return text(GL_VERSION) + ", " + text(GL_RENDERER);
}

bool GlRenderer::Prepare() {
  Impl& m = *impl_;
  if (m.prepared) return true;
  if (m.unusable) return false;
  const int version = epoxy_gl_version();
  const bool desktop = epoxy_is_desktop_gl();
  if ((desktop && version < 33) || (!desktop && version < 30)) {
    Log::Error(Str("[render] the GL context is too old (", ContextDescription(),
                   "): OpenGL 3.3 or OpenGL ES 3.0 is needed; nothing is drawn"));
    m.unusable = true;
    return false;
  }
  m.dialect = gl::CurrentDialect();
  const bool scene = m.scene.Prepare(m.dialect, m.options.shadowMapSize);
  const bool ui = m.ui.Prepare(m.dialect);
  m.prepared = scene && ui;
  if (!m.prepared) m.unusable = true;
  return m.prepared;
}

void GlRenderer::BeginFrame(World& world, int width, int height) {
  Impl& m = *impl_;
  m.inFrame = false;
  if (const uint64_t generation = QualitySettings::Generation(); generation != m.qualityGeneration) {
    // A new quality level: the shadow map is remade now, the frame buffers by EnsureFrame below.
    m.qualityGeneration = generation;
    const RenderQuality quality = QualitySettings::Current();
    m.options.msaaSamples = quality.msaaSamples;
    m.options.shadowMapSize = quality.shadowMapSize;
    if (m.prepared) m.scene.SetShadowMapSize(quality.shadowMapSize);
  }
  if (!Prepare() || !m.targets.EnsureFrame(width, height, m.options.msaaSamples)) return;
  m.inFrame = true;
  m.worldDrawn = m.uiDrawn = false;
  m.frameWorld = &world;
  m.width = m.targets.Width();
  m.height = m.targets.Height();
  m.building = RenderStats{};
  m.loadsAtBegin = m.textures.Loads();
  m.Prewarm(world);
}

void GlRenderer::RenderWorld(World& world) {
  Impl& m = *impl_;
  if (!m.inFrame || m.worldDrawn) return;
  m.frameWorld = &world;
  m.DrawWorld(world);
}

UIRenderer* GlRenderer::UI() { return &impl_->ui; }

void GlRenderer::EndFrame() {
  Impl& m = *impl_;
  if (!m.inFrame) return;
  if (!m.worldDrawn) m.DrawWorld(*m.frameWorld);
  m.targets.Resolve();
  m.building.uiDrawCalls = m.uiDrawn ? m.ui.LastDrawCalls() : 0;
  m.building.texturesLoaded = static_cast<int>(m.textures.Loads() - m.loadsAtBegin);
  m.building.drawCalls =
      m.building.shadowDrawCalls + m.building.sceneDrawCalls + m.building.uiDrawCalls;
  m.stats = m.building;
  m.inFrame = false;
  m.frameWorld = nullptr;
}

void GlRenderer::Present(int width, int height) { impl_->targets.Present(width, height); }

bool GlRenderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
  return impl_->targets.Read(rgba, width, height);
}

bool GlRenderer::Screenshot(const std::string& path) {
  Impl& m = *impl_;
  int w = 0, h = 0;
  if (!m.targets.Read(m.readback, w, h)) {
    Log::Warning(Str("[render] no screenshot written to ", path, ": no frame has been drawn"));
    return false;
  }
  for (size_t i = 3; i < m.readback.size(); i += 4) m.readback[i] = 255;
  const std::filesystem::path file(path);
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(m.readback.data(), w, h, 32, w * 4,
                                                            SDL_PIXELFORMAT_RGBA32);
  const bool ok = surface && gl::SavePng(surface, path.c_str()) == 0;
  if (!ok) Log::Error(Str("[render] screenshot ", path, " cannot be written: ", gl::ImageError()));
  if (surface) SDL_FreeSurface(surface);
  if (ok) Log::Info(Str("[render] screenshot ", w, "x", h, " written to ", path));
  return ok;
}

void GlRenderer::Reset(bool contextLost) {
  Impl& m = *impl_;
  const bool deleteGl = !contextLost;
  m.scene.Release(deleteGl);
  m.ui.Release(deleteGl);
  m.meshes.Release(deleteGl);
  m.textures.Release(deleteGl);
  m.targets.Release(deleteGl);
  m.prepared = m.unusable = false;
  m.inFrame = false;
  Log::Info(Str("[render] GPU resources dropped", contextLost ? " (context lost)" : "",
                "; they are made again on the next frame"));
}

const RenderStats& GlRenderer::Stats() const { return impl_->stats; }

const TextMeasurer& GlRenderer::Measurer() const { return impl_->measurer; }

int GlRenderer::Samples() const { return impl_->targets.Samples(); }

}  // namespace carvex
