// A message the program shows the player before (or without) its window: an error in a box of its
// own, for a start that cannot go on.
#pragma once

#include <string_view>

void ShowErrorMessage(std::string_view text, std::string_view caption);
