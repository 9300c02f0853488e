# engine/audio: sound effects and music (vyrDSound) on the platform's audio device.
target_sources(vyr_engine PRIVATE sound.cpp sound_file.cpp)
target_link_libraries(vyr_engine PUBLIC vyr_platform_audio)
