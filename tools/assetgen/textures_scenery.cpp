// Mission scenery texture designs: floors, skies, helicopter and enemy skins, landmark model
// textures. Mostly DXT1 and BMP: opaque tiles.
#include <algorithm>
#include <cmath>
#include <functional>

#include "tools/assetgen/texture_designs.h"

namespace assetgen {

namespace {

// ---------------------------------------------------------------- mission scenery

Image NoiseTile(int size, Colour a, Colour b, int period, int octaves, std::uint32_t seed) {
  // Dividing by size keeps both noise coordinates below 1: at 256 the last pixel samples 255/256,
  // and the value at 1 belongs to pixel 0 of the next tile.
  Image img(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float n =
          TileNoise(x / static_cast<float>(size), y / static_cast<float>(size), period, octaves, seed);
      img.At(x, y) = Mix(a, b, n);
    }
  }
  return img;
}

// Three noise layers with their own seeds (101, 102, 103), so their shapes do not line up: broad
// colour at period 4, fine detail at period 32, then earth patches over both.
Image FloorGrass() {
  Image img = NoiseTile(256, Rgb(34, 64, 24), Rgb(104, 140, 56), 4, 5, 101);
  Image detail = NoiseTile(256, Rgb(0, 0, 0, 0.0f), Rgb(120, 150, 60, 0.35f), 32, 2, 102);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) img.Blend(x, y, detail.At(x, y), 1);
  // Patches of bare earth; the floor repeats every 40 units across, so nothing may run in lines.
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      const float n = TileNoise(x / 256.0f, y / 256.0f, 4, 4, 103);
      // The weight rises from zero at the threshold, so patches have soft edges. At n = 0.65 it is
      // 0.07 * 6 * 0.8 = 0.336; the cap of 0.8 lets some grass show through even in the middle of
      // a patch.
      if (n > 0.58f) img.Blend(x, y, Rgb(110, 92, 60), std::min(1.0f, (n - 0.58f) * 6.0f) * 0.8f);
    }
  }
  return img;
}

Image FloorDesert() {
  Image img = NoiseTile(256, Rgb(176, 142, 92), Rgb(226, 196, 140), 3, 5, 111);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      // Sixteen whole ripples across the tile, bent by the noise, so the tile wraps.
      const float ripple =
          std::sin(2 * Pi * (16.0f * x / 256.0f + 2.0f * TileNoise(x / 256.0f, y / 256.0f, 4, 2, 112)));
      // Moves the sine from -1..1 to 0..1, so the darker sand goes from nothing at one extreme of
      // the wave to 12% at the other and the weight never turns negative.
      img.Blend(x, y, Rgb(150, 112, 70), 0.12f * (ripple * 0.5f + 0.5f));
    }
  }
  return img;
}

Image FloorSea() {
  Image img = NoiseTile(256, Rgb(12, 44, 78), Rgb(38, 96, 130), 4, 4, 121);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      const float n = TileNoise(x / 256.0f, y / 256.0f, 16, 2, 122);
      // The weight starts at zero on the threshold, so foam fades in. Noise of 0.80 gives 0.08 *
      // 2.5 = 0.2.
      if (n > 0.72f) img.Blend(x, y, Rgb(200, 230, 240), (n - 0.72f) * 2.5f);  // whitecaps
    }
  }
  return img;
}

Image FloorSnow() {
  Image img = NoiseTile(256, Rgb(196, 206, 222), Rgb(248, 250, 255), 4, 5, 131);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      const float n = TileNoise(x / 256.0f, y / 256.0f, 8, 3, 132);
      // Here the low end of the noise is picked, so the subtraction is reversed to keep the weight
      // positive: n = 0.2 gives 0.2, and n = 0 gives 0.6.
      if (n < 0.3f) img.Blend(x, y, Rgb(90, 96, 110), (0.3f - n) * 2.0f);  // rock showing through
    }
  }
  return img;
}

Image FloorJungle() {
  Image img = NoiseTile(256, Rgb(18, 52, 24), Rgb(60, 100, 34), 6, 5, 141);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      // Swamp pools among the trees.
      const float n = TileNoise(x / 256.0f, y / 256.0f, 4, 4, 142);
      // Two ramps share one threshold. Opacity is full at about n = 0.663, while the colour goes
      // on darkening until 0.78, so a pool has a narrow shore and a gradually deeper middle. At n
      // = 0.62 the opacity is 0.48 and the colour mix 0.2.
      if (n > 0.58f)
        img.Blend(x, y, Mix(Rgb(70, 110, 100), Rgb(40, 70, 60), Clamp01((n - 0.58f) * 5)),
                  Clamp01((n - 0.58f) * 12));
    }
  }
  return img;
}

Image FloorVolcanic() {
  Image img = NoiseTile(256, Rgb(20, 16, 16), Rgb(70, 60, 58), 4, 5, 151);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      const float n = TileNoise(x / 256.0f, y / 256.0f, 6, 4, 152);
      // Following the level n = 0.5 gives lines, where a plain threshold would give patches. The
      // value is 1 on that level and reaches zero 1/14 (about 0.071) to either side; a larger
      // factor makes thinner cracks.
      const float vein = 1.0f - std::fabs(n - 0.5f) * 14.0f;  // thin lava cracks
      // The same value sets colour and opacity, so a crack is yellow and solid along its centre
      // and turns red as it fades out.
      if (vein > 0) img.Blend(x, y, Mix(Rgb(200, 40, 0), Rgb(255, 200, 60), vein), vein);
    }
  }
  return img;
}

Image FloorCanyon() {
  Image img = NoiseTile(256, Rgb(120, 52, 30), Rgb(190, 104, 62), 4, 5, 161);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      // Bands of sandstone strata bent by the noise (whole bands across the tile, so it wraps).
      const float n = TileNoise(x / 256.0f, y / 256.0f, 4, 3, 162);
      // Six bands in 256 rows is about 43 rows each, and the noise term shifts them by up to one
      // and a half bands per unit of n. The 6 must stay a whole number, or the top and bottom
      // edges no longer meet.
      const float band = std::sin(2 * Pi * (6.0f * y / 256.0f + 1.5f * n));
      img.Blend(x, y, Rgb(230, 170, 120), 0.18f * (band * 0.5f + 0.5f));
      const float pebble = TileNoise(x / 256.0f, y / 256.0f, 32, 2, 163);
      // Blended after the strata, so pebbles lie over the bands. Noise of 0.85 gives a weight of
      // 0.3.
      if (pebble > 0.75f) img.Blend(x, y, Rgb(80, 34, 20), (pebble - 0.75f) * 3.0f);
    }
  }
  return img;
}

Image FloorMarsh() {
  Image img = NoiseTile(256, Rgb(44, 52, 30), Rgb(92, 96, 56), 5, 5, 171);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      // Dark pools of standing water between tufts of reed.
      const float n = TileNoise(x / 256.0f, y / 256.0f, 4, 4, 172);
      if (n > 0.52f) img.Blend(x, y, Rgb(30, 44, 52), Clamp01((n - 0.52f) * 8));
      const float reed = TileNoise(x / 256.0f, y / 256.0f, 32, 2, 173);
      // Pools begin above n = 0.52 and reeds stop at 0.5, so the two never share a pixel and a
      // thin bare margin stays between them. Keep the reed limit at or below the pool limit.
      if (reed > 0.7f && n < 0.5f) img.Blend(x, y, Rgb(150, 150, 80), (reed - 0.7f) * 2.5f);
    }
  }
  return img;
}

// The palette and switches for one sky. AddSceneryTextures fills it by position, so reordering the
// fields changes the meaning of every initialiser there. sunColour is read only when sun is set,
// which is why skies without a sun pass {} for it.
struct SkyLook {
  Colour zenith, horizon, cloud;
  float cloudAmount;
  bool sun, moon;
  Colour sunColour;
};

// Paints from back to front: gradient, then sun or moon and stars, then clouds, which must come
// last to pass in front of the others. The seed feeds both the stars and the cloud noise.
Image Sky(const SkyLook& look, std::uint32_t seed) {
  Image img(512, 512);
  img.VerticalGradient(0, 512, look.zenith, look.horizon);
  if (look.sun) {
    // Fifteen faint discs with radii 90 down to 6 overlap, so the glow builds up towards the
    // centre: the rim is covered by one disc, the middle by all of them.
    for (int r = 90; r > 0; r -= 6)
      img.Disc(360, 330, static_cast<float>(r), WithAlpha(look.sunColour, 0.05f));
    img.Disc(360, 330, 26, Mix(look.sunColour, Rgb(255, 255, 255), 0.6f));
  }
  if (look.moon) {
    // Stars go down before the moon so that its disc covers those behind it.
    Stars(img, 160, seed, 400);
    img.Disc(130, 140, 24, Rgb(230, 232, 220));
    // Cuts the crescent: a slightly smaller disc in the zenith colour, moved 10 right and 6 up,
    // leaves the moon lit along its lower left.
    img.Disc(140, 134, 22, look.zenith);
  }
  for (int y = 0; y < 512; ++y) {
    // Clouds are strongest at 55% of the height (about row 282) and fade to nothing 1/2.2 of the
    // height away. That leaves roughly the top 49 rows clear, while a trace remains at the bottom.
    const float band = Clamp01(1.0f - std::fabs(y / 512.0f - 0.55f) * 2.2f);
    for (int x = 0; x < 512; ++x) {
      // The vertical coordinate runs to 2 instead of 1, which squashes the cloud shapes to half
      // their height.
      const float n = TileNoise(x / 512.0f, y / 512.0f * 2.0f, 4, 5, seed);
      // cloudAmount lowers the threshold: at 0.45 clouds begin at n = 0.55, and n = 0.7 gives 0.15
      // * 3 = 0.45 before the height fade. At 0.9 they begin at 0.1 and cover nearly all the band.
      const float c = Clamp01((n - (1.0f - look.cloudAmount)) * 3.0f) * band;
      if (c > 0) img.Blend(x, y, look.cloud, c);
    }
  }
  return img;
}

// Camouflage: three colours from thresholded noise over a base.
Image Camouflage(Colour base, Colour a, Colour b, Colour c, std::uint32_t seed) {
  // The base fills the tile first and stays visible wherever no layer passes its threshold. Where
  // patches overlap, the later one covers the earlier, so c ends up on top.
  Image img(256, 256, base);
  const Colour patches[3] = {a, b, c};
  for (int layer = 0; layer < 3; ++layer) {
    for (int y = 0; y < 256; ++y) {
      for (int x = 0; x < 256; ++x) {
        // Each layer needs its own seed, or all three patches would fall in the same place. Seed
        // 401 uses 401, 418 and 435; callers' seeds less than 17 apart therefore do not share a
        // layer.
        const float n = TileNoise(x / 256.0f, y / 256.0f, 3, 4, seed + layer * 17u);
        // A steep ramp gives nearly hard edges: zero at 0.56, 0.48 at 0.60 and full from about
        // 0.643.
        const float k = Clamp01((n - 0.56f) * 12.0f);
        if (k > 0) img.Blend(x, y, patches[layer], k);
      }
    }
  }
  // Panel lines.
  for (int i = 0; i < 256; i += 64) {
    // Lines fall at 0, 64, 128 and 192 only. The one at 0 also serves as the line for the far
    // edge, so a repeated tile shows no double line at the seam.
    img.FillRect(0, i, 256, i + 1, Rgb(0, 0, 0, 0.25f));
    img.FillRect(i, 0, i + 1, 256, Rgb(0, 0, 0, 0.25f));
  }
  return img;
}

// Aircraft skin with a roundel and a number: the fighters and the boss.
Image AircraftSkin(Colour base, Colour dark, Colour marking, const char* number, std::uint32_t seed) {
  // Only two paint colours are passed in; the other two are a lighter base and a halfway mix, so
  // changing base or dark shifts the whole scheme.
  Image img = Camouflage(base, dark, Mix(base, Rgb(255, 255, 255), 0.15f), Mix(dark, base, 0.5f), seed);
  // The roundel is built from the largest shape inwards, each covering the middle of the one
  // before, and after the camouflage so that no panel line crosses it.
  img.Disc(64, 64, 30, Rgb(240, 240, 240));
  img.Disc(64, 64, 22, marking);
  Star(img, 64, 64, 18, 7, Rgb(240, 240, 240));
  img.LabelCentred(180, 190, number, 6.0f, Rgb(240, 240, 240, 0.85f), Rgb(0, 0, 0, 0.3f));
  return img;
}

Image TankSkin() {
  Image img = Camouflage(Rgb(120, 110, 70), Rgb(80, 76, 44), Rgb(150, 130, 90), Rgb(60, 56, 36), 161);
  // Track links across the bottom quarter.
  img.FillRect(0, 192, 256, 256, Rgb(36, 34, 30));
  // Links are 10 wide at a pitch of 16, leaving gaps of 6. Sixteen pitches fill the 256 pixels
  // exactly, so the track continues across the side seam.
  for (int x = 0; x < 256; x += 16) img.FillRect(x, 196, x + 10, 252, Rgb(70, 66, 60));
  return img;
}

Image MissileSkin() {
  Image img(128, 128, Rgb(232, 232, 226));
  // The shading goes down before the strips below, which therefore keep flat colours.
  img.VerticalGradient(0, 128, Rgb(244, 244, 240), Rgb(190, 192, 190));
  img.FillRect(0, 0, 16, 128, Rgb(200, 40, 30));
  img.FillRect(40, 0, 48, 128, Rgb(200, 40, 30));
  img.FillRect(100, 0, 128, 128, Rgb(60, 60, 64));
  return img;
}

Image BoatSkin() {
  Image img = NoiseTile(256, Rgb(88, 96, 104), Rgb(128, 136, 144), 4, 4, 171);
  img.FillRect(0, 180, 256, 256, Rgb(120, 30, 30));  // below the waterline
  img.FillRect(0, 174, 256, 180, Rgb(230, 230, 230));
  // Six discs centred at x = 20 to 220; with radius 6 none is cut by the tile edge.
  for (int x = 20; x < 256; x += 40) img.Disc(static_cast<float>(x), 60, 6, Rgb(40, 44, 50));  // portholes
  img.LabelCentred(180, 120, "P-17", 5.0f, Rgb(240, 240, 240), Rgb(0, 0, 0, 0.3f));
  return img;
}

Image Bark() {
  Image img(128, 128);
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) {
      const float u = x / 128.0f, v = y / 128.0f;
      const float n = TileNoise(u, v, 8, 3, 181);
      const float streak = TileNoise(u, v, 16, 2, 182);  // noise along the grain
      // Eight grooves across the tile, one per 16 pixels and about 3 wide, bent by the noise.
      // Since 8 is whole, they meet at the side seam. The added 8 leaves the fraction unchanged
      // but keeps the argument positive, as fmod of a negative number is negative.
      const float groove = std::fmod(u * 8.0f + 0.6f * n + 8.0f, 1.0f) < 0.18f ? 0.55f : 1.0f;
      const float k = (0.55f + 0.6f * streak) * groove;
      // One factor scales all three channels, so brightness changes but the brown hue does not.
      // With streak at 0.5, k is 0.85 on the ridge and about 0.47 in a groove.
      img.At(x, y) = {0.40f * k, 0.27f * k, 0.16f * k, 1};
    }
  }
  return img;
}

Image Foliage(Colour dark, Colour light, std::uint32_t seed) {
  Image img = NoiseTile(128, dark, light, 8, 4, seed);
  // A generator of its own, seeded here, keeps the leaf spots independent of which textures were
  // drawn earlier.
  Random random(seed);
  for (int i = 0; i < 140; ++i) {
    img.Disc(random.Uniform(0, 128), random.Uniform(0, 128), random.Uniform(1.5f, 4), WithAlpha(light, 0.5f));
  }
  return img;
}

Image Rock(Colour a, Colour b, std::uint32_t seed) {
  return NoiseTile(128, a, b, 5, 5, seed);
}

Image Concrete() {
  Image img = NoiseTile(128, Rgb(150, 150, 146), Rgb(196, 196, 190), 8, 4, 191);
  for (int i = 0; i < 128; i += 32) img.FillRect(0, i, 128, i + 1, Rgb(80, 80, 80, 0.4f));
  // Painted after the joints, so it hides the one at row 64.
  img.FillRect(0, 60, 128, 68, Rgb(200, 40, 30));  // a warning band
  return img;
}

Image Rust() {
  Image img = NoiseTile(128, Rgb(96, 52, 30), Rgb(150, 120, 96), 6, 5, 201);
  for (int i = 0; i < 128; i += 16) img.FillRect(i, 0, i + 2, 128, Rgb(40, 30, 24, 0.5f));
  return img;
}

}  // namespace

void AddSceneryTextures(std::vector<TextureFile>& t) {
  // Only stores the drawing function with its name and format. No image is made here; the work
  // happens when an entry's function is called.
  const auto add = [&t](std::string name, ImageFormat format, std::function<Image()> draw) {
    t.push_back({std::move(name), format, std::move(draw)});
  };
  using F = ImageFormat;

  // The lambdas use no local variables, so they remain valid after this function returns.
  add("floor_grass.tex", F::Bmp, [=] { return FloorGrass(); });
  add("floor_desert.tex", F::DdsDxt1, [=] { return FloorDesert(); });
  add("floor_sea.tex", F::DdsDxt1, [=] { return FloorSea(); });
  add("floor_snow.tex", F::Bmp, [=] { return FloorSnow(); });
  add("floor_jungle.tex", F::Tga, [=] { return FloorJungle(); });
  add("floor_volcanic.tex", F::Png, [=] { return FloorVolcanic(); });
  add("floor_canyon.tex", F::Tga, [=] { return FloorCanyon(); });
  add("floor_marsh.tex", F::DdsDxt1, [=] { return FloorMarsh(); });

  // Sky values are, in order: zenith, horizon, cloud colour, cloud amount, sun, moon, sun colour;
  // the number after the braces is the seed.
  add("sky_day.tex", F::DdsDxt1, [=] {
    return Sky({Rgb(40, 96, 200), Rgb(200, 200, 255), Rgb(255, 255, 255, 0.85f), 0.45f, true, false,
                Rgb(255, 250, 220)},
               301);
  });
  add("sky_haze.tex", F::DdsDxt1, [=] {
    return Sky({Rgb(120, 140, 170), Rgb(255, 255, 221), Rgb(250, 236, 200, 0.6f), 0.3f, true, false,
                Rgb(255, 230, 160)},
               302);
  });
  add("sky_overcast.tex", F::DdsDxt1, [=] {
    return Sky({Rgb(80, 88, 100), Rgb(170, 170, 170), Rgb(200, 204, 210, 0.9f), 0.8f, false, false, {}}, 303);
  });
  add("sky_snow.tex", F::DdsDxt1, [=] {
    return Sky({Rgb(150, 170, 200), Rgb(255, 255, 255), Rgb(255, 255, 255, 0.8f), 0.6f, true, false,
                Rgb(255, 255, 240)},
               304);
  });
  add("sky_dusk.tex", F::DdsDxt1, [=] {
    return Sky(
        {Rgb(40, 30, 80), Rgb(255, 197, 197), Rgb(255, 160, 140, 0.6f), 0.4f, true, false, Rgb(255, 140, 80)},
        305);
  });
  // The one sky here with the moon switched on, so the only one that gets stars.
  add("sky_inferno.tex", F::DdsDxt1, [=] {
    return Sky({Rgb(10, 6, 10), Rgb(110, 30, 16), Rgb(60, 40, 40, 0.9f), 0.6f, false, true, {}}, 306);
  });

  add("sky_canyon.tex", F::DdsDxt1, [=] {
    return Sky({Rgb(60, 120, 210), Rgb(250, 220, 180), Rgb(255, 245, 230, 0.7f), 0.25f, true, false,
                Rgb(255, 240, 200)},
               307);
  });
  add("sky_storm.tex", F::DdsDxt1, [=] {
    return Sky({Rgb(30, 34, 44), Rgb(96, 108, 116), Rgb(60, 66, 76, 0.95f), 0.9f, false, false, {}}, 308);
  });

  add("chopper_trim.tex", F::DdsDxt1,
      [=] { return NoiseTile(64, Rgb(30, 36, 46), Rgb(66, 74, 88), 4, 3, 409); });
  // The helicopter and enemy camouflage seeds, 401 to 408, lie within 17 of each other, which
  // keeps every layer pattern distinct.
  add("skin_olive.tex", F::DdsDxt1,
      [=] { return Camouflage(Rgb(84, 96, 56), Rgb(54, 64, 36), Rgb(110, 116, 74), Rgb(40, 44, 30), 401); });
  add("skin_desert.tex", F::DdsDxt1, [=] {
    return Camouflage(Rgb(196, 170, 120), Rgb(150, 120, 80), Rgb(220, 200, 150), Rgb(120, 96, 64), 402);
  });
  add("skin_navy.tex", F::DdsDxt1, [=] {
    return Camouflage(Rgb(96, 110, 126), Rgb(60, 72, 90), Rgb(130, 144, 160), Rgb(44, 52, 66), 403);
  });
  add("skin_arctic.tex", F::DdsDxt1, [=] {
    return Camouflage(Rgb(224, 228, 232), Rgb(150, 156, 166), Rgb(250, 250, 252), Rgb(110, 116, 126), 404);
  });
  add("skin_jungle.tex", F::DdsDxt1,
      [=] { return Camouflage(Rgb(60, 90, 40), Rgb(30, 50, 24), Rgb(110, 90, 50), Rgb(20, 24, 16), 405); });
  add("skin_black.tex", F::DdsDxt1,
      [=] { return Camouflage(Rgb(40, 40, 44), Rgb(20, 20, 22), Rgb(70, 70, 76), Rgb(110, 24, 20), 406); });

  add("skin_tiger.tex", F::DdsDxt1, [=] {
    return Camouflage(Rgb(200, 120, 50), Rgb(90, 46, 20), Rgb(230, 170, 90), Rgb(40, 24, 14), 407);
  });
  add("skin_grey.tex", F::DdsDxt1, [=] {
    return Camouflage(Rgb(120, 126, 134), Rgb(80, 86, 96), Rgb(160, 166, 172), Rgb(50, 54, 62), 408);
  });

  add("f16.tex", F::DdsDxt1,
      [=] { return AircraftSkin(Rgb(140, 146, 154), Rgb(100, 106, 116), Rgb(190, 30, 30), "16", 501); });
  add("a10.tex", F::DdsDxt1,
      [=] { return AircraftSkin(Rgb(100, 110, 90), Rgb(64, 72, 58), Rgb(190, 30, 30), "10", 502); });
  add("ccc.tex", F::DdsDxt1,
      [=] { return AircraftSkin(Rgb(60, 20, 24), Rgb(24, 20, 22), Rgb(240, 180, 20), "XX", 503); });
  add("tank.tex", F::DdsDxt1, [=] { return TankSkin(); });
  add("missile.tex", F::Tga, [=] { return MissileSkin(); });
  add("boat.tex", F::DdsDxt1, [=] { return BoatSkin(); });
  add("lm_bark.tex", F::Bmp, [=] { return Bark(); });
  add("lm_pine.tex", F::Bmp, [=] { return Foliage(Rgb(16, 48, 28), Rgb(50, 96, 50), 601); });
  add("lm_palm.tex", F::Bmp, [=] { return Foliage(Rgb(40, 90, 30), Rgb(110, 160, 60), 602); });
  add("lm_sandstone.tex", F::DdsDxt1, [=] { return Rock(Rgb(150, 90, 50), Rgb(210, 150, 100), 603); });
  add("lm_basalt.tex", F::DdsDxt1, [=] { return Rock(Rgb(24, 22, 24), Rgb(80, 70, 70), 604); });
  add("lm_redrock.tex", F::DdsDxt1, [=] { return Rock(Rgb(130, 56, 32), Rgb(200, 120, 76), 605); });
  // Steel is the same plain noise as the rocks, told apart only by its colours and seed.
  add("lm_steel.tex", F::DdsDxt1, [=] { return Rock(Rgb(90, 96, 104), Rgb(150, 156, 162), 606); });
  add("lm_concrete.tex", F::DdsDxt1, [=] { return Concrete(); });
  add("lm_rust.tex", F::DdsDxt1, [=] { return Rust(); });
}

}  // namespace assetgen
