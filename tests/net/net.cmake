# Tests of the vyrNet layer: framing, error texts, and listener/connecter over loopback.
vyr_add_test(net_frame_decoder_test SOURCES frame_decoder_test.cpp error_text_test.cpp LIBS vyr_net)
vyr_add_test(net_loopback_test SOURCES tcp_loopback_test.cpp LIBS vyr_net TIMEOUT 120)
