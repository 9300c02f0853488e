# The campaign text converter and the asset generator.
vyr_add_test(episode_text_test
  SOURCES episode_text_test.cpp
  LIBS vyr_episode_text)
