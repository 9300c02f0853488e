// The campaign text: a readable form of an episode that can be diffed, reviewed and modded, and
// turned into the binary episode file and back.
//
//   # a comment runs to the end of the line
//   mission "Border Patrol"
//     details "First line of the briefing.\n"
//             "A line that starts with a quote continues the details."
//     floor "./base/tex/floor_grass.tex"
//     sky "./base/tex/sky_day.tex"
//     skin "./base/tex/skin_olive.tex"
//     music ""
//     landmarks "./base/mdl/pine.x" count 30 scale 0.5 1.25 rotation 3.0
//     fog colour 0xFFAAAAAA index 0 density 0.25     (colour may also be an editor name: "L. Gray")
//     altitude -50
//     enemy F16 0 10 -2000                           (kind x y z; kind F16 A10 CC T80 CRZ BOT or a code)
//     formation "5 - V" F16 0 10 -4000               (a formation by editor text or id, around x y z)
//     formation "10 - Random Z" BOT 80 -6000 1500 seed 3   (width, base z, depth; seeded)
//   end
//
// Texts are double-quoted with the escapes \\ \" \n \r \t and \xHH, so any byte survives.
// Fields left out keep the empty or zero value; the fog index defaults to the colour's place in the
// editor's list (-1 when it has none). Formations become individual placements.
#pragma once

#include <string>
#include <string_view>

#include "game/episode/episode.h"

struct EpisodeTextError {
  int line = 0;
  std::string message;
};

// Parses a campaign text. On failure returns false with the first error; `episode` is then unspecified.
bool ParseEpisodeText(std::string_view text, Episode& episode, EpisodeTextError& error);

// Writes an episode as campaign text (placements one by one). Parsing the result gives back the same
// episode, field for field and byte for byte.
std::string FormatEpisodeText(const Episode& episode);

// The converter's two directions on files; false with a message naming the file (and line) on failure.
// Outputs are written atomically. A damaged episode file is not turned into text.
bool CompileEpisodeText(const std::string& textPath, const std::string& episodePath, std::string& error);
bool DecompileEpisode(const std::string& episodePath, const std::string& textPath, std::string& error);
