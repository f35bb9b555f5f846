// The shared library is the core archive whole; this unit only gives it a source.
