# Tests of the audio platform layer on OpenAL Soft's null output, and music decoding with libsndfile.
find_package(OpenAL REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
vyr_add_test(platform_audio_test
  SOURCES device_test.cpp music_test.cpp
  LIBS vyr_platform_audio OpenAL::OpenAL PkgConfig::SNDFILE)
