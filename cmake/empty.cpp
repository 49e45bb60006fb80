// Keeps a library target valid while a folder of it has no sources yet.
