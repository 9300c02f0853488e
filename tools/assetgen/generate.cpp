// Builds every asset in memory, checks that everything the campaign and the models name exists,
// then writes the files.
#include "tools/assetgen/generate.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "platform/audio/sound_writer.h"
#include "platform/system/atomic_file.h"
#include "tools/assetgen/icons.h"
#include "tools/assetgen/models.h"
#include "tools/assetgen/music.h"
#include "tools/assetgen/sounds.h"
#include "tools/assetgen/textures.h"
#include "tools/episode-text/episode_text.h"

namespace assetgen {

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// "./base/tex/x.tex" -> "tex/x.tex"; empty when the path is not under ./base/.
std::string UnderBase(const std::string& path) {
  const std::string prefix = "./base/";
  return path.rfind(prefix, 0) == 0 ? path.substr(prefix.size()) : std::string();
}

}  // namespace

GenerateResult GenerateAssets(const std::string& baseDir, const std::string& campaignPath) {
  GenerateResult result;
  std::map<std::string, std::string> files;  // relative path -> bytes, written in name order

  std::string campaign;
  if (!platform::ReadWholeFile(campaignPath, campaign)) {
    result.error = "cannot read the campaign " + campaignPath;
    return result;
  }
  Episode episode;
  EpisodeTextError textError;
  if (!ParseEpisodeText(campaign, episode, textError)) {
    result.error = campaignPath + ":" + std::to_string(textError.line) + ": " + textError.message;
    return result;
  }
  std::string episodeBytes;
  if (!SerializeEpisode(episode, episodeBytes, &result.error)) return result;
  files["episode1.kep"] = episodeBytes;

  // Names first: the campaign is checked before anything is drawn.
  const std::vector<TextureFile> textures = MakeTextures();
  for (const TextureFile& t : textures) {
    files["tex/" + t.name];
    if (Lower(t.name) != t.name) files["tex/" + Lower(t.name)];  // the texture pool opens names in lower case
  }
  for (const ModelFile& m : MakeModels()) files["mdl/" + m.name] = m.mesh.ToText(m.description);
  for (const SoundFile& s : MakeSounds()) files["sfx/" + s.name] = EncodeWave(s.samples);
  const std::vector<MusicFile> music = MakeMusic();
  for (const MusicFile& m : music) files["music/" + m.name];

  // Everything the campaign names must be made here.
  for (std::size_t i = 0; i < episode.missions.size(); ++i) {
    const Mission& m = episode.missions[i];
    for (const std::string* path :
         {&m.floorTexture, &m.skyTexture, &m.chopperSkin, &m.landmarkModel, &m.music}) {
      if (path == &m.music && path->empty()) continue;  // a mission may fly in silence
      const std::string relative = UnderBase(*path);
      if (relative.empty() || !files.count(relative) || !files.count(Lower(relative))) {
        result.error = "mission " + std::to_string(i + 1) + " (\"" + m.name + "\") names " + *path +
                       ", which the generator does not make";
        return result;
      }
    }
  }
  // And every texture a model's material names.
  for (const ModelFile& m : MakeModels()) {
    const std::string text = m.mesh.ToText(m.description);
    for (std::size_t at = text.find("TextureFilename"); at != std::string::npos;
         at = text.find("TextureFilename", at + 1)) {
      const std::size_t open = text.find('"', at), close = text.find('"', open + 1);
      const std::string name = text.substr(open + 1, close - open - 1);
      if (!files.count("tex/" + Lower(name))) {
        result.error = m.name + " names the texture " + name + ", which the generator does not make";
        return result;
      }
    }
  }

  for (const IconFile& icon : MakeIcons())
    files["icons/" + icon.name] = EncodeImage(icon.picture, ImageFormat::Png);
  for (const TextureFile& t : textures) {
    const std::string bytes = EncodeImage(t.draw(), t.format);
    files["tex/" + t.name] = bytes;
    files["tex/" + Lower(t.name)] = bytes;
  }

  // The music last: encoding is the slowest step, and the checks above come first.
  for (const MusicFile& m : music) {
    std::string error;
    if (!platform::audio::EncodeFlac(m.samples, MusicSampleRate, files["music/" + m.name], &error)) {
      result.error = "cannot encode the music " + m.name + ": " + error;
      return result;
    }
  }

  std::error_code ec;
  for (const char* folder : {"tex", "mdl", "sfx", "music", "icons"})
    std::filesystem::create_directories(std::filesystem::path(baseDir) / folder, ec);
  for (const auto& [relative, bytes] : files) {
    const std::string path = (std::filesystem::path(baseDir) / relative).string();
    std::string existing;
    // Unchanged files are left alone, so their times do not change either.
    if (platform::ReadWholeFile(path, existing) && existing == bytes) {
      result.written.push_back(relative);
      continue;
    }
    std::string error;
    if (!platform::WriteFileAtomically(path, std::string_view(bytes), &error)) {
      result.error = "cannot write " + path + ": " + error;
      return result;
    }
    result.written.push_back(relative);
  }
  result.ok = true;
  return result;
}

}  // namespace assetgen
