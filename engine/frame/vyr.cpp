#include "engine/frame/vyr.h"

VYR::VYR() = default;
VYR::~VYR() = default;
