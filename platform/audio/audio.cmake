# platform/audio: sound output (OpenAL Soft), music streaming (libsndfile into OpenAL) and the decoding
# of sound files the output cannot take as they are (libsndfile).
find_package(OpenAL REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
vyr_add_library(vyr_platform_audio
  SOURCES device.cpp music.cpp sound_decode.cpp
  PUBLIC_LIBS vyr_platform_system
  PRIVATE_LIBS OpenAL::OpenAL PkgConfig::SNDFILE)
