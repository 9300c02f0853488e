// Credits as the screens write them: the prices' style, digits grouped in threes ("$1,250,000").
#pragma once

#include <string>

// The amount with a comma between each group of three digits ("-7,500" for a negative one).
std::string WithThousands(int amount);
