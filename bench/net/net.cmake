# Benchmarks of the vyrNet layer: frame decoding and loopback throughput.
vyr_add_bench(net_bench SOURCES net_bench.cpp LIBS vyr_net)
