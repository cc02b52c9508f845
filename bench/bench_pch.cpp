// Holds the precompiled header the benchmark programs share.
