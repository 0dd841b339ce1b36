// A framework window an engine must not reach.
