# Tests of vyrDSound: the null output for the rules, a missing output for start-up failure, and the
# wave writer for the mixed level of a played sound.
vyr_add_test(sound_test SOURCES sound_test.cpp music_test.cpp LIBS vyr_engine)
# These two choose their driver themselves before the first use of the library.
vyr_add_test(sound_no_device_test SOURCES sound_no_device_test.cpp LIBS vyr_engine)
vyr_add_test(sound_level_test SOURCES sound_level_test.cpp LIBS vyr_engine)
vyr_add_test(music_level_test SOURCES music_level_test.cpp LIBS vyr_engine)
