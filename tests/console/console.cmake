# The console's logic in-process, without a device.
vyr_add_test(console_test
  SOURCES console_test.cpp
  LIBS vyr_engine)
