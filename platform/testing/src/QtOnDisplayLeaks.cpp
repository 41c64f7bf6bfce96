// For the tests that run Qt on an X display: Qt then also opens the session bus (platform theme,
// accessibility), and libdbus keeps a buffer of its own until the process ends.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so.3\n";
}
#endif
