// The GL driver and the desktop bus keep a few small allocations until the process exits;
// leak checking stays on in every other test program, where our own code is the only owner.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
