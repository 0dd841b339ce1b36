// The engine's own header.
