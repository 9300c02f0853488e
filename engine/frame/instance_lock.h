// The frame's single-instance lock: one running instance per caption and user, with a way for a
// second start to ask the running one to raise its window. The lock itself is the platform's.
#pragma once

#include "platform/system/instance_lock.h"

using InstanceLock = platform::InstanceLock;
