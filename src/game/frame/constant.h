#pragma once
// Constant: asset priorities, layer names, procedure-data keys and settings keys shared by the
// frame code; QualityLevelType: the engine's six graphics quality levels.

#include <cstdint>

namespace Kestrel::Definition {

enum class QualityLevelType : uint8_t {
  Fastest = 0,
  Fast = 1,
  Simple = 2,
  Good = 3,
  Beautiful = 4,
  Fantastic = 5,
};

class Constant {
 public:
  /// Load priority handed to the resource manager for each kind of asset.
  struct AssetPriority {
    static constexpr int ConfigAsset = 100;
    static constexpr int DataTableAsset = 100;
    static constexpr int DictionaryAsset = 100;
    static constexpr int FontAsset = 50;
    static constexpr int MusicAsset = 20;
    static constexpr int SceneAsset = 0;
    static constexpr int SoundAsset = 30;
    static constexpr int UIFormAsset = 50;
    static constexpr int UISoundAsset = 30;
  };

  struct Layer {
    static constexpr const char* DefaultLayerName = "Default";
    static constexpr const char* UILayerName = "UI";
    /// Layer numbers of the two names, asked of the engine's layer table (carvex::Layers).
    static const int DefaultLayerId;
    static const int UILayerId;
  };

  struct ProcedureData {
    static constexpr const char* NextSceneId = "NextSceneId";
    static constexpr const char* GameMode = "GameMode";
  };

  /// Settings-store keys; "{0}" receives a sound group name.
  struct Setting {
    static constexpr const char* Language = "Setting.Language";
    static constexpr const char* QualityLevel = "Setting.QualityLevel";
    static constexpr const char* SoundGroupMuted = "Setting.{0}Muted";
    static constexpr const char* SoundGroupVolume = "Setting.{0}Volume";
    static constexpr const char* MusicMuted = "Setting.MusicMuted";
    static constexpr const char* MusicVolume = "Setting.MusicVolume";
    static constexpr const char* SoundMuted = "Setting.SoundMuted";
    static constexpr const char* SoundVolume = "Setting.SoundVolume";
    static constexpr const char* UISoundMuted = "Setting.UISoundMuted";
    static constexpr const char* UISoundVolume = "Setting.UISoundVolume";
    /// The settings form's two toggles, kept from one run to the next (absent until first used).
    static constexpr const char* SoundOn = "Setting.SoundOn";
    static constexpr const char* VibrationOn = "Setting.VibrationOn";
  };
};

}  // namespace Kestrel::Definition
