// The victory scene after the last mission: a firework of explosions behind the tinted victory
// picture, the congratulation with the final credits as the score, and the closing credits, to the
// victory's own music. Escape, Return or Space go back to the title menu.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/frame/scene.h"
#include "game/app/scene_music.h"
#include "game/app/scene_services.h"

class EngineWorldRenderer;
class VYR;
class ParticleSystem;
class PlayHost;

class VictoryScene final : public Scene {
 public:
  VictoryScene(VYR& engine, CampaignServices& game);
  ~VictoryScene() override;

  HRESULT Initialize() override;
  HRESULT Restore() override;
  HRESULT Invalidate() override;
  HRESULT Render() override;
  HRESULT Destroy() override;
  void OnAction(int action, int event) override;

  const std::string& ClosingText() const { return closingText_; }
  std::string ScoreLine() const;
  const ParticleSystem* Particles() const { return particles_.get(); }
  const EngineWorldRenderer* Renderer() const { return renderer_.get(); }
  int Music() const { return music_.Stream(); }

 private:
  VYR& engine_;
  CampaignServices& game_;
  // The firework's particles use only the host's clock and random numbers.
  std::unique_ptr<PlayHost> host_;
  // Draws the firework on the device; none when the application has no device.
  std::unique_ptr<EngineWorldRenderer> renderer_;
  std::unique_ptr<ParticleSystem> particles_;
  int titleFont_ = -1;
  SceneMusic music_;
  std::uint32_t nextBurst_ = 0;
  std::string closingText_;
};
