# Episode file, formation table and campaign text.
vyr_add_test(episode_test
  SOURCES episode_test.cpp formations_test.cpp
  LIBS vyr_episode)
