// File bytes as the generator builds them: a std::string, written little-endian.
#pragma once

#include <string>

#include "platform/system/byte_io.h"

namespace assetgen {

using FileWriter = platform::BasicByteWriter<std::string>;

}  // namespace assetgen
