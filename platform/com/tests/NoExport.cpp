// A shared library that is no server: it lacks the exports a client looks for.
extern "C" __attribute__((visibility("default"))) int vantorNotAServer() { return 42; }
