#pragma once
// The store window's background scene: five models of which the theme's
// fades in, over a clear colour gliding to the theme's colour, and a
// textured overlay across the window.
#include <cstdint>

#include "engine/frame/frame.h"
#include "engine/gr/gr.h"
#include "engine/model/model.h"
#include "ov/ui/store/storebrowse.h"
#include "ov/ui/store/storestate.h"

class StoreScene {
 public:
  void Create();
  void Destroy();
  // The springs' targets of a theme.
  void SetTheme(const StoreSceneTheme& theme);
  void Step(float seconds) { StoreSceneStep(&m_springs, seconds); }
  // The overlay of a state in a window of this height (none in 7 and 8).
  void BuildOverlay(uint32_t state, float windowHeight);
  // The scene into the viewport, once per frame.
  void Render(FrameId frame, float seconds, const MathRect& viewport);
  const StoreSceneSprings& Springs() const { return m_springs; }
  bool                     HasOverlay() const { return m_overlay != nullptr; }

 private:
  void ReleaseOverlay();
  HModel            m_models[STORE_SCENE_MODEL_COUNT] = {};
  HGrModel          m_overlay = nullptr;
  HGrTexture        m_overlayTexture = nullptr;  // loaded once, kept while the scene lives
  uint32_t          m_overlayState   = ~0u;
  float             m_overlayHeight  = -1;
  StoreSceneSprings m_springs;
  CArray<HGrModel>  m_list;
};
