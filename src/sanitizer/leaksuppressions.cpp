// Linked into the programs of the sanitizer build only. Fontconfig keeps what it allocates
// while it looks for a fallback font (a Japanese name in a chart or on a printed page) until
// the process ends, and LeakSanitizer reports that as a leak. These reports are suppressed
// for that library alone, so a leak in our own code or in Qt still fails the run.
// libp11-kit (loaded with libpq, for TLS) makes a locale object when it is loaded and keeps
// it; under a locale other than C the C library builds its name (__argz_add_sep, inside
// newlocale, whose callers the quick unwinder cannot see), reported as a leak at exit. Our
// code and Qt make no locale object.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libp11-kit.so\n"
           "leak:__argz_add_sep\n";
}
