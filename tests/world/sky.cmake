# Tests of the sky box on the real GL device.
vyr_add_test(sky_test
  SOURCES sky_test.cpp
  LIBS vyr_engine)
