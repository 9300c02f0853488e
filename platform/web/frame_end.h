// Work that runs on the main thread between two frames of the browser build, after the browser has
// shown the frame that just ended (the scene loader's turns).
#pragma once

namespace platform::web {

using FrameEndWork = void (*)();
// Runs `work` after every frame from now on; setting the same work again changes nothing.
void RunAtFrameEnd(FrameEndWork work);
// Runs the registered work now (the window layer calls this at the end of each frame).
void FrameEnded();

}  // namespace platform::web
