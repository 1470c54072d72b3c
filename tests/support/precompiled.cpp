// The file the tests' shared precompiled headers are built with: it needs no code of its own.
