// Built into every target. Qt's libraries have no frame pointers, so ASan's fast unwinding of
// an allocation made inside Qt reads data from the stack as return addresses: every run then
// stores new "stack traces" in ASan's stack depot, which is never freed, and a long run grows
// by gigabytes. Unwinding by the debug information (to eight frames) keeps it bounded.
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0:malloc_context_size=8";
}
