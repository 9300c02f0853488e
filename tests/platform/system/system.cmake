vyr_add_test(platform_system_test
  SOURCES atomic_file_test.cpp files_test.cpp memory_test.cpp process_test.cpp resource_usage_test.cpp
          user_folders_test.cpp
  LIBS vyr_platform_system)
