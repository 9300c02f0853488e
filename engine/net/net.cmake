# engine/net: the vyrNet TCP layer (listener, connecter, framing) over POSIX sockets. Its own library so
# that programs and tests can use it without the rest of the engine; the engine carries it too. Its
# threads and lock are the frame's vyrThread and vyrLockedData (vyr_core).
find_package(Threads REQUIRED)
vyr_add_library(vyr_net
  SOURCES error_text.cpp socket.cpp stream.cpp tcp_listener.cpp tcp_connecter.cpp
  PUBLIC_LIBS vyr_core Threads::Threads)
target_link_libraries(vyr_engine PUBLIC vyr_net)
