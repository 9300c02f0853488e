# The campaign text converter and the asset generator.
vyr_add_test(episode_text_test
  SOURCES episode_text_test.cpp
  LIBS vyr_episode_text)
vyr_add_test(assetgen_test
  SOURCES assetgen_test.cpp asset_files_test.cpp asset_models_test.cpp asset_icons_test.cpp
  LIBS vyr_assetgen vyr_episode vyr_platform_gfx)
# Where the build staged base/ and where the campaign lives, for runs outside CTest's environment.
target_compile_definitions(assetgen_test PRIVATE
  VYR_BUILD_RUN_DIR="${VYR_RUN_DIR}" VYR_BUILD_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
# The models on the real device, off-screen.
vyr_add_test(asset_render_test
  SOURCES asset_render_test.cpp
  LIBS vyr_assetgen vyr_platform_gfx vyr_platform_gpu)
target_compile_definitions(asset_render_test PRIVATE
  VYR_BUILD_RUN_DIR="${VYR_RUN_DIR}" VYR_BUILD_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
