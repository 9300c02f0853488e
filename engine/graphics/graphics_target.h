// What the drawable helpers need from the application: the device and the texture pool.
#pragma once

class VYR;
class vyrTexPool;

namespace platform::gpu {
class Device;
}

struct GraphicsTarget {
  platform::gpu::Device* device = nullptr;
  vyrTexPool* pool = nullptr;
};

// The application's device and pool (none for a null application).
GraphicsTarget TargetOf(VYR* app);
