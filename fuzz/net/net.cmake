# libFuzzer harness for the vyrNet frame decoder (scripts/fuzz net_frame_decoder_fuzzer SECONDS).
vyr_add_fuzzer(net_frame_decoder_fuzzer
  SOURCES frame_decoder_fuzzer.cpp
  LIBS vyr_net
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/net_frame_decoder_fuzzer)
