// A widget header an engine must not reach.
